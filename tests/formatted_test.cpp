// The number forms the listings append without printf: the same text as
// printf's conversions they stand in for, the extremes included.
#include "formatted.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Each form is appended next to what snprintf makes of the same value and width, so the C library,
// not a typed table, gives the expected text.
TEST(Formatted, NumbersAreWhatPrintfMakesOfThem) {
  const long long decimals[] = {0,      7,      -7,     99,      -100,      12345,
                                -12345, 123456, 348848, INT_MIN, LLONG_MAX, LLONG_MIN};
  char expected[64];
  for (const long long value : decimals) {
    // Width 21 is one more than the 20 characters of LLONG_MIN, so even that value gets padded;
    // widths 0 and 1 show that a longer number is not cut.
    for (const int width : {0, 1, 2, 4, 5, 21}) {
      // The leading x shows that the call appends and keeps the text already there.
      std::string spaced = "x";
      appendDecimal(value, &spaced, width);
      std::snprintf(expected, sizeof expected, "x%*lld", width, value);
      EXPECT_EQ(spaced, expected) << value << " in " << width;
      std::string zeroed;
      appendDecimal(value, &zeroed, width, '0');
      std::snprintf(expected, sizeof expected, "%0*lld", width, value);
      EXPECT_EQ(zeroed, expected) << value << " in " << width << " with zeros";
    }
  }
  const unsigned long hexes[] = {0, 0xF, 0x10, 0x1234, 0xDEADBEEF, 0xFFFFFFFF, ULONG_MAX};
  for (const unsigned long value : hexes) {
    for (const int digits : {0, 1, 8, 17}) {
      std::string hex = "x";
      appendHex(value, digits, &hex);
      std::snprintf(expected, sizeof expected, "x%0*lx", digits, value);
      EXPECT_EQ(hex, expected) << value << " in " << digits;
    }
  }
  // LONGER1 has seven characters for a field of six and must come out whole.
  for (const char* word : {"", "MA001", "ABCDEF", "LONGER1"}) {
    std::string padded = "x";
    appendLeftAligned(word, 6, &padded);
    std::snprintf(expected, sizeof expected, "x%-6s", word);
    EXPECT_EQ(padded, expected) << word;
  }
}

}  // namespace
