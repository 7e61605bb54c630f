// A path quoted for cmd and PowerShell.
#include <cstring>

#include "shell_word.h"

namespace {

// Bytes neither cmd nor PowerShell gives a meaning to in a word (the
// backslash and the drive's colon included), and those of UTF-8. (',' and
// '=' separate arguments in cmd; '@' begins a splat in PowerShell.)
bool plain(unsigned char byte) {
  return byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || std::strchr("+-./:\\_", byte) != nullptr;
}

}  // namespace

bool shellWord(const char* path, std::string* word) {
  bool quote = *path == '\0';
  for (const char* c = path; *c != '\0'; ++c) {
    // Expanded by cmd or PowerShell even inside double quotes.
    if (std::strchr("%$`", *c) != nullptr) return false;
    quote = quote || !plain(static_cast<unsigned char>(*c));
  }
  *word = quote ? "\"" + std::string(path) + "\"" : std::string(path);
  return true;
}
