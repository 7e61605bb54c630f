// The texts the tests expect of the tool, as the Shift_JIS bytes it writes
// in the C locale (written out here, apart from the tool's own table, so
// that a changed message fails a test). The one place the tests take them
// from; utf8Text() gives what a UTF-8 locale gets instead, and namespace
// english the English forms (ASCII: the same bytes in either encoding).
#ifndef D88CUT_TESTS_TOOL_TEXTS_H
#define D88CUT_TESTS_TOOL_TEXTS_H

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace d88 {

// "DISK Aを認識しました.", and B, C.
inline std::string recognisedText(char letter) {
  // The std::string around "DISK " makes each + a join; a bare literal plus a char would move a
  // pointer instead. The seven characters after the letter are two bytes each, then an ASCII full
  // stop and newline. The letter goes in unchecked.
  return std::string("DISK ") + letter +
         "\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
}
// Being inline, this is one object shared by every source that includes the header, with the
// letter already filled in.
inline const std::string kDiskBText = recognisedText('B');

// "NAME: ディスクから読めたのはN / Mバイトです(残りは0で埋めました)."
inline std::string shortRunText(const std::string& name, int got, int length) {
  // A hex escape takes in every hex digit that follows it, so "\x83f" would be read as one
  // oversized value. Ending the literal after \x83 keeps the 'f' (0x66) as the second byte of its
  // character; likewise 'B', 'C' and 'c', and the plain digit '0' after \xcd. 'X' and 'N' are no
  // hex digits and can follow directly. With ("MA009", 2304, 3072) the numbers read "2304 / 3072".
  return name +
         ": \x83"
         "f\x83"
         "B\x83X\x83N\x82\xa9\x82\xe7\x93\xc7\x82\xdf\x82\xbd\x82\xcc\x82\xcd" +
         std::to_string(got) + " / " + std::to_string(length) +
         "\x83o\x83"
         "C\x83g\x82\xc5\x82\xb7(\x8e"
         "c\x82\xe8\x82\xcd"
         "0\x82\xc5\x96\x84\x82\xdf\x82\xdc\x82\xb5\x82\xbd).\n";
}

// "IMAGE: イメージの読み込みに失敗しました(REASON)."
inline std::string imageReadErrorText(const std::string& image, const std::string& reason) {
  // Here second bytes that are printable ASCII are escapes too (\x43 is 'C', \x5b is '['), so no
  // literal has to be broken to protect them. The bytes are the same as in the other spelling. A
  // test that searches these texts for an ASCII character can hit the second half of a two-byte
  // one.
  return image +
         ": \x83\x43\x83\x81\x81\x5b\x83\x57\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9"
         "\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd(" +
         reason + ").\n";
}

// "NAME: 読み込み中のイメージファイルなので置き換えません."
inline std::string imageIsOutputText(const std::string& name) {
  // The literals may break in the middle of a character: \x82 at the end of one and \xa6 at the
  // start of the next are joined again at compile time. Reordering or removing a piece would
  // therefore damage its neighbours too.
  return name +
         ": \x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x92\x86\x82\xcc\x83\x43\x83\x81\x81\x5b\x83\x57"
         "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc8\x82\xcc\x82\xc5\x92\x75\x82\xab\x8a\xb7\x82"
         "\xa6\x82\xdc\x82\xb9\x82\xf1.\n";
}

// "NAME: ファイルを作成できません(REASON)."
inline std::string createErrorText(const std::string& name, const std::string& reason) {
  // The reason goes in as it is given, between ASCII brackets, so it has to be in the encoding the
  // run is expected to write.
  return name +
         ": \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc"
         "\x82\xb9\x82\xf1(" +
         reason + ").\n";
}

// "標準出力に書き込めません(REASON)."
inline std::string stdoutErrorText(const std::string& reason) {
  // No file name leads this text, as it concerns the stream itself. The adjacent literals are
  // joined first and then added to `reason`, whose being a std::string makes the + valid.
  return "\x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82"
         "\xb9\x82\xf1(" +
         reason + ").\n";
}

// "IMAGE: DISK A, B, Cのいずれも見つかりませんでした(ディスクN枚を調べました)."
inline std::string notFoundLineText(const std::string& image, int disks) {
  // `disks` is the number of disks examined. This is the first line alone, for a test whose
  // expected hint does not simply repeat the image's name; notFoundText() gives both lines.
  return image +
         ": DISK A, B, "
         "C\x82\xcc\x82\xa2\x82\xb8\x82\xea\x82\xe0\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9"
         "\x82\xf1\x82\xc5\x82\xb5\x82\xbd(\x83"
         "f\x83"
         "B\x83X\x83N" +
         std::to_string(disks) + "\x96\x87\x82\xf0\x92\xb2\x82\xd7\x82\xdc\x82\xb5\x82\xbd).\n";
}
// The hint "PROGRAM --list WORD で各ディスクの中身を確かめられます."
inline std::string hintText(const std::string& word, const std::string& program = "d88cut") {
  // `word` is inserted without any quoting or escaping, so the caller passes it in exactly the
  // form the hint should show. The first literal starts with the space that separates it from the
  // word.
  return program + " --list " + word +
         " \x82\xc5\x8a"
         "e\x83"
         "f\x83"
         "B\x83X\x83N\x82\xcc\x92\x86\x90g\x82\xf0\x8am\x82\xa9\x82\xdf\x82\xe7\x82\xea\x82\xdc\x82"
         "\xb7.\n";
}
// The two lines: not found, then the hint with the image as it is (and
// the program's name as the run was given it: the in-process runs' own).
inline std::string notFoundText(const std::string& image, int disks,
                                const std::string& program = "d88cut") {
  // Both halves end in their own newline, so plain joining gives two lines. The same `image`
  // serves as the first line's prefix and as the hint's word.
  return notFoundLineText(image, disks) + hintText(image, program);
}

// "IMAGE: 読み込み量の上限に達したため, ディスクN以降を調べられませんでした."
inline std::string readBoundText(const std::string& image, int disk) {
  // The bound is inclusive: `disk` is the first disk that was not examined, so with 3 the text
  // says that disk 3 and those after it were left out.
  return image +
         ": \x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x97\xca\x82\xcc\x8f\xe3\x8c\xc0\x82\xc9\x92"
         "B\x82\xb5\x82\xbd\x82\xbd\x82\xdf, \x83"
         "f\x83"
         "B\x83X\x83N" +
         std::to_string(disk) +
         "\x88\xc8\x8d~\x82\xf0\x92\xb2\x82\xd7\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82"
         "\xb5\x82\xbd.\n";
}

// --disk N past 64: "IMAGE: ディスクNは読みません(ファイルには64枚を超えるディスクの
// ヘッダがあり, 先頭の64枚だけを読みます)."
inline std::string pastDiskLimitText(const std::string& image, int disk) {
  // The limit of 64 is written out in digits, twice, and does not follow any constant; only `disk`
  // varies. Each "64" opens a literal of its own where an escape comes before it, since \xcd would
  // otherwise take in the 6 and the 4.
  return image +
         ": \x83"
         "f\x83"
         "B\x83X\x83N" +
         std::to_string(disk) +
         "\x82\xcd\x93\xc7\x82\xdd\x82\xdc\x82\xb9\x82\xf1(\x83t\x83@\x83"
         "C\x83\x8b\x82\xc9\x82\xcd"
         "64\x96\x87\x82\xf0\x92\xb4\x82\xa6\x82\xe9\x83"
         "f\x83"
         "B\x83X\x83N\x82\xcc\x83w\x83"
         "b\x83_\x82\xaa\x82\xa0\x82\xe8, \x90\xe6\x93\xaa\x82\xcc"
         "64\x96\x87\x82\xbe\x82\xaf\x82\xf0\x93\xc7\x82\xdd\x82\xdc\x82\xb7).\n";
}

// "NAME: 既存のファイルのアクセス権を引き継げないため置き換えませんでした(REASON)."
inline std::string keepModeErrorText(const std::string& name, const std::string& reason) {
  return name +
         ": \x8a\xf9\x91\xb6\x82\xcc\x83t\x83@\x83"
         "C\x83\x8b\x82\xcc\x83"
         "A\x83N\x83Z\x83X\x8c\xa0\x82\xf0\x88\xf8\x82\xab\x8cp\x82\xb0\x82\xc8\x82\xa2\x82\xbd\x82"
         "\xdf\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd(" +
         reason + ").\n";
}

// "メモリが足りません."
inline const std::string kOutOfMemoryText =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1.\n";

// "NAME: 最初のセクタが見つからないため作成しませんでした."
inline std::string firstSectorMissingText(const std::string& name) {
  return name +
         ": "
         "\x8d\xc5\x8f\x89\x82\xcc\x83Z\x83N\x83^"
         "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe7\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x8d\xec\x90\xac"
         "\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd.\n";
}

// "ファイルをオープンできません." then "IMAGE: REASON".
inline std::string openErrorText(const std::string& image, const std::string& reason) {
  // Two lines: the first is fixed and names no file, the second carries the image and the reason.
  // Unlike in most of the texts, the reason has neither brackets nor a full stop after it.
  return std::string(
             "\x83t\x83@\x83"
             "C\x83\x8b\x82\xf0\x83I\x81[\x83v\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1."
             "\n") +
         image + ": " + reason + "\n";
}

// "DIR: 出力先のディレクトリを作成できません(REASON)." and "...に移動できません(REASON)."
inline std::string directoryCreateErrorText(const std::string& dir, const std::string& reason) {
  return dir +
         ": \x8fo\x97\xcd\x90\xe6\x82\xcc\x83"
         "f\x83"
         "B\x83\x8c\x83N\x83g\x83\x8a\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
         "\xf1(" +
         reason + ").\n";
}
// This opens with the same words as directoryCreateErrorText() and differs only in the particle
// and verb, so a test has to compare the whole line to tell a directory that could not be made
// from one that could not be entered.
inline std::string directoryEnterErrorText(const std::string& dir, const std::string& reason) {
  return dir +
         ": \x8fo\x97\xcd\x90\xe6\x82\xcc\x83"
         "f\x83"
         "B\x83\x8c\x83N\x83g\x83\x8a\x82\xc9\x88\xda\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
         "\xf1(" +
         reason + ").\n";
}

// The wording is ASCII, so this one form serves for both languages and namespace english has none
// of its own.
inline std::string cuttingText(const std::string& name) { return "cutting ... " + name + "\n"; }

// "NAME: ファイルに書き込めません(REASON)."
inline std::string writeErrorText(const std::string& name, const std::string& reason) {
  return name +
         ": \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc"
         "\x82\xb9\x82\xf1(" +
         reason + ").\n";
}

// The summary of a catalogue not written whole: "T個中W個を書き込みました
// (完全C個, 残りを0で埋めたものS個, 作成しなかったものN個, 失敗F個;
// 異常が記録されたセクタを含むものM個)."
inline std::string summaryText(int complete, int shortRun, int notCreated, int failed,
                               int marked = 0) {
  // Shortens the joins below; its result being a std::string also lets the chain start with a
  // number.
  const auto n = [](int count) { return std::to_string(count); };
  // The total and the number written are computed here, not passed: total = complete + shortRun +
  // notCreated + failed, written = complete + shortRun. `marked` enters neither sum, since it
  // describes files already counted. For the 23 files of DISK B, summaryText(20, 2, 1, 0, 3) gives
  // 23 in all and 22 written, then 20, 2, 1, 0 and 3.
  return n(complete + shortRun + notCreated + failed) + "\x8c\xc2\x92\x86" +
         n(complete + shortRun) +
         "\x8c\xc2\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xdc\x82\xb5\x82\xbd(\x8a\xae\x91S" +
         n(complete) +
         "\x8c\xc2, \x8e"
         "c\x82\xe8\x82\xf0"
         "0\x82\xc5\x96\x84\x82\xdf\x82\xbd\x82\xe0\x82\xcc" +
         n(shortRun) +
         "\x8c\xc2, \x8d\xec\x90\xac\x82\xb5\x82\xc8\x82\xa9\x82\xc1\x82\xbd\x82\xe0\x82\xcc" +
         n(notCreated) + "\x8c\xc2, \x8e\xb8\x94s" + n(failed) +
         "\x8c\xc2; \x88\xd9\x8f\xed\x82\xaa\x8b"
         "L\x98^\x82\xb3\x82\xea\x82\xbd\x83Z\x83N\x83^\x82\xf0\x8a\xdc\x82\xde\x82\xe0\x82"
         "\xcc" +
         n(marked) + "\x8c\xc2).\n";
}

// "IMAGE: D88イメージではありません(REASON)."
inline std::string notD88Text(const std::string& image, const std::string& reason) {
  return image +
         ": D88\x83"
         "C\x83\x81\x81[\x83W\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1(" +
         reason + ").\n";
}

// "IMAGE: ディスクK(全N枚)を切り出します."
inline std::string diskOfImageText(const std::string& image, int disk, int disks) {
  // Both numbers are plain ints, so swapping them still compiles: the disk being cut comes first,
  // the image's total second. (image, 2, 3) reads as disk 2 of 3 in all.
  return image +
         ": \x83"
         "f\x83"
         "B\x83X\x83N" +
         std::to_string(disk) + "(\x91S" + std::to_string(disks) +
         "\x96\x87)\x82\xf0\x90\xd8\x82\xe8\x8f\x6f\x82\xb5\x82\xdc\x82\xb7.\n";
}

// --disk N: "IMAGE: ディスクNはありません(ディスクはM枚です)." and
// "IMAGE: ディスクNはDISK A, B, Cのいずれでもありません."
inline std::string noSuchDiskText(const std::string& image, int disk, int disks) {
  // The number asked for comes first, the number the file holds second: (image, 5, 3) says there
  // is no disk 5, as there are 3.
  return image +
         ": \x83"
         "f\x83"
         "B\x83X\x83N" +
         std::to_string(disk) +
         "\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1(\x83"
         "f\x83"
         "B\x83X\x83N\x82\xcd" +
         std::to_string(disks) + "\x96\x87\x82\xc5\x82\xb7).\n";
}
// For a disk that is in the image but is none of the three, where noSuchDiskText() is for a number
// the image does not have. "DISK" opens a new literal because D is a hex digit and would be taken
// into the \xcd before it.
inline std::string notASetDiskText(const std::string& image, int disk) {
  return image +
         ": \x83"
         "f\x83"
         "B\x83X\x83N" +
         std::to_string(disk) +
         "\x82\xcd"
         "DISK A, B, "
         "C\x82\xcc\x82\xa2\x82\xb8\x82\xea\x82\xc5\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
         ".\n";
}

// A text of the above as a UTF-8 locale (or --encoding=utf-8) gets it.
inline std::string utf8Text(const std::string& shiftJis) {
#ifdef _WIN32
  // The Windows calls take lengths as int. Passing the length explicitly, not -1, keeps a
  // terminating NUL out of the counts and of the result.
  const int size = static_cast<int>(shiftJis.size());
  // Windows converts between code pages by way of UTF-16. Each step calls its function twice: with
  // no buffer to learn the size needed, then with a buffer of just that size.
  const int wide = MultiByteToWideChar(932, 0, shiftJis.data(), size, nullptr, 0);
  std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(932, 0, shiftJis.data(), size, utf16.data(), wide);
  // With CP_UTF8 the last two arguments, a default character and its flag, have to be null or the
  // call fails.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, text.data(), length, nullptr, nullptr);
  return text;
#else
  // iconv_open takes the target encoding first, then the source. CP932 is the code page the
  // Windows branch names as 932.
  const iconv_t convert = iconv_open("UTF-8", "CP932");
  // iconv_open's failure value, (iconv_t)-1.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
  if (convert == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 in iconv");
  // iconv takes its input through a pointer to non-const char, hence the copy. The whole text is
  // converted, inserted names and reasons included, so those have to be in CP932 as well; ASCII
  // ones come out unchanged.
  std::string in = shiftJis;
  // Four bytes for each input byte is more than enough: a two-byte character becomes three bytes
  // in UTF-8, and a one-byte half-width katakana also three. The one extra byte keeps the buffer
  // from being empty for an empty text.
  std::string text(4 * in.size() + 1, '\0');
  char* from = in.data();
  std::size_t left = in.size();
  char* to = text.data();
  std::size_t room = text.size();
  // iconv moves `from` and `to` forward and lowers `left` and `room` as it goes, so afterwards
  // `room` is the part of the buffer not used.
  const std::size_t result = iconv(convert, &from, &left, &to, &room);
  // Closed before the result is looked at, so that the throw below does not leave the descriptor
  // open.
  iconv_close(convert);
  // Reached for a byte sequence that is invalid in CP932 or that breaks off in mid-character, such
  // as a mistyped escape in a literal above.
  if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("not Shift_JIS");
  // Cuts off the unused end. For kDiskBText, 22 bytes go in and the buffer has 4 * 22 + 1 = 89;
  // the 7 two-byte characters become 21 bytes beside 8 ASCII ones, which leaves `room` at 60 and
  // the text at 29.
  text.resize(text.size() - room);
  return text;
#endif
}

// Reading the image truthfully.
// "NAME: イメージに異常が記録されたセクタがN個あります(REASON). イメージのとおりに書き出しました."
inline std::string markedSectorsText(const std::string& name, int count,
                                     const std::string& reason) {
  // Even the ASCII punctuation is escaped here: \x3a\x20 is ": ", \x28 is "(" and \x29\x2e\x20 is
  // "). ". The second sentence is part of the same line, with the only newline at the end.
  return name +
         "\x3a\x20\x83\x43\x83\x81\x81\x5b\x83\x57\x82\xc9\x88\xd9\x8f\xed\x82\xaa\x8b\x4c\x98"
         "\x5e\x82\xb3\x82\xea\x82\xbd\x83\x5a\x83\x4e\x83\x5e\x82\xaa" +
         std::to_string(count) + "\x8c\xc2\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x28" + reason +
         "\x29\x2e\x20\x83\x43\x83\x81\x81\x5b\x83\x57\x82\xcc\x82\xc6\x82\xa8\x82\xe8\x82\xc9"
         "\x8f\x91\x82\xab\x8f\x6f\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x2e\n";
}

// "IMAGE: 読み込み中にイメージファイルが変わりました(ディスクNのヘッダが読めません)."
inline std::string imageChangedText(const std::string& image, int disk) {
  // The number is joined at run time, so its digits cannot be taken into the \x4e that ends the
  // literal before it.
  return image +
         "\x3a\x20\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x92\x86\x82\xc9\x83\x43\x83\x81\x81\x5b\x83"
         "\x57\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x95\xcf\x82\xed\x82\xe8\x82\xdc\x82\xb5"
         "\x82\xbd\x28\x83\x66\x83\x42\x83\x58\x83\x4e" +
         std::to_string(disk) +
         "\x82\xcc\x83\x77\x83\x62\x83\x5f\x82\xaa\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x29"
         "\x2e\n";
}

// A run in a console window of its own: "ファイルはDIRに書き出しました." and
// "キーを押すとこのウィンドウを閉じます."
inline std::string writtenIntoText(const std::string& dir) {
  // `dir` stands directly between the Japanese words, with no space or quotes around it.
  return "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcd" + dir +
         "\x82\xc9\x8f\x91\x82\xab\x8f\x6f\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
}
// runInConsoleWindow says its message once, after the last run and not after each image, so in an
// expected output this follows the texts of all the runs.
inline const std::string kPressKeyText =
    "\x83\x4c\x81\x5b\x82\xf0\x89\x9f\x82\xb7\x82\xc6\x82\xb1\x82\xcc\x83\x45\x83\x42\x83\x93"
    "\x83\x68\x83\x45\x82\xf0\x95\xc2\x82\xb6\x82\xdc\x82\xb7.\n";

// The English forms of the texts above, under the same names.
namespace english {

inline std::string recognisedText(char letter) {
  return std::string("DISK ") + letter + " recognised.\n";
}
inline std::string shortRunText(const std::string& name, int got, int length) {
  // The numbers come in the same order as in the Shift_JIS form: bytes read, then the file's full
  // length.
  return name + ": " + std::to_string(got) + " / " + std::to_string(length) +
         " bytes came from the disk (the rest filled with zeros).\n";
}
inline std::string imageReadErrorText(const std::string& image, const std::string& reason) {
  return image + ": the image could not be read (" + reason + ").\n";
}
inline std::string imageIsOutputText(const std::string& name) {
  return name + ": is the image being read; not replaced.\n";
}
inline std::string createErrorText(const std::string& name, const std::string& reason) {
  return name + ": cannot be created (" + reason + ").\n";
}
inline std::string writeErrorText(const std::string& name, const std::string& reason) {
  return name + ": cannot be written (" + reason + ").\n";
}
inline std::string stdoutErrorText(const std::string& reason) {
  return "Standard output cannot be written (" + reason + ").\n";
}
inline std::string notFoundLineText(const std::string& image, int disks) {
  // The noun does not follow the count: one disk gives "(1 disks examined)".
  return image + ": none of DISK A, B, C was found (" + std::to_string(disks) +
         " disks examined).\n";
}
inline std::string hintText(const std::string& word, const std::string& program = "d88cut") {
  return program + " --list " + word + " shows what each disk holds.\n";
}
inline std::string notFoundText(const std::string& image, int disks,
                                const std::string& program = "d88cut") {
  // Both calls find the functions of namespace english, which hide the outer ones of the same
  // names and parameters. They have to be declared above this point; otherwise the calls would
  // still compile and quietly take the Shift_JIS forms.
  return notFoundLineText(image, disks) + hintText(image, program);
}
inline std::string readBoundText(const std::string& image, int disk) {
  // `disk` itself counts as not examined, which "it and the disks after it" spells out.
  return image + ": the reads reached their bound at disk " + std::to_string(disk) +
         "; it and the disks after it were not examined.\n";
}
inline std::string pastDiskLimitText(const std::string& image, int disk) {
  // The limit is written by hand here too, so a change of it concerns both this text and the
  // Shift_JIS one.
  return image + ": disk " + std::to_string(disk) +
         " is not read (the file holds more than 64 disk headers; only the first 64 are read).\n";
}
inline std::string keepModeErrorText(const std::string& name, const std::string& reason) {
  return name + ": not replaced: the permission bits of the existing file cannot be kept (" +
         reason + ").\n";
}
inline const std::string kOutOfMemoryText = "Out of memory.\n";
inline std::string firstSectorMissingText(const std::string& name) {
  return name + ": not created: its first sector is missing.\n";
}
inline std::string openErrorText(const std::string& image, const std::string& reason) {
  return "The file cannot be opened.\n" + image + ": " + reason + "\n";
}
inline std::string directoryCreateErrorText(const std::string& dir, const std::string& reason) {
  return dir + ": the output directory cannot be made (" + reason + ").\n";
}
inline std::string directoryEnterErrorText(const std::string& dir, const std::string& reason) {
  return dir + ": the output directory cannot be entered (" + reason + ").\n";
}
inline std::string summaryText(int complete, int shortRun, int notCreated, int failed,
                               int marked = 0) {
  const auto n = [](int count) { return std::to_string(count); };
  // The same sums as in the Shift_JIS form: (20, 2, 1, 0, 3) gives "23 files, 22 written (20
  // complete, 2 short, 1 not created, 0 failed; 3 with marked sectors)". No full stop follows the
  // bracket, unlike there.
  return n(complete + shortRun + notCreated + failed) + " files, " + n(complete + shortRun) +
         " written (" + n(complete) + " complete, " + n(shortRun) + " short, " + n(notCreated) +
         " not created, " + n(failed) + " failed; " + n(marked) + " with marked sectors)\n";
}
inline std::string notD88Text(const std::string& image, const std::string& reason) {
  // Ends without a full stop, where the Shift_JIS form has one; a test comparing whole lines
  // depends on it.
  return image + ": not a D88 image (" + reason + ")\n";
}
inline std::string diskOfImageText(const std::string& image, int disk, int disks) {
  // This too has no full stop, unlike its Shift_JIS form.
  return image + ": disk " + std::to_string(disk) + " of " + std::to_string(disks) + "\n";
}
inline std::string noSuchDiskText(const std::string& image, int disk, int disks) {
  return image + ": there is no disk " + std::to_string(disk) + " (the file holds " +
         std::to_string(disks) + ").\n";
}
inline std::string notASetDiskText(const std::string& image, int disk) {
  return image + ": disk " + std::to_string(disk) + " is none of DISK A, B, C.\n";
}
inline std::string markedSectorsText(const std::string& name, int count,
                                     const std::string& reason) {
  // The count leads the sentence and the noun stays plural for 1. Both statements share one line,
  // parted by a semicolon.
  return name + ": " + std::to_string(count) + " sectors the image records as faulty (" + reason +
         "); written as the image holds them.\n";
}
inline std::string imageChangedText(const std::string& image, int disk) {
  // The 's is joined straight to the number, as in "disk 2's header".
  return image + ": the image file changed while being read (disk " + std::to_string(disk) +
         "'s header cannot be read).\n";
}

}  // namespace english

}  // namespace d88

#endif  // D88CUT_TESTS_TOOL_TEXTS_H
