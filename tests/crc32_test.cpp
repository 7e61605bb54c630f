// The CRC-32 the listing prints: known values, and any length, alignment
// and split into pieces against a bit-at-a-time reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crc32.h"

namespace {

// The register starts as all ones, takes each byte into its low end and shifts right eight times,
// folding in the reflected polynomial whenever a 1 falls out; the last XOR inverts it. No bytes at
// all give 0xFFFFFFFF ^ 0xFFFFFFFF = 0, the first known value below.
std::uint32_t bitwise(const unsigned char* bytes, std::size_t length) {
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < length; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFU;
}

TEST(Crc32, KnownValues) {
  const struct {
    const char* text;
    std::uint32_t crc;
  } cases[] = {{"", 0},
               {"a", 0xE8B7BE43U},
               {"123456789", 0xCBF43926U},
               {"The quick brown fox jumps over the lazy dog", 0x414FA339U}};
  for (const auto& c : cases) {
    const std::string text = c.text;
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    EXPECT_EQ(Crc32().of(bytes.data(), bytes.size()), c.crc) << text;
  }
}

TEST(Crc32, AnyLengthAlignmentAndSplitIsTheBitwiseOne) {
  std::vector<unsigned char> bytes(80);
  // 37 is odd, so the 80 bytes all differ, and one skipped, repeated or taken out of order changes
  // the input to the CRC.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  const Crc32 crc;
  for (std::size_t from = 0; from < 8; ++from) {
    for (std::size_t length = 0; from + length <= bytes.size(); ++length) {
      const unsigned char* p = bytes.data() + from;
      const std::uint32_t expected = bitwise(p, length);
      ASSERT_EQ(crc.of(p, length), expected) << from << " " << length;
      // A cut at 0 continues from the CRC of no bytes, so update must take 0 as a fresh start.
      for (std::size_t cut = 0; cut <= length; cut += 3) {
        ASSERT_EQ(crc.update(crc.of(p, cut), p + cut, length - cut), expected)
            << from << " " << length << " split at " << cut;
      }
    }
  }
}

}  // namespace
