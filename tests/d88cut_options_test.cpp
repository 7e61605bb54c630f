// The command line around the one-argument run: the contract's bytes in
// both locales, options in GNU's ways and their errors, --, -C, --disk and
// the --list format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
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

// A run with the given variables set (POSIX; on Windows there are none to
// set, and the streams are redirected).
d88::RunResult run(const fs::path& work, const std::vector<std::string>& args,
                   const Environment& environment = {}) {
#ifdef _WIN32
  EXPECT_TRUE(environment.empty());
  return d88::runTool(work, args);
#else
  d88::RunOptions options;
  options.environment = environment;
  return d88::runProgram(work, d88::toolPath(), args, options);
#endif
}

std::string usage() { return "Usage: " + d88::toolPath() + " [d88file]\n"; }

std::string cuttingLines(const std::vector<d88::ExpectedFile>& files) {
  std::string lines;
  for (const d88::ExpectedFile& f : files) lines += d88::cuttingText(f.name);
  return lines;
}

// Every file of the list is in `dir`, complete; each holds CR, LF and EOF
// bytes (every demo sector does), which a text-mode write would change.
void expectFiles(const fs::path& dir, const std::vector<d88::ExpectedFile>& files) {
  for (const d88::ExpectedFile& f : files) {
    ASSERT_TRUE(fs::exists(dir / f.name)) << f.name;
    const Bytes got = d88::readFile(dir / f.name);
    EXPECT_EQ(d88::firstDifference(d88::expectedBytes(f), got), "") << f.name;
    for (const std::uint8_t b : {0x0D, 0x0A, 0x1A}) {
      EXPECT_NE(std::find(got.begin(), got.end(), b), got.end()) << f.name << " lacks " << int{b};
    }
  }
}

std::size_t entryCount(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// The one-argument run as it always was: standard output, standard error,
// status and files, byte for byte, in the C locale; the same texts in UTF-8
// under a UTF-8 locale. A wrong count of images with no option gives the one
// usage line.
TEST(Contract, AOneArgumentRunIsAsItWas) {
  const struct Case {
    const char* what;
    Bytes image;  // none: the arguments are `args`
    std::vector<std::string> args;
    int status;
    std::string out, err;
    std::vector<d88::ExpectedFile> files;
  } cases[] = {
      {"DISK B",
       d88::demoDiskB().build(),
       {},
       0,
       d88::recognisedText('B') + cuttingLines(d88::diskBFiles()),
       "",
       d88::diskBFiles()},
      {"DISK C",
       d88::demoDiskC().build(),
       {},
       0,
       d88::recognisedText('C') + cuttingLines(d88::kDiskCFiles),
       "",
       d88::kDiskCFiles},
      {"DISK A", d88::demoDiskA().build(), {}, 0, d88::recognisedText('A'), "", {}},
      {"no image", {}, {}, 1, "", usage(), {}},
      {"two images", {}, {"a.d88", "b.d88"}, 1, "", usage(), {}},
      {"three images", {}, {"a", "b", "c"}, 1, "", usage(), {}},
      {"two images after --", {}, {"--", "a.d88", "b.d88"}, 1, "", usage(), {}},
  };
#ifdef _WIN32
  const std::vector<std::pair<const char*, Environment>> locales = {{"redirected", {}}};
#else
  const std::vector<std::pair<const char*, Environment>> locales = {
      {"LC_ALL=C", {}}, {"LC_ALL=C.UTF-8", {{"LC_ALL", "C.UTF-8"}}}};
#endif
  for (const auto& [locale, environment] : locales) {
    const bool utf8 = !environment.empty();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + locale);
      d88::ScratchDir dir;
      std::vector<std::string> args = c.args;
      if (!c.image.empty()) args = {dir.put("image.d88", c.image)};
      const fs::path work = dir.path() / "work";
      fs::create_directory(work);
      const d88::RunResult r = run(work, args, environment);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.out, d88::consoleText(utf8 ? d88::utf8Text(c.out) : c.out));
      EXPECT_EQ(r.err, d88::consoleText(c.err));
      expectFiles(work, c.files);
      EXPECT_EQ(entryCount(work), c.files.size());
    }
  }
}

