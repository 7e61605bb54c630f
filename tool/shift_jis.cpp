#include "shift_jis.h"

#include "shift_jis_table.h"

namespace {

constexpr int kTrailCount = 0xFC - 0x40 + 1;

// The row of a lead byte in the table, or -1.
int leadRow(unsigned char byte) {
  if (byte >= 0x81 && byte <= 0x9F) return byte - 0x81;
  if (byte >= 0xE0 && byte <= 0xFC) return byte - 0xE0 + (0x9F - 0x81 + 1);
  return -1;
}

}  // namespace

int shiftJisCharacter(const char* bytes, std::size_t length, char32_t* character) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0x20 && first < 0x7F) {
    *character = first;
    return 1;
  }
  if (first >= 0xA1 && first <= 0xDF) {  // half-width katakana
    *character = 0xFF61 + (first - 0xA1);
    return 1;
  }
  const int row = leadRow(first);
  const auto second = length < 2 ? 0 : static_cast<unsigned char>(bytes[1]);
  if (row < 0 || second < 0x40 || second > 0xFC) return 0;
  const unsigned short code = kShiftJisTable[row * kTrailCount + (second - 0x40)];
  if (code == 0) return 0;
  *character = code;
  return 2;
}

void appendUtf8(char32_t character, std::string* text) {
  if (character < 0x80) {
    *text += static_cast<char>(character);
  } else if (character < 0x800) {
    *text += static_cast<char>(0xC0 | (character >> 6));
    *text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    *text += static_cast<char>(0xE0 | (character >> 12));
    *text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    *text += static_cast<char>(0x80 | (character & 0x3F));
  }
}
