// What of an image's path or a disk's name reaches the user's terminal: no
// byte that could drive it, and nothing that would break a line of the
// listing. A byte held back is shown as a C escape, \xNN.
#ifndef D88CUT_TOOL_PRINTABLE_H
#define D88CUT_TOOL_PRINTABLE_H

#include <string>

// A path (or any argument): every byte below 0x20 and 0x7F escaped; for
// UTF-8 output (`utf8`) also every byte that is not part of valid UTF-8 and
// the C1 controls (U+0080 to U+009F); for Shift_JIS output every byte of
// 0x80 and above that is not part of a character code page 932 assigns
// (user-defined characters excepted). Other bytes go out as they are.
// *escaped, if given, tells whether any byte was escaped.
std::string printablePath(const char* path, bool utf8, bool* escaped = nullptr);
// The same, appended to *text.
void appendPrintablePath(const char* path, bool utf8, std::string* text, bool* escaped = nullptr);

// A disk name, read as Shift_JIS: each character that code page 932 gives
// it is shown as text, converted for UTF-8 output, else as its own bytes;
// every other byte, a control code included, is escaped, and so are the
// quote and the backslash (\" and \\), as the name is shown in quotes.
std::string printableName(const char* name, bool utf8);
// The same, appended to *text.
void appendPrintableName(const char* name, bool utf8, std::string* text);

#endif  // D88CUT_TOOL_PRINTABLE_H
