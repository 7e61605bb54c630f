// Which language the tool's messages are in, judged from the environment by
// the locale's name alone (installed or not), as the system's own programs
// would read it, with --language=ja|en over it.
#ifndef D88CUT_TOOL_LANGUAGE_H
#define D88CUT_TOOL_LANGUAGE_H

enum class Language { kJapanese, kEnglish };

// The environment values the judgement reads; a null pointer is an unset
// variable, and an empty value counts as unset.
struct LanguageEnvironment {
  const char* lcAll = nullptr;       // LC_ALL
  const char* lcMessages = nullptr;  // LC_MESSAGES
  const char* lang = nullptr;        // LANG
  const char* language = nullptr;    // LANGUAGE: a colon-separated list of preferences
};

// The language of the messages. `chosen`, when not null, is --language's
// and wins. Otherwise the locale is the first non-empty of LC_ALL,
// LC_MESSAGES and LANG: unset, C, POSIX or C.<anything> give Japanese and
// LANGUAGE is not looked at; any other locale gives way to LANGUAGE's first
// entry where LANGUAGE is set. The name that decides gives Japanese when it
// is "ja" or begins with "ja" and a separator (_ . @ -), in any case, and
// English otherwise.
Language chooseLanguage(const LanguageEnvironment& environment, const Language* chosen);

// --language's value: "ja" or "en" (in any case) sets `out` and gives true;
// anything else gives false and leaves `out` alone.
bool languageFromOption(const char* value, Language* out);

#endif  // D88CUT_TOOL_LANGUAGE_H
