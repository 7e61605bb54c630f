#include "crc32.h"

#include <array>

namespace {

// Tables for eight bytes at a time: kTables[0][n] is the remainder of byte
// value n; kTables[k][n] that of n followed by k zero bytes, so that the
// eight bytes of a step each look up the part of the remainder they make.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

Tables makeTables() {
  Tables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    }
    tables[0][n] = c;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::size_t n = 0; n < 256; ++n) {
      const std::uint32_t before = tables[k - 1][n];
      tables[k][n] = (before >> 8) ^ tables[0][before & 0xFFU];
    }
  }
  return tables;
}

// Made at the first CRC, not when the tool is compiled: 8 KiB less in the
// web page, for a few microseconds once per run.
const Tables& tables() {
  static const Tables made = makeTables();
  return made;
}

// The four bytes at p, the first the lowest (the order the remainder takes
// them in), whatever the machine's byte order.
std::uint32_t lowFirst(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::uint32_t crc32(const unsigned char* bytes, std::size_t length) {
  return crc32Update(0, bytes, length);
}

std::uint32_t crc32Update(std::uint32_t crc, const unsigned char* bytes, std::size_t length) {
  const Tables& t = tables();
  std::uint32_t c = crc ^ 0xFFFFFFFFU;
  std::size_t i = 0;
  for (; length - i >= 8; i += 8) {
    const std::uint32_t one = c ^ lowFirst(bytes + i);
    const std::uint32_t two = lowFirst(bytes + i + 4);
    c = t[7][one & 0xFFU] ^ t[6][(one >> 8) & 0xFFU] ^ t[5][(one >> 16) & 0xFFU] ^ t[4][one >> 24] ^
        t[3][two & 0xFFU] ^ t[2][(two >> 8) & 0xFFU] ^ t[1][(two >> 16) & 0xFFU] ^ t[0][two >> 24];
  }
  for (; i < length; ++i) {
    c = t[0][(c ^ bytes[i]) & 0xFFU] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFU;
}
