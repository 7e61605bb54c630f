// Which language the tool's messages are in, judged from the names of the
// user's locale settings alone (installed or not): no locale is loaded.
#ifndef D88CUT_TOOL_LANGUAGE_H
#define D88CUT_TOOL_LANGUAGE_H

enum class Language { kJapanese, kEnglish };

// The language the values of LC_ALL, LC_MESSAGES, LANG and LANGUAGE give
// (a null pointer or an empty string is an unset variable). The locale is
// the first of the three set; unset, C, POSIX or C.<anything> give Japanese,
// as the tool always spoke, and LANGUAGE is not looked at. Any other locale
// gives way to LANGUAGE's first entry (a colon-separated list) where it has
// one. The name that decides gives Japanese when its language code is "ja"
// ("ja", "ja_JP.UTF-8", "JA@x", in any case) and English otherwise.
Language languageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang,
                                 const char* language);

#endif  // D88CUT_TOOL_LANGUAGE_H
