// A path quoted for a POSIX shell (sh, bash, zsh).
#include <cstring>

#include "shell_word.h"

namespace {

// Bytes no POSIX shell gives a meaning to in a word: those of UTF-8 or
// another multi-byte character among them. ('=' is not: zsh expands a
// word that begins with it.)
bool plain(unsigned char byte) {
  return byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || std::strchr("%+,-./:@_", byte) != nullptr;
}

}  // namespace

bool shellWord(const char* path, std::string* word) {
  bool quote = *path == '\0';
  for (const char* c = path; *c != '\0'; ++c) {
    quote = quote || !plain(static_cast<unsigned char>(*c));
  }
  if (!quote) {
    *word = path;
    return true;
  }
  *word = "'";
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '\'') {
      *word += "'\\''";
    } else {
      *word += *c;
    }
  }
  *word += "'";
  return true;
}
