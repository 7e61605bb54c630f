// Text made into a string: printf's way, and the few number forms the
// listings append without it (a listing of thousands of disks writes
// many lines, and printf's parsing of its format is most of their cost).
#ifndef D88CUT_TOOL_FORMATTED_H
#define D88CUT_TOOL_FORMATTED_H

#include <cstdarg>
#include <cstddef>
#include <string>

// The text `format` makes with `arguments`, however long; empty on a
// format error.
std::string formatted(const char* format, std::va_list arguments);

// Appends `value` in decimal to *text, right-aligned in `width` columns as
// printf's %*lld puts it (spaces before; a longer number takes its room),
// or with `pad` '0' as %0*lld does (zeros after any sign).
void appendDecimal(long long value, std::string* text, int width = 0, char pad = ' ');

// Appends `value` in lowercase hex to *text, at least `digits` digits as
// printf's %0*lx puts it (zeros before).
void appendHex(unsigned long value, int digits, std::string* text);

// Appends `word` to *text, then spaces up to `width` bytes in all, as
// printf's %-*s puts it.
void appendLeftAligned(const std::string& word, std::size_t width, std::string* text);

#endif  // D88CUT_TOOL_FORMATTED_H
