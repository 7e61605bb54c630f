// A disk name as the examples print it: bytes below 0x20, 0x7F and every
// byte from 0x80 on as \xNN, so that no name drives the terminal.
#ifndef D88IMAGE_EXAMPLES_ESCAPED_H
#define D88IMAGE_EXAMPLES_ESCAPED_H

#include <cstdio>
#include <string>

inline std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      out += code;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

#endif  // D88IMAGE_EXAMPLES_ESCAPED_H
