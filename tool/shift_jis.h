// Reading Shift_JIS (code page 932) text, as the disks of the set's time
// name themselves.
#ifndef D88CUT_TOOL_SHIFT_JIS_H
#define D88CUT_TOOL_SHIFT_JIS_H

#include <cstddef>
#include <string>

// The character that starts `bytes` (`length` of them, at least 1): returns
// how many bytes it takes (1 or 2) and sets `character` to its Unicode code
// point; 0 when they start no character the tool shows as text (a control
// code, a byte or pair that code page 932 does not assign, a user-defined
// character).
int shiftJisCharacter(const char* bytes, std::size_t length, char32_t* character);

// Appends the UTF-8 of a code point below 0x10000.
void appendUtf8(char32_t character, std::string* text);

#endif  // D88CUT_TOOL_SHIFT_JIS_H
