// CRC-32 as zip and PNG use it (IEEE 802.3, reflected, polynomial
// 0xEDB88320, initial and final XOR 0xFFFFFFFF).
#ifndef D88CUT_TOOL_CRC32_H
#define D88CUT_TOOL_CRC32_H

#include <cstddef>
#include <cstdint>

std::uint32_t crc32(const unsigned char* bytes, std::size_t length);

#endif  // D88CUT_TOOL_CRC32_H
