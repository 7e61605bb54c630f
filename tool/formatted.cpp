/*
 * Builds strings in two ways: formatted() runs vsnprintf twice, once to measure and once to write,
 * while the append functions add to the caller's string with no format to parse. The two number
 * functions fill a local buffer backwards from its end, then work out the padding from the digit
 * count. No state is kept between calls.
 */
#include "formatted.h"

#include <cstdio>

std::string formatted(const char* format, std::va_list arguments) {
  std::va_list measure;
  // The measuring pass uses up the list it is given, so it gets a copy and `arguments` stays fresh
  // for the second pass.
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

void appendDecimal(long long value, std::string* text, int width, char pad) {
  // Filled from the end: a sign and up to 20 digits.
  char digits[24];
  char* start = digits + sizeof digits;
  // The magnitude as unsigned: -LLONG_MIN does not fit a long long.
  unsigned long long left = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                      : static_cast<unsigned long long>(value);
  // Runs at least once, so 0 gives one digit.
  do {
    *--start = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left != 0);
  const auto length = static_cast<int>(digits + sizeof digits - start) + (value < 0 ? 1 : 0);
  const std::size_t padding = width > length ? static_cast<std::size_t>(width - length) : 0;
  // Spaces go before the sign, zeros after it: -5 in width 4 is "  -5" or "-005".
  if (pad != '0') text->append(padding, ' ');
  if (value < 0) *text += '-';
  if (pad == '0') text->append(padding, '0');
  text->append(start, static_cast<std::size_t>(digits + sizeof digits - start));
}

void appendHex(unsigned long value, int digits, std::string* text) {
  static const char kDigits[] = "0123456789abcdef";
  char hex[2 * sizeof value];
  char* start = hex + sizeof hex;
  do {
    *--start = kDigits[value & 0x0F];
    value >>= 4;
  } while (value != 0);
  const auto length = static_cast<int>(hex + sizeof hex - start);
  if (digits > length) text->append(static_cast<std::size_t>(digits - length), '0');
  text->append(start, static_cast<std::size_t>(length));
}

void appendLeftAligned(const std::string& word, std::size_t width, std::string* text) {
  *text += word;
  if (word.size() < width) text->append(width - word.size(), ' ');
}
