// CRC-32 as zip and PNG use it (IEEE 802.3, reflected, polynomial
// 0xEDB88320, initial and final XOR 0xFFFFFFFF).
#ifndef D88CUT_TOOL_CRC32_H
#define D88CUT_TOOL_CRC32_H

#include <cstddef>
#include <cstdint>

// The CRC-32 of `length` bytes.
std::uint32_t crc32(const unsigned char* bytes, std::size_t length);
// The CRC-32 of the bytes whose CRC-32 is `crc` (0 for none) followed by
// `length` more: a long file's CRC a piece at a time.
std::uint32_t crc32Update(std::uint32_t crc, const unsigned char* bytes, std::size_t length);

#endif  // D88CUT_TOOL_CRC32_H