TEST(Options, HelpAndVersionGoToStandardOutput) {
  d88::ScratchDir dir;
  const std::string version = "d88cut " D88CUT_VERSION "\n";
  const struct Case {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{"-h"}, true},
      {{"--help"}, true},
      {{"--he"}, true},
      {{"--help", "image.d88"}, true},
      {{"image.d88", "--help", "-x"}, true},  // the first option met wins over what follows
      {{"-lh"}, true},
      {{"-V"}, false},
      {{"--version"}, false},
      {{"--vers"}, false},
      {{"--version", "a", "b"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const d88::RunResult r = run(dir.path(), c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (c.help) {
      const std::string synopsis = "Usage: " + d88::toolPath() + " [OPTION]... IMAGE.d88\n       " +
                                   d88::toolPath() + " --list [OPTION]... IMAGE.d88...\n";
      EXPECT_EQ(r.out.rfind(d88::consoleText(synopsis), 0), 0u) << r.out;
      for (const char* option : {"--directory=DIR", "-C", "--disk=N", "--encoding=ENC",
                                 "--language=LANG", "--list", "--help", "--version", "--"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
      }
      // It ends by naming the documentation the system has.
#ifdef _WIN32
      const std::string documentation = "See README-Windows.txt.\n";
#else
      const std::string documentation = "See d88cut(1).\n";
#endif
      const std::string end = d88::consoleText(documentation);
      EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), end.size())), end);
    } else {
      EXPECT_EQ(r.out, d88::consoleText(version));
    }
  }
  EXPECT_TRUE(dir.entries().empty());
}

// Each error in the words GNU tools use, then the pointer to --help; status
// 1, nothing written, nothing made.
TEST(Options, AnOptionErrorGivesItsReasonAndThePointerToHelp) {
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  const std::string p = d88::toolPath();
  const struct Case {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"--frobnicate", image}, "unrecognized option '--frobnicate'"},
      {{"--frobnicate=1", image}, "unrecognized option '--frobnicate=1'"},
      {{"--lst", image}, "unrecognized option '--lst'"},
      {{"-q", image}, "invalid option -- 'q'"},
      {{"-lq", image}, "invalid option -- 'q'"},
      {{"-q", "--help"}, "invalid option -- 'q'"},
      {{image, "-C"}, "option requires an argument -- 'C'"},
      {{"-C"}, "option requires an argument -- 'C'"},
      {{"--directory"}, "option '--directory' requires an argument"},
      {{image, "--dir"}, "option '--directory' requires an argument"},
      {{"--disk"}, "option '--disk' requires an argument"},
      {{"--di=out", image}, "option '--di' is ambiguous"},
      {{"--list=yes", image}, "option '--list' doesn't allow an argument"},
      {{"--help=me"}, "option '--help' doesn't allow an argument"},
      {{"--directory=", image}, "invalid argument '' for '--directory'"},
      {{"--encoding=latin1", image}, "invalid argument 'latin1' for '--encoding'"},
      {{"--encoding", "", image}, "invalid argument '' for '--encoding'"},
      {{"--disk=0", image}, "invalid argument '0' for '--disk'"},
      {{"--disk", "-1", image}, "invalid argument '-1' for '--disk'"},
      {{"--disk=2x", image}, "invalid argument '2x' for '--disk'"},
      {{"--disk=99999999999", image}, "invalid argument '99999999999' for '--disk'"},
      {{"--language=fr", image}, "invalid argument 'fr' for '--language'"},
      {{"--language=", image}, "invalid argument '' for '--language'"},
      {{"--language", "english", image}, "invalid argument 'english' for '--language'"},
      {{"--language"}, "option '--language' requires an argument"},
      {{"--l", image}, "option '--l' is ambiguous"},
      {{"-C", "out"}, "missing operand"},
      {{"--list"}, "missing operand"},
      {{"-C", "out", image, "second.d88"}, "extra operand 'second.d88'"},
      {{image, "second.d88", "--disk=1"}, "extra operand 'second.d88'"},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += (a == image ? "IMAGE" : a) + " ";
    SCOPED_TRACE(what);
    const d88::RunResult r = run(dir.path(), c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::string err = p;
    err += ": " + c.reason + "\nTry '" + p + " --help' for more information.\n";
    EXPECT_EQ(r.err, d88::consoleText(err));
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.d88"});
}

