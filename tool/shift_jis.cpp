#include "shift_jis.h"

#include <algorithm>
#include <cstdint>

#include "formatted.h"
#include "shift_jis_table.h"

namespace {

constexpr int kTrailCount = 0xFC - 0x40 + 1;
// The rows of lead bytes 0x81 to 0x9F; those of 0xE0 to 0xFC come after them.
constexpr int kLeadRows = 0x9F - 0x81 + 1;
constexpr int kTableEntries = static_cast<int>(sizeof kShiftJisTable / sizeof kShiftJisTable[0]);

// The row of a lead byte in the table, or -1.
int leadRow(unsigned char byte) {
  if (byte >= 0x81 && byte <= 0x9F) return byte - 0x81;
  if (byte >= 0xE0 && byte <= 0xFC) return byte - 0xE0 + kLeadRows;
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

namespace {

// The code point of the UTF-8 character at utf8[at] and its length; 0
// (length 1) for a byte that starts no character of three bytes or fewer.
char32_t utf8At(const std::string& utf8, std::size_t at, std::size_t* length) {
  const auto byte = [&utf8](std::size_t i) {
    return i < utf8.size() ? static_cast<unsigned char>(utf8[i]) : 0;
  };
  const unsigned char b = byte(at);
  *length = 1;
  if (b < 0x80) return b;
  const bool c1 = (byte(at + 1) & 0xC0) == 0x80;
  if (b >= 0xC2 && b <= 0xDF && c1) {
    *length = 2;
    return ((b & 0x1Fu) << 6) | (byte(at + 1) & 0x3Fu);
  }
  if (b >= 0xE0 && b <= 0xEF && c1 && (byte(at + 2) & 0xC0) == 0x80) {
    const char32_t c = ((b & 0x0Fu) << 12) | ((byte(at + 1) & 0x3Fu) << 6) | (byte(at + 2) & 0x3Fu);
    if (c >= 0x800) {
      *length = 3;
      return c;
    }
  }
  return 0;
}

}  // namespace

// The table's codes by character, then code: made at the first character
// of two bytes, so that a run whose names are all ASCII never sorts them.
void ShiftJisEncoder::sortCodes() const {
  codes.reserve(kTableEntries);
  for (int i = 0; i < kTableEntries; ++i) {
    if (kShiftJisTable[i] == 0) continue;
    const int row = i / kTrailCount;
    const int lead = row < kLeadRows ? 0x81 + row : 0xE0 + row - kLeadRows;
    const int trail = 0x40 + i % kTrailCount;
    codes.push_back(
        {static_cast<char16_t>(kShiftJisTable[i]), static_cast<std::uint16_t>(lead << 8 | trail)});
  }
  std::sort(codes.begin(), codes.end(), [](const Code& x, const Code& y) {
    return x.character != y.character ? x.character < y.character : x.code < y.code;
  });
}

std::string ShiftJisEncoder::encode(const std::string& utf8) const {
  std::string text;
  append(utf8, &text);
  return text;
}

void ShiftJisEncoder::append(const std::string& utf8, std::string* text) const {
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 1;
    const char32_t c = utf8At(utf8, at, &length);
    if (c != 0 && c < 0x80) {
      *text += static_cast<char>(c);
    } else if (c >= 0xFF61 && c <= 0xFF9F) {  // half-width katakana: one byte
      *text += static_cast<char>(0xA1 + (c - 0xFF61));
    } else {
      if (codes.empty()) sortCodes();
      const auto found = std::lower_bound(
          codes.begin(), codes.end(), c,
          [](const Code& entry, char32_t wanted) { return entry.character < wanted; });
      if (c != 0 && found != codes.end() && found->character == c) {
        *text += static_cast<char>(found->code >> 8);
        *text += static_cast<char>(found->code & 0xFF);
      } else {
        for (std::size_t i = 0; i < length; ++i) {
          *text += "\\x";
          appendHex(static_cast<unsigned char>(utf8[at + i]), 2, text);
        }
      }
    }
    at += length;
  }
}
