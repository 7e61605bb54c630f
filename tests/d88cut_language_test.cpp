// The messages' language as a black box: on POSIX the locale's name decides
// (LANGUAGE too, past a locale other than C), on Windows the user's UI
// language; --language=ja|en over either. The encoding stays the locale's
// or --encoding's: English is ASCII, the same bytes in UTF-8 and Shift_JIS,
// and the ASCII texts ("cutting ...") are the same in both languages.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

using d88::Bytes;
using Environment = std::vector<std::pair<std::string, std::string>>;

// What a DISK B's cut writes on standard output and a missing image on
// standard error, in a language and an encoding.
struct Texts {
  std::string out, err;
};
Texts expectedTexts(bool english, bool utf8) {
  std::string cutting;
  for (const d88::ExpectedFile& f : d88::diskBFiles()) cutting += d88::cuttingText(f.name);
  const std::string reason = std::strerror(ENOENT);
  if (english) {
    return {d88::english::recognisedText('B') + cutting,
            d88::english::openErrorText("missing.d88", reason)};
  }
  const Texts japanese = {d88::kDiskBText + cutting, d88::openErrorText("missing.d88", reason)};
  return utf8 ? Texts{d88::utf8Text(japanese.out), d88::utf8Text(japanese.err)} : japanese;
}

// A scratch directory holding a DISK B beside an empty work directory.
struct Workspace {
  Workspace() : work(dir.path() / "work") {
    fs::create_directory(work);
    image = dir.put("b.d88", d88::demoDiskB().build());
  }
  d88::ScratchDir dir;
  fs::path work;
  std::string image;
};

