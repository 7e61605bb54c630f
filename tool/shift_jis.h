// Reading Shift_JIS (code page 932) text, as the disks of the set's time
// name themselves.
#ifndef D88CUT_TOOL_SHIFT_JIS_H
#define D88CUT_TOOL_SHIFT_JIS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The character that starts `bytes` (`length` of them, at least 1): returns
// how many bytes it takes (1 or 2) and sets `character` to its Unicode code
// point; 0 when they start no character the tool shows as text (a control
// code, a byte or pair that code page 932 does not assign, a user-defined
// character).
int shiftJisCharacter(const char* bytes, std::size_t length, char32_t* character);

// Appends the UTF-8 of a code point below 0x10000.
void appendUtf8(char32_t character, std::string* text);

// Writes UTF-8 text made of characters code page 932 holds back in code
// page 932: for the listing of names the file systems decoded, in a
// Shift_JIS stream. Costs nothing to make: it sorts the code page's table
// the first time it meets a character of two bytes.
class ShiftJisEncoder {
 public:
  // `utf8`'s characters in code page 932 (a character held twice: its
  // lowest code); one it does not hold, or a byte of broken UTF-8, as the
  // escape \xNN of each of its bytes.
  std::string encode(const std::string& utf8) const;
  // The same, appended to *text.
  void append(const std::string& utf8, std::string* text) const;

 private:
  struct Code {
    char16_t character;
    std::uint16_t code;  // lead << 8 | trail
  };
  void sortCodes() const;
  mutable std::vector<Code> codes;  // by character, then code; empty until first needed
};

#endif  // D88CUT_TOOL_SHIFT_JIS_H
