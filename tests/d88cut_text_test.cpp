// What the tool's words look like: the encoding each locale, stream and
// --encoding gives; paths and disk names in the listing, escaped and
// decoded; the --list hint quoted so that it pastes into the shell.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

namespace fs = std::filesystem;

namespace {

using d88::Bytes;
using Environment = std::vector<std::pair<std::string, std::string>>;

#ifndef _WIN32
d88::RunResult run(const fs::path& work, const std::vector<std::string>& args,
                   const Environment& environment, bool terminal = false) {
  d88::RunOptions options;
  options.environment = environment;
  options.terminal = terminal;
  return d88::runProgram(work, d88::toolPath(), args, options);
}

// Standard output and standard error in one encoding, on a terminal or a
// pipe alike: the locale's codeset (by name where the locale is not
// installed) or --encoding decides. What a DISK B gives on standard output
// and a missing image on standard error (the locales not installed are
// Japanese ones: the language is the name's too).
TEST(Encoding, TheLocaleOrTheOptionDecidesForEveryStream) {
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);
  const std::string out = d88::kDiskBText + [] {
    std::string lines;
    for (const d88::ExpectedFile& f : d88::diskBFiles()) lines += d88::cuttingText(f.name);
    return lines;
  }();
  const std::string err = d88::openErrorText("missing.d88", std::strerror(ENOENT));
  const struct Case {
    const char* what;
    Environment environment;
    std::vector<std::string> options;
    bool utf8;
  } cases[] = {
      {"C", {}, {}, false},
      {"POSIX", {{"LC_ALL", "POSIX"}}, {}, false},
      {"C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, {}, true},
      {"LANG only", {{"LC_ALL", ""}, {"LANG", "C.UTF-8"}}, {}, true},
      {"LC_CTYPE over LANG", {{"LC_ALL", ""}, {"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}, {}, true},
      {"a UTF-8 locale not installed", {{"LC_ALL", "ja_XX.UTF-8"}}, {}, true},
      {"one with a modifier", {{"LC_ALL", "ja_XX.UTF-8@latin"}}, {}, true},
      {"a Shift_JIS locale not installed", {{"LC_ALL", "ja_JP.SJIS"}}, {}, false},
      {"--encoding=utf-8 in C", {}, {"--encoding=utf-8"}, true},
      {"--encoding=UTF8 in C", {}, {"--encoding=UTF8"}, true},
      {"--encoding=shift_jis in C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, {"--encoding=shift_jis"}, false},
      {"--encoding=SJIS in C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, {"--encoding", "SJIS"}, false},
      {"--encoding=Cp932 in C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, {"--encoding=Cp932"}, false},
  };
  for (const Case& c : cases) {
    for (const bool terminal : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (terminal ? ", terminal" : ", pipe"));
      std::vector<std::string> cut = c.options;
      cut.push_back(image);
      std::vector<std::string> open = c.options;
      open.push_back("missing.d88");
      const d88::RunResult cutRun = run(work, cut, c.environment, terminal);
      const d88::RunResult openRun = run(work, open, c.environment, terminal);
      EXPECT_EQ(cutRun.out, c.utf8 ? d88::utf8Text(out) : out);
      // On a terminal both streams arrive as one.
      EXPECT_EQ(terminal ? openRun.out : openRun.err, c.utf8 ? d88::utf8Text(err) : err);
    }
  }
}
#endif

#ifdef _WIN32
// Redirected, the Shift_JIS bytes unless --encoding=utf-8 (lines end in
// CR LF either way: the streams are in text mode).
TEST(Encoding, RedirectedOutputIsShiftJisUnlessUtf8IsAsked) {
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);
  for (const auto& [options, utf8] : {std::pair<std::vector<std::string>, bool>{{}, false},
                                      {{"--encoding=shift_jis"}, false},
                                      {{"--encoding=utf-8"}, true},
                                      {{"--encoding=UTF8"}, true}}) {
    std::vector<std::string> cut = options;
    cut.push_back(image);
    std::vector<std::string> open = options;
    open.push_back("missing.d88");
    SCOPED_TRACE(cut.front());
    const std::string recognised = d88::kDiskBText;
    const std::string err = d88::openErrorText("missing.d88", std::strerror(ENOENT));
    const d88::RunResult cutRun = d88::runTool(work, cut);
    const std::string first = d88::consoleText(utf8 ? d88::utf8Text(recognised) : recognised);
    EXPECT_EQ(cutRun.out.substr(0, first.size()), first);
    EXPECT_EQ(d88::runTool(work, open).err, d88::consoleText(utf8 ? d88::utf8Text(err) : err));
  }
}
#endif

// A disk name as the listing shows it: Shift_JIS text decoded for UTF-8
// output and as its own bytes for Shift_JIS output; control codes, bytes
// that are no character of code page 932 and user-defined characters as
// \xNN; the quote and the backslash escaped.
TEST(Listing, DiskNamesAreDecodedFromShiftJis) {
  const struct Case {
    const char* what;
    std::string name;  // as stored
    std::string utf8;  // as shown in UTF-8
    std::string shiftJis;
  } cases[] = {
      {"ASCII", "DEMO DISK B", "DEMO DISK B", "DEMO DISK B"},
      {"kana",
       "\x83Q\x81[\x83\x80"
       "B",
       u8"\u30b2\u30fc\u30e0B",
       "\x83Q\x81[\x83\x80"
       "B"},
      {"kanji", "\x93\xfa\x96\x7b", u8"\u65e5\u672c", "\x93\xfa\x96\x7b"},
      {"half-width katakana", "\xb1\xb2\xdf", u8"\uff71\uff72\uff9f", "\xb1\xb2\xdf"},
      {"a control code",
       "A\x01"
       "B\x7f",
       "A\\x01B\\x7f", "A\\x01B\\x7f"},
      {"quote and backslash", "\"\\", "\\\"\\\\", "\\\"\\\\"},
      {"a lead byte without a trail", "AB\x83", "AB\\x83", "AB\\x83"},
      {"a lead byte before a control code", "\x83\x01", "\\x83\\x01", "\\x83\\x01"},
      {"an unassigned pair", "\x85\x40", "\\x85@", "\\x85@"},
      {"a user-defined character", "\xf0\x40", "\\xf0@", "\\xf0@"},
      {"bytes no lead takes", "\x80\xa0\xfd", "\\x80\\xa0\\xfd", "\\x80\\xa0\\xfd"},
  };
  d88::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d88::Disk disk = d88::formattedDisk(1, 2);
    disk.name = c.name;
    const std::string path = dir.put("n.d88", disk.build());
    for (const bool utf8 : {false, true}) {
      const d88::RunResult r = d88::runTool(
          dir.path(), {utf8 ? "--encoding=utf-8" : "--encoding=shift_jis", "--list", path});
      EXPECT_EQ(r.status, 0);
      const std::string field = "name \"" + (utf8 ? c.utf8 : c.shiftJis) + "\", media";
      EXPECT_NE(r.out.find(field), std::string::npos)
          << (utf8 ? "UTF-8: " : "Shift_JIS: ") << r.out;
    }
  }
}

// The path on the first line of an image's listing, and in the error for
// one that cannot be opened: every byte that could drive a terminal or
// break the line as \xNN, and, for UTF-8 output, every byte that is not
// valid UTF-8; a long path whole. (File names with control
// codes and bytes that are not UTF-8 are POSIX's.)
TEST(Listing, PathsAreEscapedAndWhole) {
  d88::ScratchDir dir;
  const Bytes plain = d88::formattedDisk(1, 2).build();
  const std::string size = ": " + std::to_string(plain.size()) + " bytes, 1 disk\n";
  const std::string longDir = std::string(200, 'a') + "/" + std::string(200, 'b');
  fs::create_directories(dir.path() / longDir);
  const struct Case {
    const char* what;
    std::string name;  // in the scratch directory
    std::string utf8, shiftJis;
  } cases[] = {
      {"plain", "plain.d88", "plain.d88", "plain.d88"},
#ifdef _WIN32
      // Windows holds the name as text: in code page 932, é has no place.
      {"UTF-8", u8"\u30b2\u30fc\u30e0 \u00e9.d88", u8"\u30b2\u30fc\u30e0 \u00e9.d88",
       "\x83Q\x81[\x83\x80 ?.d88"},
#else
      // Shift_JIS output keeps what code page 932 reads as characters: here
      // all but the A0 that ends "ム" (E3 83 A0).
      {"UTF-8", u8"\u30b2\u30fc\u30e0 \u00e9.d88", u8"\u30b2\u30fc\u30e0 \u00e9.d88",
       "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\\xa0 \xc3\xa9.d88"},
#endif
      {"a 600-byte path", longDir + "/" + std::string(150, 'c') + ".d88",
       longDir + "/" + std::string(150, 'c') + ".d88",
       longDir + "/" + std::string(150, 'c') + ".d88"},
#ifndef _WIN32
      {"terminal controls", "evil\x1b]2;PWNED\a\x1b[2J.d88", "evil\\x1b]2;PWNED\\x07\\x1b[2J.d88",
       "evil\\x1b]2;PWNED\\x07\\x1b[2J.d88"},
      {"a newline and DEL", "a\nb\x7f.d88", "a\\x0ab\\x7f.d88", "a\\x0ab\\x7f.d88"},
      {"not UTF-8", "\xff\xe3\x82.d88", "\\xff\\xe3\\x82.d88", "\\xff\xe3\x82.d88"},
      {"a C1 control in UTF-8",
       "\xc2\x9b"
       "2J.d88",
       "\\xc2\\x9b"
       "2J.d88",
       "\xc2\\x9b"
       "2J.d88"},
      {"an overlong form", "\xc0\xaf.d88", "\\xc0\\xaf.d88", "\xc0\xaf.d88"},
      {"a surrogate", "\xed\xa0\x80.d88", "\\xed\\xa0\\x80.d88", "\xed\xa0\\x80.d88"},
      // Bytes that are no Shift_JIS character, C1 controls to a terminal in
      // 8-bit mode (OSC ... ST): escaped on Shift_JIS output too.
      {"C1 controls in Shift_JIS",
       "evil\x9d"
       "2;PWNED\x9c.d88",
       "evil\\x9d"
       "2;PWNED\\x9c.d88",
       "evil\\x9d"
       "2;PWNED\\x9c.d88"},
      {"a lone lead byte at the end", "a.d88\x81", "a.d88\\x81", "a.d88\\x81"},
      {"a user-defined character", "\xf0\x40.d88", "\\xf0@.d88", "\\xf0@.d88"},
      // A character of code page 932 whose bytes read as CSI A in 8-bit
      // mode: written as it is (a documented limit).
      {"a character that looks like C1", "\x9b\x41.d88", "\\x9bA.d88", "\x9b\x41.d88"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d88::writeFile(dir.path() / fs::u8path(c.name), plain);
    for (const bool utf8 : {false, true}) {
      const d88::RunResult r = d88::runTool(
          dir.path(), {utf8 ? "--encoding=utf-8" : "--encoding=shift_jis", "--list", c.name});
      EXPECT_EQ(r.status, 0) << r.err;
      const std::string first = r.out.substr(0, r.out.find('\n') + 1);
      EXPECT_EQ(first, d88::consoleText((utf8 ? c.utf8 : c.shiftJis) + size));
    }
    fs::remove(dir.path() / fs::u8path(c.name));
    // An image that cannot be opened: standard error shows its path alike.
    for (const bool utf8 : {false, true}) {
      const d88::RunResult r = d88::runTool(
          dir.path(), {utf8 ? "--encoding=utf-8" : "--encoding=shift_jis", "--list", c.name});
      EXPECT_EQ(r.status, 1);
      std::string err = d88::openErrorText("@", std::strerror(ENOENT));
      if (utf8) err = d88::utf8Text(err);
      err.replace(err.find("\n@") + 1, 1, utf8 ? c.utf8 : c.shiftJis);
      EXPECT_EQ(r.err, d88::consoleText(err)) << (utf8 ? "UTF-8" : "Shift_JIS");
    }
  }
}

// The hint after "none of DISK A, B, C was found" names the image so that
// it pastes into the shell: quoted when it must be, and left out when no
// form pastes (or the path shows escaped).
TEST(Hint, ThePathPastesIntoTheShell) {
  d88::ScratchDir dir;
  const Bytes plain = d88::formattedDisk(1, 2).build();
  const struct Case {
    std::string name;
    const char* word;   // how the hint shows it; none: no hint
    bool utf8 = false;  // run with --encoding=utf-8
  } cases[] = {
      {"plain-1.d88", "plain-1.d88"},
#ifdef _WIN32
      {"a+b_c.d88", "a+b_c.d88"},
      {"My Disk (1).d88", "\"My Disk (1).d88\""},
      {"a&b.d88", "\"a&b.d88\""},
      {"it's.d88", "\"it's.d88\""},
      {"a=b,c.d88", "\"a=b,c.d88\""},
      // cmd expands %VAR% and PowerShell $var and ` inside double quotes.
      {"100%OS%.d88", nullptr},
      {"$HOME.d88", nullptr},
      {"a`b.d88", nullptr},
#else
      {"100%,+@:_.d88", "100%,+@:_.d88"},
      {"My Disk (1).d88", "'My Disk (1).d88'"},
      {"it's $HOME.d88", "'it'\\''s $HOME.d88'"},
      {"*.d88", "'*.d88'"},
      {"-x.d88", "./-x.d88"},  // not an option when pasted
      {"=ls", "'=ls'"},        // zsh expands =ls to the path of ls
      {"a=b.d88", "'a=b.d88'"},
      {"~x.d88", "'~x.d88'"},
      {"#x.d88", "'#x.d88'"},
      {u8"\u30b2\u30fc\u30e0.d88", u8"\u30b2\u30fc\u30e0.d88", true},
      // Shown escaped, as \xa0 or \x09, which names another file.
      {u8"\u30b2\u30fc\u30e0.d88", nullptr},
      {"a\tb.d88", nullptr},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d88::writeFile(dir.path() / fs::u8path(c.name), plain);
    const std::string encoding = c.utf8 ? "--encoding=utf-8" : "--encoding=shift_jis";
    const d88::RunResult r = c.name[0] == '-' ? d88::runTool(dir.path(), {encoding, "--", c.name})
                                              : d88::runTool(dir.path(), {encoding, c.name});
    EXPECT_EQ(r.status, 0);
    if (c.word == nullptr) {
      EXPECT_EQ(r.err.find("--list"), std::string::npos) << r.err;
      fs::remove(dir.path() / fs::u8path(c.name));
      continue;
    }
    const std::string word = c.word;
    // The texts with "@" for the path, then the path and the word put in.
    std::string expected = d88::notFoundText("@", 1, d88::toolPath());
    if (c.utf8) expected = d88::utf8Text(expected);
    expected.replace(expected.rfind('@'), 1, word).replace(0, 1, c.name);
    EXPECT_EQ(r.err, d88::consoleText(expected));
#ifndef _WIN32
    // Pasted into sh, the hint's command lists that very file.
    const std::string program = d88::toolPath();
    const std::string hint = r.err.substr(r.err.find(program + " --list "));
    std::string command = program + " ";
    command += encoding;
    command += hint.substr(program.size(), hint.rfind(' ') - program.size());
    for (const char* shell : {"sh", "zsh", "bash"}) {
      if (std::string(shell) != "sh" && !d88::onPath(shell)) continue;
      const d88::RunResult pasted = d88::runProgram(dir.path(), shell, {"-c", command});
      EXPECT_EQ(pasted.status, 0) << shell << ": " << command << "\n" << pasted.err;
      const std::string listed = c.name[0] == '-' ? "./" + c.name : c.name;
      EXPECT_EQ(pasted.out.rfind(listed + ": ", 0), 0u) << shell << ": " << command << "\n"
                                                        << pasted.out;
    }
#endif
    fs::remove(dir.path() / fs::u8path(c.name));
  }
}

}  // namespace

#ifndef _WIN32
namespace {

// The hint names the program as it was started, quoted by the same rule as
// the path, so that the whole command pastes.
TEST(Hint, TheProgramsNameIsQuotedToo) {
  d88::ScratchDir dir;
  const fs::path tools = dir.path() / "my tools";
  fs::create_directory(tools);
  fs::create_symlink(d88::toolPath(), tools / "d88cut");
  const std::string program = (tools / "d88cut").string();
  const std::string image = dir.put("plain.d88", d88::formattedDisk(1, 2).build());
  const d88::RunResult r = d88::runProgram(dir.path(), program, {image});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, d88::notFoundText(image, 1, "'" + program + "'"));
  const std::string hint = r.err.substr(r.err.find('\''));
  const d88::RunResult pasted =
      d88::runProgram(dir.path(), "sh", {"-c", hint.substr(0, hint.rfind(' '))});
  EXPECT_EQ(pasted.status, 0) << pasted.err;
  EXPECT_EQ(pasted.out.rfind(image + ": ", 0), 0u) << pasted.out;
}

// Every message that names the image or the -C directory, on standard
// error, shows it as --list does: no byte of it reaches the terminal raw, in
// either encoding, and the hint is left out.
TEST(Escaping, EveryMessageShowsThePathEscaped) {
  d88::ScratchDir dir;
  const std::string evil = "evil\x1b]2;PWNED\a\x9d-";  // 9D 2D: no character
  const std::string shown = "evil\\x1b]2;PWNED\\x07\\x9d-";
  const std::string b = dir.put(evil + "b.d88", d88::demoDiskB().build());
  const std::string junk = dir.put(evil + "junk.d88", Bytes(100, 'x'));
  const std::string plain = dir.put(evil + "plain.d88", d88::formattedDisk(1, 2).build());
  const std::string missing = (dir.path() / (evil + "missing.d88")).string();
  const std::string noParent = (dir.path() / "no" / evil).string();
  const std::vector<std::string> strace = {"strace",
                                           "-o",
                                           "/dev/null",
                                           "-P",
                                           b,
                                           "-e",
                                           "trace=pread64",
                                           "-e",
                                           "inject=pread64:error=EIO:when=3+"};
  const struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    bool underStrace = false;
  } cases[] = {
      {"the open error", {missing}, 1},
      {"not found", {plain}, 0},
      {"not a D88 image", {junk}, 1},
      {"no such disk", {"--disk=3", b}, 1},
      {"not a disk of the set", {"--disk=1", plain}, 1},
      {"the -C directory", {"-C", noParent, b}, 1},
      {"an operand too many", {b, junk}, 1},
      {"an option's value", {"--encoding=" + evil, b}, 1},
      {"a read error", {b}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.underStrace && !d88::onPath("strace")) continue;
    for (const char* encoding : {"--encoding=shift_jis", "--encoding=utf-8"}) {
      SCOPED_TRACE(encoding);
      const fs::path work = dir.path() / "work";
      fs::create_directory(work);
      std::vector<std::string> args = {encoding};
      args.insert(args.end(), c.args.begin(), c.args.end());
      d88::RunResult r;
      if (c.underStrace) {
        std::vector<std::string> all(strace.begin() + 1, strace.end());
        all.push_back(d88::toolPath());
        all.insert(all.end(), args.begin(), args.end());
        d88::RunOptions options;
        options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
        r = d88::runProgram(work, strace[0], all, options);
      } else {
        r = d88::runTool(work, args);
      }
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
      for (const char raw : {'\x1b', '\a', '\x9d'}) {
        EXPECT_EQ(r.err.find(raw), std::string::npos) << r.err;
      }
      EXPECT_EQ(r.err.find("--list"), std::string::npos) << r.err;
      fs::remove_all(work);
    }
  }
}

}  // namespace
#endif
