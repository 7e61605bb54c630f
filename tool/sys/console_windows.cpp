// The tool's texts on Windows: a console gets UTF-16 through WriteConsoleW,
// whatever its code page; a redirected stream gets Shift_JIS bytes, or
// UTF-8 when asked for.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "console.h"
#include "formatted.h"
#include "utf16.h"

using d88image::utf16::narrow;
using d88image::utf16::widen;

namespace {

constexpr UINT kShiftJisCodePage = 932;

bool isConsole(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// The locale plays no part: a console takes UTF-16, a redirected stream
// Shift_JIS unless --encoding asks for UTF-8.
Console localeConsole() {
  Console console;
  console.outIsConsole = isConsole(stdout);
  console.errIsConsole = isConsole(stderr);
  return console;
}

// The tool holds every text and path in UTF-8 here; the streams convert.
bool argumentsAreUtf8(const Console& /*console*/) { return true; }

namespace {

// Writes UTF-8 text as the stream takes it: UTF-16 to a console, else
// Shift_JIS bytes or, when asked for, the UTF-8 itself.
bool writeUtf8(const Console& console, std::FILE* stream, const std::string& utf8) {
  const bool toConsole = stream == stderr ? console.errIsConsole : console.outIsConsole;
  if (!toConsole && console.utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  }
  const std::wstring utf16 = widen(utf8);
  if (toConsole) {
    std::fflush(stream);
    std::wstring lines;
    for (const wchar_t c : utf16) {
      if (c == L'\n') lines += L'\r';
      lines += c;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD written = 0;
    return WriteConsoleW(handle, lines.data(), static_cast<DWORD>(lines.size()), &written,
                         nullptr) != 0;
  }
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, utf16.data(),
                                         size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, utf16.data(), size, bytes.data(),
                      length, nullptr, nullptr);
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

}  // namespace

bool writeText(const Console& console, std::FILE* stream, const Text& text,
               std::va_list arguments) {
  // The arguments are UTF-8, so the text is made in UTF-8 and converted.
  return writeUtf8(console, stream, formatted(text.utf8, arguments));
}

// The arguments are UTF-8 here, as writeText makes its text.
bool writeArguments(const Console& console, std::FILE* stream, const char* bytes,
                    std::size_t size) {
  return writeUtf8(console, stream, std::string(bytes, size));
}
