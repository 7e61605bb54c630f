// UTF-8, the form the tool holds every text and path in, to and from the
// UTF-16 of Windows' wide calls. Windows only.
#ifndef D88CUT_TOOL_UTF16_WINDOWS_H
#define D88CUT_TOOL_UTF16_WINDOWS_H

#include <windows.h>

#include <string>

inline std::wstring widen(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

inline std::string narrow(const std::wstring& utf16) {
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

#endif  // D88CUT_TOOL_UTF16_WINDOWS_H