// -C in every form GNU's getopt_long reads it: attached, apart, abbreviated,
// after the image; the image stays where it was given.
TEST(Options, DirectoryTakesTheFilesAndTheImageStaysWhereItWasGiven) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // run in the scratch directory
    bool exists;                    // the directory is there before
  };
  for (const Case& c : {Case{"-C DIR, new", {"-C", "out", "b.d88"}, false},
                        Case{"-CDIR", {"-Cout", "b.d88"}, false},
                        Case{"--directory=DIR", {"--directory=out", "b.d88"}, false},
                        Case{"--dir=DIR", {"--dir=out", "b.d88"}, false},
                        Case{"--directory DIR, existing", {"--directory", "out", "b.d88"}, true},
                        Case{"after the image", {"b.d88", "-C", "out"}, false},
                        Case{"with --encoding between", {"b.d88", "--enc=sjis", "-Cout"}, false}}) {
    SCOPED_TRACE(c.what);
    d88::ScratchDir dir;
    dir.put("b.d88", d88::demoDiskB().build());
    if (c.exists) fs::create_directory(dir.path() / "out");
    const d88::RunResult r = run(dir.path(), c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, d88::consoleText(d88::kDiskBText + cuttingLines(d88::diskBFiles())));
    expectFiles(dir.path() / "out", d88::diskBFiles());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b.d88", "out"}));
  }
}

