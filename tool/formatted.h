// printf into a string.
#ifndef D88CUT_TOOL_FORMATTED_H
#define D88CUT_TOOL_FORMATTED_H

#include <cstdarg>
#include <string>

// The text `format` makes with `arguments`, however long; empty on a
// format error.
std::string formatted(const char* format, std::va_list arguments);

#endif  // D88CUT_TOOL_FORMATTED_H
