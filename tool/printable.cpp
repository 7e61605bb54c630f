#include "printable.h"

#include <cstring>

#include "formatted.h"
#include "shift_jis.h"

namespace {

void appendEscape(unsigned char byte, std::string* text) {
  *text += "\\x";
  appendHex(byte, 2, text);
}

unsigned char byteAt(const char* text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes the valid UTF-8 character at `text` takes, or 0 (the
// shortest form only, no surrogates, nothing past U+10FFFF, no C1 control).
int utf8Length(const char* text) {
  // Read no further than a NUL: each continuation test fails on it.
  unsigned char bytes[4] = {};
  for (std::size_t i = 0; i < 4 && (i == 0 || bytes[i - 1] != 0); ++i) bytes[i] = byteAt(text, i);
  const unsigned char b = bytes[0];
  if (b >= 0xC2 && b <= 0xDF) {
    return continuation(bytes[1]) && !(b == 0xC2 && bytes[1] < 0xA0) ? 2 : 0;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : 0xBF;
    return bytes[1] >= low && bytes[1] <= high && continuation(bytes[2]) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    return bytes[1] >= low && bytes[1] <= high && continuation(bytes[2]) && continuation(bytes[3])
               ? 4
               : 0;
  }
  return 0;
}

// How many bytes the valid Shift_JIS character at `text` takes, or 0.
int shiftJisLength(const char* text) {
  const std::size_t left = text[1] == '\0' ? 1 : 2;
  char32_t character = 0;
  return shiftJisCharacter(text, left, &character);
}

}  // namespace

void appendPrintablePath(const char* path, bool utf8, std::string* text, bool* escaped) {
  bool any = false;
  // Bytes that go out as they are, appended a run at a time.
  std::size_t run = 0;
  std::size_t i = 0;
  for (; path[i] != '\0';) {
    const unsigned char byte = byteAt(path, i);
    if (byte >= 0x20 && byte < 0x7F) {
      ++i;
      continue;
    }
    const int length = byte < 0x80 ? 1 : utf8 ? utf8Length(path + i) : shiftJisLength(path + i);
    if (byte < 0x20 || byte == 0x7F || length == 0) {
      text->append(path + run, i - run);
      appendEscape(byte, text);
      any = true;
      run = ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
  }
  text->append(path + run, i - run);
  if (escaped != nullptr) *escaped = any;
}

std::string printablePath(const char* path, bool utf8, bool* escaped) {
  std::string text;
  appendPrintablePath(path, utf8, &text, escaped);
  return text;
}

void appendPrintableName(const char* name, bool utf8, std::string* text) {
  const std::size_t size = std::strlen(name);
  for (std::size_t i = 0; i < size;) {
    const unsigned char byte = byteAt(name, i);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      // A run of printable ASCII but the quote and the backslash: as it is.
      std::size_t end = i + 1;
      while (end < size && byteAt(name, end) >= 0x20 && byteAt(name, end) < 0x7F &&
             byteAt(name, end) != '"' && byteAt(name, end) != '\\') {
        ++end;
      }
      text->append(name + i, end - i);
      i = end;
      continue;
    }
    char32_t character = 0;
    const int length = shiftJisCharacter(name + i, size - i, &character);
    if (byte == '"' || byte == '\\') {
      *text += '\\';
      *text += static_cast<char>(byte);
    } else if (length == 0) {
      appendEscape(byte, text);
    } else if (utf8) {
      appendUtf8(character, text);
    } else {
      text->append(name + i, static_cast<std::size_t>(length));
    }
    i += length == 0 ? 1 : static_cast<std::size_t>(length);
  }
}

std::string printableName(const char* name, bool utf8) {
  std::string text;
  appendPrintableName(name, utf8, &text);
  return text;
}
