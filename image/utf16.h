// The one UTF-8 <-> UTF-16 converter of the reader and the tool. Lossless
// both ways for any UTF-16 (lone surrogates as their 3-byte forms, the way
// WTF-8 writes them), so any name Windows hands the tool opens again.
#ifndef D88CUT_IMAGE_UTF16_H
#define D88CUT_IMAGE_UTF16_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace d88image {
namespace utf16 {

// UTF-8 (lone surrogates allowed) to UTF-16 units in *out; false where `utf8`
// holds other bytes, each of which then gives U+FFFD.
template <typename Unit>
bool fromUtf8(std::string_view utf8, std::basic_string<Unit>* out) {
  static_assert(sizeof(Unit) == 2, "UTF-16 units");
  out->clear();
  bool valid = true;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned lead = byte(i);
    // The bytes that follow the lead byte: -1 for a byte no character starts with.
    int more = -1;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      more = 0;
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      code = lead & 0x07;
    }
    bool good = more >= 0 && utf8.size() - i > static_cast<std::size_t>(more);
    for (int k = 1; good && k <= more; ++k) {
      const unsigned next = byte(i + static_cast<std::size_t>(k));
      good = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms and values past U+10FFFF are not UTF-8.
    good =
        good && !(more == 2 && code < 0x800) && !(more == 3 && (code < 0x10000 || code > 0x10FFFF));
    if (!good) {
      valid = false;
      out->push_back(static_cast<Unit>(0xFFFD));
      i += 1;
      continue;
    }
    i += static_cast<std::size_t>(more) + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out->push_back(static_cast<Unit>(0xD800 + (code >> 10)));
      out->push_back(static_cast<Unit>(0xDC00 + (code & 0x3FF)));
    } else {
      out->push_back(static_cast<Unit>(code));  // a lone surrogate passes as it is
    }
  }
  return valid;
}

// UTF-16 units to UTF-8, a surrogate pair as one character and a lone
// surrogate as its own 3-byte form.
template <typename Unit>
std::string toUtf8(const Unit* text, std::size_t length) {
  static_assert(sizeof(Unit) == 2, "UTF-16 units");
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t code = static_cast<std::uint16_t>(text[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// The Windows forms, for its wide calls (wchar_t is 16 bits there).
template <typename Wide = wchar_t>
std::basic_string<Wide> widen(std::string_view utf8) {
  std::basic_string<Wide> wide;
  fromUtf8(utf8, &wide);
  return wide;
}
template <typename Wide = wchar_t>
std::string narrow(const std::basic_string<Wide>& wide) {
  return toUtf8(wide.data(), wide.size());
}
template <typename Wide>
std::string narrow(const Wide* zeroEnded) {
  std::size_t length = 0;
  while (zeroEnded[length] != 0) ++length;
  return toUtf8(zeroEnded, length);
}

}  // namespace utf16
}  // namespace d88image

#endif  // D88CUT_IMAGE_UTF16_H