// After "--", under POSIXLY_CORRECT after the first image, and as "-", an
// argument is an image whatever it looks like.
TEST(Options, ArgumentsThatAreImagesWhateverTheyLookLike) {
  const struct Case {
    std::vector<std::string> args;
    std::string image;  // the file the DISK B is put in
    Environment environment;
  } cases[] = {
      {{"--", "--help"}, "--help", {}},
      {{"./--help"}, "--help", {}},
      {{"--", "-V"}, "-V", {}},
      {{"--", "-Cout"}, "-Cout", {}},
      {{"-"}, "-", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    d88::ScratchDir dir;
    d88::writeFile(dir.path() / c.image, d88::demoDiskB().build());
    const d88::RunResult r = run(dir.path(), c.args, c.environment);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, d88::consoleText(d88::kDiskBText + cuttingLines(d88::diskBFiles())));
    expectFiles(dir.path(), d88::diskBFiles());
  }
#ifndef _WIN32
  // POSIXLY_CORRECT: the options end at the first image, so "-C" and "out"
  // are two more images and no option was given.
  d88::ScratchDir dir;
  dir.put("b.d88", d88::demoDiskB().build());
  const d88::RunResult r = run(dir.path(), {"b.d88", "-C", "out"}, {{"POSIXLY_CORRECT", "1"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, usage());
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.d88"});
#endif
}

// --disk N looks at disk N alone: a disk of the set is reported and cut as
// the first would be; any other, or a number past the last disk, is told
// and nothing is written or made.
TEST(Options, DiskNumberPicksTheDiskToCut) {
  d88::ScratchDir dir;
  const Bytes abc =
      d88::concat({d88::demoDiskA().build(), d88::demoDiskB().build(), d88::demoDiskC().build()});
  const std::string image = dir.put("abc.d88", abc);
  const std::string plainB = dir.put(
      "plain-b.d88", d88::concat({d88::formattedDisk(1, 2).build(), d88::demoDiskB().build()}));
  const std::string junk = dir.put("junk.d88", Bytes(100, 'x'));
  // The -C directory is made only when there is a catalogue to cut: not for
  // DISK A, nor for a file with no disk of the set, whichever way the disk
  // is chosen.
  const struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
    std::vector<d88::ExpectedFile> files;  // in out/
  } cases[] = {
      {{"-C", "out", image}, 0, d88::recognisedText('A'), "", {}},
      {{"-C", "out", "--disk", "1", image}, 0, d88::recognisedText('A'), "", {}},
      {{"-C", "out", "--disk=2", image},
       0,
       d88::recognisedText('B') + cuttingLines(d88::diskBFiles()),
       d88::diskOfImageText(image, 2, 3),
       d88::diskBFiles()},
      {{image, "--disk", "3", "-Cout"},
       0,
       d88::recognisedText('C') + cuttingLines(d88::kDiskCFiles),
       d88::diskOfImageText(image, 3, 3),
       d88::kDiskCFiles},
      {{"-C", "out", "--disk=4", image}, 1, "", d88::noSuchDiskText(image, 4, 3), {}},
      {{"-C", "out", "--disk=1", plainB}, 1, "", d88::notASetDiskText(plainB, 1), {}},
      {{"-C", "out", "--disk=2", plainB},
       0,
       d88::recognisedText('B') + cuttingLines(d88::diskBFiles()),
       d88::diskOfImageText(plainB, 2, 2),
       d88::diskBFiles()},
      // A file that is no D88 image is said to be one, also to --disk.
      {{"-C", "out", junk},
       1,
       "",
       d88::notD88Text(junk, "100 bytes, shorter than a disk header"),
       {}},
      {{"-C", "out", "--disk=1", junk},
       1,
       "",
       d88::notD88Text(junk, "100 bytes, shorter than a disk header"),
       {}},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    SCOPED_TRACE(what);
    const d88::RunResult r = run(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, d88::consoleText(c.out));
    EXPECT_EQ(r.err, d88::consoleText(c.err));
    if (!c.files.empty()) {
      expectFiles(dir.path() / "out", c.files);
      EXPECT_EQ(entryCount(dir.path() / "out"), c.files.size());
      fs::remove_all(dir.path() / "out");
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"abc.d88", "junk.d88", "plain-b.d88"}));
  }
}

TEST(Options, ADirectoryThatCannotBeUsedWritesNothing) {
  d88::ScratchDir dir;
  dir.put("b.d88", d88::demoDiskB().build());
  dir.put("afile", Bytes{'x'});
  const std::string missingParent = (fs::path("no") / "such").string();
  const struct Case {
    std::string directory;
    std::string err;
  } cases[] = {
      {missingParent, d88::directoryCreateErrorText(missingParent, std::strerror(ENOENT))},
      {"afile", d88::directoryEnterErrorText("afile", std::strerror(ENOTDIR))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    const d88::RunResult r = run(dir.path(), {"-C", c.directory, "b.d88"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, d88::consoleText(c.err));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"afile", "b.d88"}));
  }
}

