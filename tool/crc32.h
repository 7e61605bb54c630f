// CRC-32 as zip and PNG use it (IEEE 802.3, reflected, polynomial
// 0xEDB88320, initial and final XOR 0xFFFFFFFF), eight bytes at a time.
#ifndef D88CUT_TOOL_CRC32_H
#define D88CUT_TOOL_CRC32_H

#include <array>
#include <cstddef>
#include <cstdint>

// The tables of eight bytes at a time live in the object (8 KiB), made by
// its constructor: a listing makes one for all its files.
class Crc32 {
 public:
  Crc32();
  // The CRC-32 of `length` bytes.
  std::uint32_t of(const unsigned char* bytes, std::size_t length) const {
    return update(0, bytes, length);
  }
  // The CRC-32 of the bytes whose CRC-32 is `crc` (0 for none) followed by
  // `length` more: a long file's CRC a piece at a time.
  std::uint32_t update(std::uint32_t crc, const unsigned char* bytes, std::size_t length) const;

 private:
  // tables[0][n] is the remainder of byte value n; tables[k][n] that of n
  // followed by k zero bytes, so that the eight bytes of a step each look
  // up the part of the remainder they make.
  std::array<std::array<std::uint32_t, 256>, 8> tables;
};

#endif  // D88CUT_TOOL_CRC32_H
