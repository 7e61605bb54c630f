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

// The value that names the LC_CTYPE locale: LC_ALL, LC_CTYPE or LANG,
// whichever is set (and not empty) first; nullptr when none is, the C
// locale.
const char* ctypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return value;
    }
  }
  return nullptr;
}

// A codeset name as the C library compares them: letters and digits
// only, in lower case ("UTF-8", "utf8" and "UTF_8" all "utf8").
bool sameAsUtf8Loosely(const char* codeset, const char* end) {
  static const char kUtf8[] = "utf8";
  int n = 0;
  for (const char* c = codeset; c != end; ++c) {
    const char lower = asciiLower(*c);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      if (n >= 4 || kUtf8[n] != lower) {
        return false;
      }
      ++n;
    }
  }
  return n == 4;
}

// Whether the locale `name` has the UTF-8 codeset, where its name alone
// tells: 1 yes, 0 no, -1 only loading it tells. The C library loads a
// locale whose name gives a codeset only when its data has that codeset,
// and without data the name is the answer (utf8Locale), so a name of one
// dot before any "@modifier" says it, one way or the other; "C" and
// "POSIX" are ASCII. A codeset spelt in a way only the library's loose
// comparison takes for UTF-8 ("UTF_8") is left to loading.
int utf8ByName(const char* name) {
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
    return 0;
  }
  const char* dot = std::strchr(name, '.');
  const char* at = std::strchr(name, '@');
  if (dot == nullptr || dot != std::strrchr(name, '.') || (at != nullptr && at < dot)) {
    return -1;
  }
  const char* codeset = dot + 1;
  const char* end = at != nullptr ? at : codeset + std::strlen(codeset);
  if (codeset == end) {
    return -1;
  }
  if (namesUtf8(codeset)) {
    return 1;
  }
  return sameAsUtf8Loosely(codeset, end) ? -1 : 0;
}

// Whether the user's locale has the UTF-8 codeset. Judged from its name
// where that tells (utf8ByName), without the cost of loading it; else the
// locale is loaded and asked. A locale the system cannot load (not
// generated, or a static build that finds no locale data) is judged by
// its name, with the codeset ".UTF-8" or ".utf8" (before any "@modifier").
bool utf8Locale() {
  const char* name = ctypeLocaleName();
  const int byName = utf8ByName(name);
  if (byName >= 0) {
    return byName == 1;
  }
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    return namesUtf8(nl_langinfo(CODESET));
  }
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && namesUtf8(dot + 1);
}

}  // namespace

Console localeConsole() {
  Console console;
  console.utf8 = utf8Locale();
  return console;
}

bool argumentsAreUtf8(const Console& console) { return console.utf8; }

bool writeText(const Console& console, std::FILE* stream, const Text& text,
               std::va_list arguments) {
  return std::vfprintf(stream, console.utf8 ? text.utf8 : text.shiftJis, arguments) >= 0;
}

// The arguments are in the streams' encoding already.
bool writeArguments(const Console& /*console*/, std::FILE* stream, const char* bytes,
                    std::size_t size) {
  return std::fwrite(bytes, 1, size, stream) == size;
}
