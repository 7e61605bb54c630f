/*
 * Appends a fixed infix and eight characters drawn from `random` to the final path, so the
 * temporary lies in the same directory.
 */
#include "temporary_name.h"

#include <cstring>

namespace {

constexpr char kInfix[] = ".d88cut-";
constexpr int kRandomLength = 8;
// 32 characters that no file system folds together or treats specially.
constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuv";

}  // namespace

bool temporaryName(const char* name, std::uint64_t random, char* path, int size) {
  const std::size_t nameLength = std::strlen(name);
  const std::size_t total = nameLength + sizeof kInfix - 1 + kRandomLength;
  // Keeps a byte for the NUL: with `size` 4096, a 4079-byte name fits and 4080 is refused.
  if (size < 0 || total >= static_cast<std::size_t>(size)) {
    return false;
  }
  std::memcpy(path, name, nameLength + 1);  // its NUL, written over next
  std::memcpy(path + nameLength, kInfix, sizeof kInfix - 1);
  char* tail = path + nameLength + sizeof kInfix - 1;
  for (int i = 0; i < kRandomLength; ++i) {
    // Five bits pick each character, so the low 40 bits of `random` are used.
    tail[i] = kAlphabet[random & 31U];
    random >>= 5;
  }
  tail[kRandomLength] = '\0';
  return true;
}