TEST(Options, TheImageInsideTheDirectoryIsNeverAnOutput) {
  d88::ScratchDir dir;
  fs::create_directory(dir.path() / "out");
  const Bytes image = d88::demoDiskB().build();
  const std::string path = (fs::path("out") / "BACKUP").string();
  d88::writeFile((dir.path() / path).string(), image);
  const d88::RunResult run = d88::runTool(dir.path(), {"-C", "out", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            d88::consoleText(d88::imageIsOutputText("BACKUP") + d88::summaryText(22, 0, 0, 1)));
  EXPECT_EQ(d88::firstDifference(image, d88::readFile((dir.path() / path).string())), "");
}

// CRC-32 (IEEE) a bit at a time, apart from the tool's table-driven one.
std::uint32_t bitwiseCrc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

std::string catalogueLine(const d88::ExpectedFile& f, int fromDisk) {
  Bytes bytes = d88::expectedBytes(f);
  const int length = static_cast<int>(bytes.size());
  char text[96];
  if (fromDisk == 0) {
    std::snprintf(text, sizeof text, "    %-6s %5d missing\n", f.name.c_str(), length);
    return text;
  }
  std::fill(bytes.begin() + fromDisk, bytes.end(), 0);
  if (fromDisk == length) {
    std::snprintf(text, sizeof text, "    %-6s %5d complete %08x\n", f.name.c_str(), length,
                  static_cast<unsigned>(bitwiseCrc32(bytes)));
  } else {
    std::snprintf(text, sizeof text, "    %-6s %5d short %d/%d %08x\n", f.name.c_str(), length,
                  fromDisk, length, static_cast<unsigned>(bitwiseCrc32(bytes)));
  }
  return text;
}

std::string fileLine(const std::string& path, std::size_t size, int disks) {
  return path + ": " + std::to_string(size) + " bytes, " + std::to_string(disks) +
         (disks == 1 ? " disk" : " disks");
}

TEST(List, DescribesEachDiskAndTheCatalogueItWouldCut) {
  d88::ScratchDir dir;
  // A damaged DISK B: no track 9 (VIZIVE missing), R 5 of track 10 gone
  // (MA000 short after 4 sectors), then a plain disk of another set.
  d88::Disk damaged = d88::demoDiskB();
  damaged.tracks.erase(9);
  auto& track10 = damaged.tracks[10];
  track10.erase(track10.begin() + 4);
  d88::Disk other = d88::formattedDisk(40);
  other.name = "OTHER\x01";
  other.media = 0x20;
  const Bytes first = damaged.build();
  const Bytes second = other.build();
  const std::string path = dir.put("two.d88", d88::concat({first, second}));
  const d88::RunResult run = d88::runTool(dir.path(), {"--list", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");

  std::string expected = fileLine(path, first.size() + second.size(), 2) + "\n";
  expected += "disk 1: offset 0, size " + std::to_string(first.size()) +
              ", name \"DEMO DISK B\", media 2D, write-protect none, 79 tracks\n";
  expected += "  sectors: 78 tracks x 16 x 256 bytes, 1 other track\n";
  expected += "  label: \"VUDU VIVA    Sys \" DISK B (default)\n";
  for (const d88::ExpectedFile& f : d88::diskBFiles()) {
    const int length = static_cast<int>(d88::expectedBytes(f).size());
    expected += catalogueLine(f, f.name == "VIZIVE" ? 0 : f.name == "MA000" ? 1024 : length);
  }
  expected += "disk 2: offset " + std::to_string(first.size()) + ", size " +
              std::to_string(second.size()) +
              ", name \"OTHER\\x01\", media 2HD, write-protect none, 80 tracks\n";
  expected += "  sectors: 80 tracks x 16 x 256 bytes\n";
  expected += "  label: \"";
  // Neither disk holds a file system: each ends with the readers'
  // refusals (their words are the file systems' tests' to check).
  std::string got;
  int refusals = 0;
  for (std::size_t start = 0; start < run.out.size();) {
    const std::size_t end = std::min(run.out.find('\n', start), run.out.size() - 1) + 1;
    const std::string line = run.out.substr(start, end - start);
    if (line.rfind("  files: none (fat12: ", 0) == 0) {
      EXPECT_NE(line.find(" | hubasic: "), std::string::npos) << line;
      ++refusals;
    } else {
      got += line;
    }
    start = end;
  }
  EXPECT_EQ(refusals, 2);
  // The label of a formatted disk is its pattern bytes: only the
  // printable ones show. Compare up to the label, then the label's shape.
  const std::size_t labelAt = got.rfind("  label: \"");
  ASSERT_NE(labelAt, std::string::npos);
  EXPECT_EQ(got.substr(0, labelAt),
            d88::consoleText(expected.substr(0, expected.rfind("  label: \""))));
  const std::string lastLine = got.substr(labelAt);
  EXPECT_EQ(lastLine.size(), d88::consoleText("  label: \"12345678901234567\" none\n").size());
  EXPECT_EQ(lastLine.substr(lastLine.size() - d88::consoleText("\" none\n").size()),
            d88::consoleText("\" none\n"));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"two.d88"});
}

TEST(List, ADiskCAndAFileOfMoreThan64DisksAndOneThatCannotBeOpened) {
  d88::ScratchDir dir;
  const Bytes c = d88::demoDiskC().build();
  const std::string diskC = dir.put("c.d88", c);
  const Bytes plain = d88::formattedDisk(1, 2).build();
  const std::string many = dir.put("many.d88", d88::concat(std::vector<Bytes>(65, plain)));
  const std::string missing = (dir.path() / "missing.d88").string();
  const d88::RunResult run = d88::runTool(dir.path(), {"-l", diskC, missing, many});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, d88::consoleText(d88::openErrorText(missing, std::strerror(ENOENT))));
  std::string diskCLines = fileLine(diskC, c.size(), 1) + "\n";
  diskCLines += "disk 1: offset 0, size " + std::to_string(c.size()) +
                ", name \"DEMO DISK C\", media 2D, write-protect none, 80 tracks\n"
                "  sectors: 80 tracks x 16 x 256 bytes\n"
                "  label: \"M K  X1      Sys \" DISK C (default)\n";
  for (const d88::ExpectedFile& f : d88::kDiskCFiles) {
    diskCLines += catalogueLine(f, static_cast<int>(d88::expectedBytes(f).size()));
  }
  EXPECT_EQ(run.out.substr(0, d88::consoleText(diskCLines).size()), d88::consoleText(diskCLines));
  const std::string manyLine = fileLine(many, 65 * plain.size(), 64) +
                               " (more disk headers follow; only the first 64 are read)\n";
  EXPECT_NE(run.out.find(d88::consoleText(manyLine)), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(d88::consoleText("disk 64: offset ")), std::string::npos);
  EXPECT_EQ(run.out.find("disk 65:"), std::string::npos);
}

