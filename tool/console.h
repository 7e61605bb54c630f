// Writing the tool's texts to its standard streams in the encoding each one
// wants: the one place where POSIX (console_posix.cpp) and Windows
// (console_windows.cpp) differ in this.
//
// POSIX: a stream that is a terminal gets UTF-8 when the locale's codeset
// is UTF-8; every other stream (a pipe, a file, a terminal of another
// codeset) gets the Shift_JIS bytes. Arguments (paths) go out as they are.
//
// Windows: a console gets the text through WriteConsoleW, so it shows right
// whatever the console's code page; a redirected stream gets Shift_JIS
// bytes. Arguments are UTF-8 (as the tool holds every path) and are
// converted with the text.
#ifndef D88CUT_TOOL_CONSOLE_H
#define D88CUT_TOOL_CONSOLE_H

#include <cstdarg>
#include <cstdio>

#include "text.h"

// Decides each standard stream's encoding, once per process.
void setUpConsole();

// Writes `text`, a printf format, with `arguments` to stdout or stderr;
// false when the stream reports a write error.
bool writeText(std::FILE* stream, const Text& text, std::va_list arguments);

#endif  // D88CUT_TOOL_CONSOLE_H
