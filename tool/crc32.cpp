/*
 * Computes a CRC-32 by table lookup: the constructor derives eight tables, the later seven from
 * the first, and update() runs the input through them, then takes what is left a byte at a time.
 */
#include "crc32.h"

namespace {

// The four bytes at p, the first the lowest (the order the remainder takes
// them in), whatever the machine's byte order.
std::uint32_t lowFirst(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

Crc32::Crc32() : tables() {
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
      // One more zero byte pushes the low byte of the previous remainder through table 0.
      tables[k][n] = (before >> 8) ^ tables[0][before & 0xFFU];
    }
  }
}

std::uint32_t Crc32::update(std::uint32_t crc, const unsigned char* bytes,
                            std::size_t length) const {
  const auto& t = tables;
  // Undoes the final XOR of the call before, so pieces chain; a crc of 0 gives the all-ones start.
  std::uint32_t c = crc ^ 0xFFFFFFFFU;
  std::size_t i = 0;
  // i never passes length, so the unsigned difference cannot wrap; 20 bytes take two steps and
  // leave four.
  for (; length - i >= 8; i += 8) {
    const std::uint32_t one = c ^ lowFirst(bytes + i);
    const std::uint32_t two = lowFirst(bytes + i + 4);
    // The first byte has seven more after it in the step, hence t[7], and the last has none, hence
    // t[0].
    c = t[7][one & 0xFFU] ^ t[6][(one >> 8) & 0xFFU] ^ t[5][(one >> 16) & 0xFFU] ^ t[4][one >> 24] ^
        t[3][two & 0xFFU] ^ t[2][(two >> 8) & 0xFFU] ^ t[1][(two >> 16) & 0xFFU] ^ t[0][two >> 24];
  }
  for (; i < length; ++i) {
    c = t[0][(c ^ bytes[i]) & 0xFFU] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFU;
}
