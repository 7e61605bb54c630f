#include "language.h"

#include <cstring>
#include <initializer_list>

namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

// A locale's name is read as ASCII, byte by byte, whatever the locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiLetter(char c) { return lowerAscii(c) >= 'a' && lowerAscii(c) <= 'z'; }

// "C", "POSIX", or "C." with a codeset ("C.UTF-8", "C.utf8").
bool isCLocale(const char* name) {
  return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

// Whether the name of `length` bytes has the language code ja: "ja" alone
// or before a territory, codeset or modifier, not a longer code.
bool namesJapanese(const char* name, std::size_t length) {
  return length >= 2 && lowerAscii(name[0]) == 'j' && lowerAscii(name[1]) == 'a' &&
         (length == 2 || !isAsciiLetter(name[2]));
}

}  // namespace

Language languageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang,
                                 const char* language) {
  const char* locale = nullptr;
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (isSet(value)) {
      locale = value;
      break;
    }
  }
  if (locale == nullptr || isCLocale(locale)) return Language::kJapanese;
  const char* name = locale;
  std::size_t length = std::strlen(locale);
  if (isSet(language)) {
    // Its first entry; empty entries (":en") are passed over, as gettext does.
    const char* entry = language + std::strspn(language, ":");
    if (*entry != '\0') {
      name = entry;
      length = std::strcspn(entry, ":");
    }
  }
  return namesJapanese(name, length) ? Language::kJapanese : Language::kEnglish;
}
