// Writing the tool's texts to its standard streams in the encoding each one
// wants: the one place where POSIX (console_posix.cpp) and Windows
// (console_windows.cpp) differ in this.
//
// POSIX: the codeset of the user's locale (LC_CTYPE) decides, for standard
// output and standard error alike, terminal or pipe: UTF-8 for a UTF-8
// locale; Shift_JIS bytes for any other, the C and POSIX locales included.
// Arguments (paths) go out as they are.
//
// Windows: a console gets the text through WriteConsoleW, so it shows right
// whatever the console's code page; a redirected stream gets Shift_JIS
// bytes (code page 932). Arguments are UTF-8 (as the tool holds every path)
// and are converted with the text.
//
// --encoding overrides the choice: on POSIX for both streams; on Windows
// for a redirected stream (a console still gets WriteConsoleW).
#ifndef D88CUT_TOOL_CONSOLE_H
#define D88CUT_TOOL_CONSOLE_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "text.h"

enum class Encoding { kLocale, kUtf8, kShiftJis };

// How the texts go out on the standard streams: decided at the start of a
// run (localeConsole, then withEncoding) and held by the run's reporter.
struct Console {
  bool utf8 = false;          // POSIX: both streams; Windows: a redirected stream
  bool outIsConsole = false;  // Windows: standard output is a console (WriteConsoleW)
  bool errIsConsole = false;  // Windows: standard error is a console
};

// The streams as the user's locale (POSIX, looked at now) or the streams
// themselves (Windows) want them.
Console localeConsole();

// `locale` with --encoding's choice in place of the locale's (kLocale
// keeps it).
inline Console withEncoding(Console locale, Encoding encoding) {
  if (encoding != Encoding::kLocale) locale.utf8 = encoding == Encoding::kUtf8;
  return locale;
}

// Whether the arguments written with the tool's texts (paths, names) are to
// be UTF-8, on both streams; else they go out as their own bytes, read as
// Shift_JIS.
bool argumentsAreUtf8(const Console& console);

// Writes `text`, a printf format, with `arguments` to stdout or stderr;
// false when the stream reports a write error.
bool writeText(const Console& console, std::FILE* stream, const Text& text, std::va_list arguments);

// Writes `size` bytes of text made of ASCII and arguments (in the form
// argumentsAreUtf8 says) to stdout or stderr, as writeText writes them
// when a "%s" takes them; false when the stream reports a write error.
bool writeArguments(const Console& console, std::FILE* stream, const char* bytes, std::size_t size);

#endif  // D88CUT_TOOL_CONSOLE_H
