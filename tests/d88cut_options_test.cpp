// The command line around the one-argument run: options and their errors,
// --, -C, the --list format, and the encoding of the texts on a terminal.
// The one-argument run itself keeps its exact bytes (first table).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

namespace fs = std::filesystem;

namespace {

using d88::Bytes;

std::string usage() { return d88::consoleText("Usage: " + d88::toolPath() + " [d88file]\n"); }

std::string cuttingLines(const std::vector<d88::ExpectedFile>& files) {
  std::string lines;
  for (const d88::ExpectedFile& f : files) lines += d88::cuttingText(f.name);
  return lines;
}

// Every file of the list is in `dir`, complete.
void expectFiles(const fs::path& dir, const std::vector<d88::ExpectedFile>& files) {
  for (const d88::ExpectedFile& f : files) {
    ASSERT_TRUE(fs::exists(dir / f.name)) << f.name;
    EXPECT_EQ(d88::firstDifference(d88::expectedBytes(f), d88::readFile(dir / f.name)), "")
        << f.name;
  }
}

// The one-argument run as it always was: standard output, standard error,
// status and files, byte for byte.
TEST(Contract, AOneArgumentRunIsAsItWas) {
  d88::Disk diskA = d88::demoDiskA();
  const struct Case {
    const char* what;
    Bytes image;
    std::string out;
    std::vector<d88::ExpectedFile> files;
  } cases[] = {
      {"DISK B", d88::demoDiskB().build(), d88::kDiskBText + cuttingLines(d88::diskBFiles()),
       d88::diskBFiles()},
      {"DISK C", d88::demoDiskC().build(),
       "DISK C\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n" +
           cuttingLines(d88::kDiskCFiles),
       d88::kDiskCFiles},
      {"DISK A",
       diskA.build(),
       "DISK A\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d88::ScratchDir dir;
    const std::string image = dir.put("image.d88", c.image);
    const fs::path work = dir.path() / "work";
    fs::create_directory(work);
    const d88::RunResult run = d88::runTool(work, {image});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, d88::consoleText(c.out));
    EXPECT_EQ(run.err, "");
    expectFiles(work, c.files);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(work), {})),
              c.files.size());
  }
  d88::ScratchDir dir;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"a.d88", "b.d88"}}) {
    const d88::RunResult run = d88::runTool(dir.path(), args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, usage());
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
      {{"--help", "image.d88"}, true},
      {{"-x", "--help"}, true},
      {{"-V"}, false},
      {{"--version"}, false},
      {{"--version", "a", "b"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const d88::RunResult run = d88::runTool(dir.path(), c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.help) {
      EXPECT_EQ(run.out.rfind(d88::consoleText("Usage: " + d88::toolPath() + " [OPTION]"), 0), 0u)
          << run.out;
      for (const char* option : {"--directory=DIR", "-C", "--list", "--help", "--version", "--"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
      }
    } else {
      EXPECT_EQ(run.out, d88::consoleText(version));
    }
  }
  EXPECT_TRUE(dir.entries().empty());
}

TEST(Options, UnknownOptionsAndWrongCountsGiveTheUsageLine) {
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-x", image},
           {"--lst", image},
           {"-C"},
           {"--directory"},
           {"-C", "out"},
           {"--directory=", image},
           {"-C", "out", image, image},
           {"--list"},
           {"--", image, image},
       }) {
    SCOPED_TRACE(args.front() + " ... (" + std::to_string(args.size()) + " arguments)");
    const d88::RunResult run = d88::runTool(dir.path(), args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, usage());
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.d88"});
}

TEST(Options, DoubleDashEndsTheOptions) {
  // A DISK B named like an option is still reached: after --, or as ./NAME.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--", "--help"}, {"./--help"}, {"--", "-V"}}) {
    SCOPED_TRACE(args.back());
    d88::ScratchDir dir;
    d88::writeFile((dir.path() / args.back()).string(), d88::demoDiskB().build());
    const fs::path work = dir.path() / "work";
    fs::create_directory(work);
    const d88::RunResult run = d88::runTool(dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, d88::consoleText(d88::kDiskBText + cuttingLines(d88::diskBFiles())));
    expectFiles(dir.path(), d88::diskBFiles());
  }
}

