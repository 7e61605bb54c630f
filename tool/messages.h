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
#define D88CUT_RECOGNISED(letter)                    \
  "DISK " letter                                     \
  "\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5" \
  "\x82\xbd.\n"
constexpr char kDiskAMessage[] = D88CUT_RECOGNISED("A");
constexpr char kDiskBMessage[] = D88CUT_RECOGNISED("B");
constexpr char kDiskCMessage[] = D88CUT_RECOGNISED("C");
#undef D88CUT_RECOGNISED

// "cutting ... NAME", a line before each file of the catalogue is written.
constexpr char kCuttingPrefix[] = "cutting ... ";

// "%s: ディスクから読めたのは%d / %dバイトです(残りは0で埋めました)."
// (only the first %d of the file's %d bytes could be read from the disk; the
// rest is zeros), with the file's name.
constexpr char kShortRunMessage[] =
    "%s: \x83\x66\x83\x42\x83\x58\x83\x4e\x82\xa9\x82\xe7\x93\xc7\x82\xdf"
    "\x82\xbd\x82\xcc\x82\xcd%d / %d\x83\x6f\x83\x43\x83\x67\x82\xc5\x82\xb7"
    "(\x8e\x63\x82\xe8\x82\xcd"
    "0"
    "\x82\xc5\x96\x84\x82\xdf\x82\xdc\x82\xb5"
    "\x82\xbd).\n";

// "%s: ファイルを作成できません(%s)." (the file cannot be created), with the
// file's name and the system's reason.
constexpr char kCreateErrorMessage[] =
    "%s: \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xc5"
    "\x82\xab\x82\xdc\x82\xb9\x82\xf1(%s).\n";

// "%s: ファイルに書き込めません(%s)." (the file cannot be written), with the
// file's name and the system's reason.
constexpr char kWriteErrorMessage[] =
    "%s: \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e"
    "\x82\xdf\x82\xdc\x82\xb9\x82\xf1(%s).\n";

// "%s: イメージの読み込みに失敗しました(%s)." (the image could not be read),
// with the image's path and the system's reason.
constexpr char kImageReadErrorMessage[] =
    "%s: \x83\x43\x83\x81\x81\x5b\x83\x57\x82\xcc\x93\xc7\x82\xdd\x8d\x9e"
    "\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd(%s).\n";

// "%s: 読み込み中のイメージファイルなので置き換えません." (it is the image
// being read; not replaced), with the file's name.
constexpr char kImageIsOutputMessage[] =
    "%s: \x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x92\x86\x82\xcc\x83\x43\x83\x81"
    "\x81\x5b\x83\x57\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc8\x82\xcc\x82\xc5"
    "\x92\x75\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb9\x82\xf1.\n";

// "標準出力に書き込めません(%s)." (standard output cannot be written), with
// the system's reason.
constexpr char kStdoutErrorMessage[] =
    "\x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf"
    "\x82\xdc\x82\xb9\x82\xf1(%s).\n";

#endif  // D88CUT_TOOL_MESSAGES_H