// The first disk of the set is marked as the one the default run acts on,
// the others with the --disk that reaches them. (-l bundled with -C and
// --disk, which the listing ignores: no directory is made.)
TEST(List, TheDiskTheJobActsOnIsTheFirstOfTheSet) {
  d88::ScratchDir dir;
  const std::string path =
      dir.put("bc.d88", d88::concat({d88::demoDiskB().build(), d88::demoDiskC().build()}));
  const d88::RunResult run = d88::runTool(dir.path(), {"-lCout", "--disk=2", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"bc.d88"});
  EXPECT_NE(run.out.find(d88::consoleText("  label: \"VUDU VIVA    Sys \" DISK B (default)\n")),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(d88::consoleText("  label: \"M K  X1      Sys \" DISK C (--disk 2)\n")),
            std::string::npos)
      << run.out;
  // The catalogue of each, B's first.
  EXPECT_LT(run.out.find("VIZIVE"), run.out.find("OPDEMO"));
  EXPECT_NE(run.out.find("OPDEMO"), std::string::npos);
}

}  // namespace

#ifndef _WIN32
namespace {

// Option values are matched in any case by ASCII rules, whatever the
// locale: Turkish folds 'I' to a dotless i.
TEST(Options, ValuesMatchInAnyCaseInEveryLocale) {
  constexpr const char* kTurkish = "tr_TR.ISO-8859-9";
  const char* was = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = was != nullptr ? was : "C";
  const bool installed = std::setlocale(LC_CTYPE, kTurkish) != nullptr;
  std::setlocale(LC_CTYPE, saved.c_str());
  if (!installed) {
    GTEST_SKIP() << kTurkish << " is not installed (localedef -i tr_TR -f ISO-8859-9)";
  }
  d88::ScratchDir dir;
  d88::RunOptions options;
  options.environment = {{"LC_ALL", kTurkish}};
  for (const char* value : {"SHIFT_JIS", "SJIS", "Shift_JIS", "UTF-8", "utf-8", "CP932"}) {
    SCOPED_TRACE(value);
    const d88::RunResult r = d88::runProgram(
        dir.path(), d88::toolPath(), {std::string("--encoding=") + value, "--version"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
#endif
