// The tool's texts on POSIX systems: UTF-8 under a UTF-8 locale, on every
// stream; Shift_JIS under any other.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ascii.h"
#include "console.h"

namespace {

bool utf8 = false;

bool namesUtf8(const char* codeset) {
  // "UTF-8", "utf8", "UTF8": compared without case or dashes. A locale
  // name's modifier ("sr_RS.UTF-8@latin") is no part of its codeset.
  char plain[8] = {};
  int n = 0;
  for (const char* c = codeset; *c != '\0' && *c != '@' && n < 6; ++c) {
    if (*c != '-') plain[n++] = asciiLower(*c);
  }
  return std::strcmp(plain, "utf8") == 0;
}

// Whether the user's locale has the UTF-8 codeset. A locale the system
// cannot load (not generated, or a static build that finds no locale
// data) is judged by its name: LC_ALL, LC_CTYPE or LANG, whichever is set
// first, with the codeset ".UTF-8" or ".utf8" (before any "@modifier").
bool utf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    return namesUtf8(nl_langinfo(CODESET));
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      const char* dot = std::strrchr(value, '.');
      return dot != nullptr && namesUtf8(dot + 1);
    }
  }
  return false;
}

}  // namespace

void setUpConsole(Encoding encoding) {
  static const bool localeUtf8 = utf8Locale();
  utf8 = encoding == Encoding::kLocale ? localeUtf8 : encoding == Encoding::kUtf8;
}

bool argumentsAreUtf8() { return utf8; }

bool writeText(std::FILE* stream, const Text& text, std::va_list arguments) {
  return std::vfprintf(stream, utf8 ? text.utf8 : text.shiftJis, arguments) >= 0;
}
