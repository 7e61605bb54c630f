// Case folding of ASCII letters, the same in every locale.
#ifndef D88CUT_TOOL_ASCII_H
#define D88CUT_TOOL_ASCII_H

// A-Z as a-z, every other byte as it is (std::tolower follows the locale,
// which may fold 'I' to another letter or to nothing).
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

#endif  // D88CUT_TOOL_ASCII_H