// Every file of the demo DISK B is in `work`, complete.
void expectCutFiles(const fs::path& work) {
  for (const d88::ExpectedFile& f : d88::diskBFiles()) {
    EXPECT_EQ(d88::firstDifference(d88::expectedBytes(f), d88::readFile(work / f.name)), "")
        << f.name;
  }
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

#ifndef _WIN32
// A run with every locale variable empty (as good as unset, and none of the
// test's own environment leaks in), then `environment` set.
d88::RunResult run(const fs::path& work, const std::vector<std::string>& args,
                   const Environment& environment) {
  d88::RunOptions options;
  options.environment = {
      {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LC_CTYPE", ""}, {"LANG", ""}, {"LANGUAGE", ""}};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  return d88::runProgram(work, d88::toolPath(), args, options);
}

// The locale variables by name: the language from LC_ALL, LC_MESSAGES or
// LANG (then LANGUAGE), the encoding from LC_ALL, LC_CTYPE or LANG, each on
// its own; none of the locales need be installed.
TEST(Language, TheLocaleNamesTheLanguage) {
  const struct Case {
    const char* what;
    Environment environment;
    bool english;
    bool utf8;
  } cases[] = {
      {"LANG=en_US.UTF-8", {{"LANG", "en_US.UTF-8"}}, true, true},
      {"LANG=ja_JP.UTF-8", {{"LANG", "ja_JP.UTF-8"}}, false, true},
      {"LC_ALL=C", {{"LC_ALL", "C"}}, false, false},
      {"LANG unset", {}, false, false},
      {"LC_ALL=C.UTF-8, LANGUAGE=en", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en"}}, false, true},
      {"LANG=de_DE.ISO-8859-1", {{"LANG", "de_DE.ISO-8859-1"}}, true, false},
      {"LANG=en_US.UTF-8, LANGUAGE=ja:en",
       {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}},
       false,
       true},
      {"LANG=ja_JP.UTF-8, LANGUAGE=en_GB",
       {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en_GB"}},
       true,
       true},
      {"LC_MESSAGES=en_US.UTF-8 over LANG=ja_JP.UTF-8",
       {{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}},
       true,
       true},
      {"LC_MESSAGES=ja_JP.UTF-8, LC_CTYPE=C",
       {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_CTYPE", "C"}},
       false,
       false},
      {"LC_ALL=en_US.UTF-8 over LC_MESSAGES=ja_JP.UTF-8",
       {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace s;
    const Texts expected = expectedTexts(c.english, c.utf8);
    const d88::RunResult cut = run(s.work, {s.image}, c.environment);
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out, expected.out);
    EXPECT_EQ(cut.err, "");
    expectCutFiles(s.work);
    const d88::RunResult open = run(s.work, {"missing.d88"}, c.environment);
    EXPECT_EQ(open.status, 1);
    EXPECT_EQ(open.err, expected.err);
  }
}
#endif

// --language over the user's language, in any case of its value, attached,
// apart or abbreviated; the last one given wins. It leaves the encoding as
// it was.
TEST(Language, TheOptionWinsOverTheUsersLanguage) {
  const struct Case {
    std::vector<std::string> options;
    Environment environment;  // POSIX only
    bool english;
    bool utf8;
  } cases[] = {
      {{"--language=en"}, {}, true, false},
      {{"--language", "EN"}, {}, true, false},
      {{"--lang=En"}, {}, true, false},
      {{"--language=ja"}, {}, false, false},
      {{"--language=en", "--language=ja"}, {}, false, false},
      {{"--language=en", "--encoding=utf-8"}, {}, true, true},
      {{"--language=ja", "--encoding=utf-8"}, {}, false, true},
#ifndef _WIN32
      {{"--language=ja"}, {{"LANG", "en_US.UTF-8"}}, false, true},
      {{"--language=JA", "--encoding=sjis"}, {{"LANG", "en_US.UTF-8"}}, false, false},
      {{"--language=en"}, {{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "ja"}}, true, true},
#endif
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& o : c.options) what += o + " ";
    for (const auto& [name, value] : c.environment) {
      what.append(name).append("=").append(value).append(" ");
    }
    SCOPED_TRACE(what);
    Workspace s;
    std::vector<std::string> cut = c.options;
    cut.push_back(s.image);
    std::vector<std::string> open = c.options;
    open.push_back("missing.d88");
#ifdef _WIN32
    const d88::RunResult cutRun = d88::runTool(s.work, cut);
    const d88::RunResult openRun = d88::runTool(s.work, open);
#else
    const d88::RunResult cutRun = run(s.work, cut, c.environment);
    const d88::RunResult openRun = run(s.work, open, c.environment);
#endif
    const Texts expected = expectedTexts(c.english, c.utf8);
    EXPECT_EQ(cutRun.status, 0);
    EXPECT_EQ(cutRun.out, d88::consoleText(expected.out));
    expectCutFiles(s.work);
    EXPECT_EQ(openRun.status, 1);
    EXPECT_EQ(openRun.err, d88::consoleText(expected.err));
  }
}

// Runs `args` after --language=en in each encoding and expects the same
// bytes of both: `status`, and `err` on standard error.
void expectEnglish(const fs::path& work, const std::vector<std::string>& args, int status,
                   const std::string& err) {
  for (const char* encoding : {"--encoding=utf-8", "--encoding=shift_jis"}) {
    SCOPED_TRACE(encoding);
    std::vector<std::string> all = {"--language=en", encoding};
    all.insert(all.end(), args.begin(), args.end());
    const d88::RunResult r = d88::runTool(work, all);
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.err, d88::consoleText(err));
  }
}

// Each message the tool can give, in English word for word (the texts of
// d88cut(1)), the recognition lines on standard output included.
TEST(Language, EveryMessageHasItsEnglishForm) {
  for (const auto& [letter, disk] : {std::pair<char, d88::Disk>{'A', d88::demoDiskA()},
                                     {'B', d88::demoDiskB()},
                                     {'C', d88::demoDiskC()}}) {
    SCOPED_TRACE(std::string("DISK ") + letter);
    d88::ScratchDir dir;
    const std::string image = dir.put("image.d88", disk.build());
    const d88::RunResult r = d88::runTool(dir.path(), {"--language=en", image});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(firstLine(r.out), d88::consoleText(d88::english::recognisedText(letter)));
  }
  {
    SCOPED_TRACE("no disk of the set, --disk");
    d88::ScratchDir dir;
    dir.put("plain.d88", d88::formattedDisk(1, 2).build());
    expectEnglish(dir.path(), {"plain.d88"}, 0,
                  d88::english::notFoundText("plain.d88", 1, d88::toolPath()));
    expectEnglish(dir.path(), {"--disk=1", "plain.d88"}, 1,
                  d88::english::notASetDiskText("plain.d88", 1));
    expectEnglish(dir.path(), {"--disk=3", "plain.d88"}, 1,
                  d88::english::noSuchDiskText("plain.d88", 3, 1));
    expectEnglish(dir.path(), {"missing.d88"}, 1,
                  d88::english::openErrorText("missing.d88", std::strerror(ENOENT)));
    // -C for a disk with a catalogue to cut.
    dir.put("b.d88", d88::demoDiskB().build());
    dir.put("afile", Bytes{'x'});
    const std::string missingParent = (fs::path("no") / "such").string();
    expectEnglish(dir.path(), {"-C", missingParent, "b.d88"}, 1,
                  d88::english::directoryCreateErrorText(missingParent, std::strerror(ENOENT)));
    expectEnglish(dir.path(), {"-C", "afile", "b.d88"}, 1,
                  d88::english::directoryEnterErrorText("afile", std::strerror(ENOTDIR)));
  }
  {
    SCOPED_TRACE("no D88 image, one disk of several");
    d88::ScratchDir dir;
    dir.put("empty.d88", Bytes{});
    expectEnglish(dir.path(), {"empty.d88"}, 1, d88::english::notD88Text("empty.d88", "empty"));
    dir.put("two.d88", d88::concat({d88::formattedDisk(1, 2).build(), d88::demoDiskC().build()}));
    expectEnglish(dir.path(), {"two.d88"}, 0, d88::english::diskOfImageText("two.d88", 2, 2));
  }
  {
    SCOPED_TRACE("--disk past the 64 disks read");
    d88::ScratchDir dir;
    dir.put("66.d88", d88::concat(std::vector<Bytes>(66, d88::formattedDisk(1, 2).build())));
    expectEnglish(dir.path(), {"--disk=65", "66.d88"}, 1,
                  d88::english::pastDiskLimitText("66.d88", 65));
  }
  {
    SCOPED_TRACE("a damaged DISK B");
    d88::Disk disk = d88::demoDiskB();
    disk.tracks.erase(9);                         // VIZIVE's first sector
    d88::findSector(disk, 11, 3)->r = 200;        // MA001 stops at track 11 R 3
    d88::findSector(disk, 16, 1)->status = 0xB0;  // a data CRC error in MA008
    Workspace s;
    const std::string image = s.dir.put("damaged.d88", disk.build());
    expectEnglish(s.work, {image}, 2,
                  d88::english::firstSectorMissingText("VIZIVE") +
                      d88::english::shortRunText("MA001", 1536, 3072) +
                      d88::english::markedSectorsText("MA008", 1, "data CRC error") +
                      d88::english::summaryText(21, 1, 1, 0, 1));
  }
  {
    SCOPED_TRACE("outputs that cannot be written");
    Workspace s;
    fs::create_directory(s.work / "ZEDODA");
    d88::writeFile(s.work / "BACKUP", d88::demoDiskB().build());
    expectEnglish(s.work, {"BACKUP"}, 1,
                  d88::english::createErrorText("ZEDODA", std::strerror(EISDIR)) +
                      d88::english::imageIsOutputText("BACKUP") +
                      d88::english::summaryText(21, 0, 0, 2));
  }
#ifndef _WIN32
  {
    SCOPED_TRACE("errors of the system's streams and files");
    Workspace s;
    expectEnglish(s.work, {"/dev/null"}, 1,
                  d88::english::imageReadErrorText("/dev/null", std::strerror(ESPIPE)));
    for (const char* encoding : {"--encoding=utf-8", "--encoding=shift_jis"}) {
      SCOPED_TRACE(encoding);
      d88::RunOptions full;
      full.stdoutPath = "/dev/full";
      const d88::RunResult r =
          d88::runProgram(s.work, d88::toolPath(), {"--language=en", encoding, s.image}, full);
      EXPECT_EQ(r.err, d88::english::stdoutErrorText(std::strerror(ENOSPC)));
      // 2,048 bytes: room for the messages, not for the 3,072-byte files.
      d88::RunOptions limit;
      limit.fileSizeLimit = 2048;
      const d88::RunResult limited =
          d88::runProgram(s.work, d88::toolPath(), {"--language=en", encoding, s.image}, limit);
      std::string told;
      for (const d88::ExpectedFile& f : d88::diskBFiles()) {
        if (d88::expectedBytes(f).size() > 2048) {
          told += d88::english::writeErrorText(f.name, std::strerror(EFBIG));
        }
      }
      EXPECT_EQ(limited.err, told + d88::english::summaryText(3, 0, 0, 20));
    }
  }
  if (d88::onPath("strace")) {
    SCOPED_TRACE("faults strace injects");
    Workspace s;
    d88::RunOptions options;
    options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
    // Every read of a header after the scan's one gives nothing (the cut's:
    // a listing reads a file this small in one read).
    const d88::RunResult changed = d88::runProgram(
        s.work, "strace",
        {"-o", "/dev/null", "-P", s.image, "-e", "trace=pread64", "-e",
         "inject=pread64:retval=0:when=2+", d88::toolPath(), "--language=en", s.image},
        options);
    EXPECT_EQ(changed.status, 0);
    EXPECT_EQ(changed.err.rfind(d88::english::imageChangedText(s.image, 1), 0), 0U) << changed.err;
    // The permission bits of a file already there cannot be given to the
    // new one (bits the umask would take away, so that they must be set).
    d88::writeFile(s.work / "MA000", Bytes{'o', 'l', 'd'});
    fs::permissions(s.work / "MA000", fs::perms(0664));
    options.umask = 022;
    const d88::RunResult kept =
        d88::runProgram(s.work, "strace",
                        {"-o", "/dev/null", "-e", "trace=fchmod", "-e", "inject=fchmod:error=EPERM",
                         d88::toolPath(), "--language=en", s.image},
                        options);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, d88::english::keepModeErrorText("MA000", std::strerror(EPERM)) +
                            d88::english::summaryText(22, 0, 0, 1));
  }
#endif
}

#ifdef _WIN32
// The user's UI language decides: Japanese as its primary language gives
// Japanese, any other English. The suite runs under wine once in each
// (D88CUT_TEST_UI_LANGUAGE names the one set up for the run).
TEST(Language, TheUserInterfaceLanguageDecides) {
  const LANGID ui = GetUserDefaultUILanguage();
  const bool english = PRIMARYLANGID(ui) != LANG_JAPANESE;
  const char* setUp = std::getenv("D88CUT_TEST_UI_LANGUAGE");
  if (setUp != nullptr) {
    ASSERT_EQ(english, std::string(setUp) == "en") << "UI language " << std::hex << ui;
  }
  Workspace s;
  const Texts expected = expectedTexts(english, false);
  const d88::RunResult cut = d88::runTool(s.work, {s.image});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.out, d88::consoleText(expected.out));
  const d88::RunResult open = d88::runTool(s.work, {"missing.d88"});
  EXPECT_EQ(open.status, 1);
  EXPECT_EQ(open.err, d88::consoleText(expected.err));
}
#endif

}  // namespace
