// The message generator (cmake/messages.cmake) on a table of its own: the
// bytes each text prints in Shift_JIS and UTF-8, the English form, and the
// argument types it derives from the printf conversions.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>

#include "messages_test.h"

namespace {

// What printf makes of `format` with `arguments`.
template <typename... Args>
std::string printed(const char* format, Args... arguments) {
  char buffer[256];
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the generated texts are printf formats
  const int length = std::snprintf(buffer, sizeof buffer, format, arguments...);
  return length < 0 ? std::string("(snprintf failed)")
                    : std::string(buffer, static_cast<std::size_t>(length));
}

TEST(MessageGenerator, ShiftJisTrailByte0x5CStaysPartOfItsCharacter) {
  // 表 ソ 能 予 十: 95 5C, 83 5C, 94 5C, 97 5C, 8F 5C.
  EXPECT_EQ(printed(kTrailBytesMessage.text.shiftJis, "x"),
            "\x95\x5C\x83\x5C\x94\x5C\x97\x5C\x8F\x5C: x\n");
  EXPECT_EQ(printed(kTrailBytesMessage.text.utf8, "x"),
            "\xE8\xA1\xA8\xE3\x82\xBD\xE8\x83\xBD\xE4\xBA\x88\xE5\x8D\x81: x\n");
  EXPECT_EQ(printed(kTrailBytesMessage.text.english, "x"), "Trail bytes: x\n");
}

TEST(MessageGenerator, ALineOfTwoFieldsHasNoEnglishForm) {
  EXPECT_EQ(std::string(kTwoFieldsMessage.text.shiftJis),
            "DISK B\x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n");
  EXPECT_EQ(kTwoFieldsMessage.text.english, nullptr);
}

TEST(MessageGenerator, TheTablesEscapesQuotesAndHexDigitsAfterACharacterPass) {
  // 表 then "A": the A must not join the escape of 表's last byte.
  EXPECT_EQ(printed(kEscapesMessage.text.shiftJis, 3, "s"),
            "\"\x95\x5C"
            "A\"\t3\x8C\xC2, s\\%\n");
  EXPECT_EQ(printed(kEscapesMessage.text.utf8, 3, "s"),
            "\"\xE8\xA1\xA8"
            "A\"\t3\xE5\x80\x8B, s\\%\n");
  EXPECT_EQ(printed(kEscapesMessage.text.english, 3, "s"), "\"A\"\t3, s\\%\n");
}

TEST(MessageGenerator, ArgumentTypesComeFromTheConversions) {
  static_assert(std::is_same_v<decltype(kTrailBytesMessage), const Message<const char*>>);
  static_assert(std::is_same_v<decltype(kTwoFieldsMessage), const Message<>>);
  static_assert(std::is_same_v<decltype(kEscapesMessage), const Message<int, const char*>>);
  static_assert(
      std::is_same_v<decltype(kTypesMessage),
                     const Message<int, unsigned, long, std::size_t, int, const char*, double>>);
  EXPECT_EQ(printed(kTypesMessage.text.utf8, -1, 2u, 3L, std::size_t{4}, 'c', "s", 1.5),
            "-1 2 3 4 c s  1.50");
}

}  // namespace
