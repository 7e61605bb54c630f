// The tool's console texts. The Japanese ones are Shift_JIS (code page 932)
// bytes, written as escapes so that no compiler's source character set can
// change them; the full stop in them is the ASCII '.'.
#ifndef D88CUT_TOOL_MESSAGES_H
#define D88CUT_TOOL_MESSAGES_H

// "Usage: %s [d88file]", with the program's own name.
constexpr char kUsageMessage[] = "Usage: %s [d88file]\n";

// "ファイルをオープンできません." (the file cannot be opened)
constexpr char kOpenErrorMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76"
    "\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n";

// "DISK Aを認識しました." (DISK A recognised), and likewise B and C.
#define D88CUT_RECOGNISED(letter)                                  \
  "DISK " letter "\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5" \
  "\x82\xbd.\n"
constexpr char kDiskAMessage[] = D88CUT_RECOGNISED("A");
constexpr char kDiskBMessage[] = D88CUT_RECOGNISED("B");
constexpr char kDiskCMessage[] = D88CUT_RECOGNISED("C");
#undef D88CUT_RECOGNISED

#endif  // D88CUT_TOOL_MESSAGES_H