TEST(Options, DirectoryTakesTheFilesAndTheImageStaysWhereItWasGiven) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // run in the scratch directory
    bool exists;                    // the directory is there before
  };
  for (const Case& c : {Case{"-C, new", {"-C", "out", "b.d88"}, false},
                        Case{"--directory=, new", {"--directory=out", "b.d88"}, false},
                        Case{"--directory, existing", {"--directory", "out", "b.d88"}, true}}) {
    SCOPED_TRACE(c.what);
    d88::ScratchDir dir;
    dir.put("b.d88", d88::demoDiskB().build());
    if (c.exists) fs::create_directory(dir.path() / "out");
    const d88::RunResult run = d88::runTool(dir.path(), c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, d88::consoleText(d88::kDiskBText + cuttingLines(d88::diskBFiles())));
    expectFiles(dir.path() / "out", d88::diskBFiles());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b.d88", "out"}));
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
    const d88::RunResult run = d88::runTool(dir.path(), {"-C", c.directory, "b.d88"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, d88::consoleText(c.err));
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
  EXPECT_EQ(run.err, d88::consoleText(d88::imageIsOutputText("BACKUP")));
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
  expected += "  label: \"VUDU VIVA    Sys \" DISK B\n";
  for (const d88::ExpectedFile& f : d88::diskBFiles()) {
    const int length = static_cast<int>(d88::expectedBytes(f).size());
    expected += catalogueLine(f, f.name == "VIZIVE" ? 0 : f.name == "MA000" ? 1024 : length);
  }
  expected += "disk 2: offset " + std::to_string(first.size()) + ", size " +
              std::to_string(second.size()) +
              ", name \"OTHER\\x01\", media 2HD, write-protect none, 80 tracks\n";
  expected += "  sectors: 80 tracks x 16 x 256 bytes\n";
  expected += "  label: \"";
  // The label of a formatted disk is its pattern bytes: only the
  // printable ones show. Compare up to the label, then the label's shape.
  const std::string got = run.out;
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
                "  label: \"M K  X1      Sys \" DISK C\n";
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

TEST(List, TheDiskTheJobActsOnIsTheFirstOfTheSet) {
  d88::ScratchDir dir;
  const std::string path =
      dir.put("bc.d88", d88::concat({d88::demoDiskB().build(), d88::demoDiskC().build()}));
  const d88::RunResult run = d88::runTool(dir.path(), {"--list", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("DISK C (not cut: an earlier disk is the one d88cut acts on)"),
            std::string::npos);
  EXPECT_EQ(run.out.find("OPDEMO"), std::string::npos);
  EXPECT_NE(run.out.find("VIZIVE"), std::string::npos);
}

#ifndef _WIN32
// What a run of the tool on a new terminal under the given locale shows.
std::string runOnTerminal(const fs::path& workDir, const std::vector<std::string>& args,
                          const char* locale) {
  d88::RunOptions options;
  options.terminal = true;
  options.environment = {{"LC_ALL", locale}};
  return d88::runProgram(workDir, d88::toolPath(), args, options).out;
}

TEST(Encoding, AUtf8TerminalGetsUtf8AndAPipeShiftJis) {
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  const std::string missing = "missing.d88";
  const std::string utf8Recognised =
      "DISK "
      "B\xe3\x82\x92\xe8\xaa\x8d\xe8\xad\x98\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f.\n";
  const std::string utf8OpenError =
      "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe3\x82\xaa\xe3\x83\xbc\xe3\x83"
      "\x97\xe3\x83\xb3\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93.\n";
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);
  EXPECT_EQ(runOnTerminal(work, {image}, "C.UTF-8"),
            utf8Recognised + cuttingLines(d88::diskBFiles()));
  EXPECT_EQ(runOnTerminal(work, {missing}, "C.UTF-8"),
            utf8OpenError + missing + ": " + std::strerror(ENOENT) + "\n");
  // Another codeset on the terminal, and a pipe whatever the locale: the
  // Shift_JIS bytes.
  EXPECT_EQ(runOnTerminal(work, {image}, "C"), d88::kDiskBText + cuttingLines(d88::diskBFiles()));
  d88::RunOptions options;
  options.environment = {{"LC_ALL", "C.UTF-8"}};
  const d88::RunResult piped = d88::runProgram(work, d88::toolPath(), {image}, options);
  EXPECT_EQ(piped.out, d88::kDiskBText + cuttingLines(d88::diskBFiles()));
}
#endif

#ifdef _WIN32
// Any file name on Windows, whatever the system's code page.
TEST(WideNames, ImagesAndDirectoriesOfAnyNameWork) {
  for (const std::string& name : {std::string(u8"\u30b2\u30fc\u30e0 \u30c7\u30a3\u30b9\u30afB.d88"),
                                  std::string(u8"\u00e9t\u00e9.d88")}) {
    d88::ScratchDir dir;
    d88::writeFile(dir.path() / fs::u8path(name), d88::demoDiskB().build());
    const std::string out = u8"\u51fa\u529b \u00e9";
    const d88::RunResult run = d88::runTool(dir.path(), {"-C", out, name});
    EXPECT_EQ(run.status, 0) << run.err;
    expectFiles(dir.path() / fs::u8path(out), d88::diskBFiles());
  }
}
#endif

}  // namespace
