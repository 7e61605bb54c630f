#include "language.h"

#include <initializer_list>

namespace {

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// ASCII only: a locale's name is read byte by byte, whatever the locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiLetter(char c) { return lowerAscii(c) >= 'a' && lowerAscii(c) <= 'z'; }

// The C locale, by any of its names: "C", "POSIX", "C.UTF-8", "C.utf8" ...
bool isCLocale(const char* name) {
  if (name[0] == 'C' && (name[1] == '\0' || name[1] == '.')) return true;
  const char* posix = "POSIX";
  int i = 0;
  while (posix[i] != '\0' && name[i] == posix[i]) ++i;
  return posix[i] == '\0' && name[i] == '\0';
}

// "ja", "ja_JP.UTF-8", "JA-jp", "ja@x" ...: the language code ja, not a
// longer code that begins with the same letters.
bool namesJapanese(const char* name, const char* end) {
  if (end - name < 2 || lowerAscii(name[0]) != 'j' || lowerAscii(name[1]) != 'a') return false;
  return end - name == 2 || !isAsciiLetter(name[2]);
}

const char* endOf(const char* text, char stop) {
  while (*text != '\0' && *text != stop) ++text;
  return text;
}

}  // namespace

Language chooseLanguage(const LanguageEnvironment& environment, const Language* chosen) {
  if (chosen != nullptr) return *chosen;
  const char* locale = nullptr;
  for (const char* value : {environment.lcAll, environment.lcMessages, environment.lang}) {
    if (isSet(value)) {
      locale = value;
      break;
    }
  }
  if (locale == nullptr || isCLocale(locale)) return Language::kJapanese;
  // LANGUAGE's first entry (an empty one, as in ":en", is passed over).
  if (isSet(environment.language)) {
    const char* entry = environment.language;
    while (*entry == ':') ++entry;
    if (*entry != '\0') {
      return namesJapanese(entry, endOf(entry, ':')) ? Language::kJapanese : Language::kEnglish;
    }
  }
  return namesJapanese(locale, endOf(locale, '\0')) ? Language::kJapanese : Language::kEnglish;
}

bool languageFromOption(const char* value, Language* out) {
  if (value == nullptr) return false;
  const char* end = endOf(value, '\0');
  if (end - value != 2) return false;
  const char first = lowerAscii(value[0]);
  const char second = lowerAscii(value[1]);
  if (first == 'j' && second == 'a') {
    *out = Language::kJapanese;
    return true;
  }
  if (first == 'e' && second == 'n') {
    *out = Language::kEnglish;
    return true;
  }
  return false;
}
