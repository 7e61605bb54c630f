// The command as a black box: arguments, open errors and which disk of a
// file it recognises.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

namespace {

using d88::Bytes;
using d88::Disk;

const char kMain[] = "M K  X1      Sys ";
const char kTool[] = "VUDU VIVA    Sys ";
const std::string kOpenError =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76"
    "\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n";
std::string recognised(char letter) {
  return std::string("DISK ") + letter +
         "\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
}

// A small disk that carries a label but only the sectors recognition reads.
Disk labelled(const char* label, std::uint8_t probe = 0) {
  Disk disk = d88::formattedDisk(2, 4);
  d88::setLabel(disk, label);
  d88::findSector(disk, 3, 3)->data[0] = probe;
  return disk;
}

Disk unlabelled() { return d88::formattedDisk(1, 2); }

struct ToolRun {
  d88::RunResult result;
  std::vector<std::string> written;
  std::string image;  // its path
};

// Runs the tool on `image` in an empty directory of its own.
ToolRun runOn(const Bytes& image) {
  d88::ScratchDir dir;
  const std::string path = dir.put("image.d88", image);
  const std::filesystem::path work = dir.path() / "work";
  std::filesystem::create_directory(work);
  ToolRun run;
  run.image = path;
  run.result = d88::runTool(work, {path});
  for (const auto& entry : std::filesystem::directory_iterator(work)) {
    run.written.push_back(entry.path().filename().string());
  }
  return run;
}

TEST(CommandLine, WrongArgumentCountGivesUsage) {
  d88::ScratchDir dir;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"a.d88", "b.d88"}, {"a", "b", "c"}}) {
    const d88::RunResult r = d88::runTool(dir.path(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, d88::consoleText(""));
    EXPECT_EQ(r.err, d88::consoleText("Usage: " + d88::toolPath() + " [d88file]\n"));
  }
  EXPECT_TRUE(dir.entries().empty());
}

// Today's line, then the path and the system's reason.
TEST(CommandLine, UnopenablePathsGiveTheOpenError) {
  d88::ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "adir");
#ifdef _WIN32
  const int directoryError = EACCES;  // a directory does not open as a file there
#else
  const int directoryError = EISDIR;
#endif
  for (const auto& [path, error] :
       {std::pair<std::string, int>{(dir.path() / "missing.d88").string(), ENOENT},
        {(dir.path() / "adir").string(), directoryError},
        {"-", ENOENT}}) {
    const d88::RunResult r = d88::runTool(dir.path(), {path});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_EQ(r.out, "") << path;
    EXPECT_EQ(r.err, d88::consoleText(kOpenError + path + ": " + std::strerror(error) + "\n"))
        << path;
  }
}

TEST(Recognition, ReportsTheFirstDiskItKnows) {
  // What standard error says besides: no disk of the set among so many
  // disks, or that every file of DISK B's or C's catalogue is missing (these
  // small disks hold only the sectors recognition reads).
  constexpr int kFilesMissing = -1;
  const struct Case {
    const char* what;
    Bytes image;
    std::string out;
    int notFound = kFilesMissing;
  } cases[] = {
      {"empty file", {}, "", 0},
      {"no known label", d88::concat({unlabelled().build(), unlabelled().build()}), "", 2},
      {"DISK A", labelled(kMain, '2').build(), recognised('A')},
      {"DISK A without the probe sector",
       [] {
         Disk d = labelled(kMain, '3');
         d.tracks.erase(3);
         return d.build();
       }(),
       recognised('A')},
      {"DISK C", labelled(kMain, '3').build(), recognised('C')},
      {"DISK B", labelled(kTool).build(), recognised('B')},
      {"DISK B as the third disk",
       d88::concat({unlabelled().build(), Disk().build(), labelled(kTool).build()}),
       recognised('B')},
      {"DISK B before DISK C", d88::concat({labelled(kTool).build(), labelled(kMain, '3').build()}),
       recognised('B')},
      {"DISK C before DISK B", d88::concat({labelled(kMain, '3').build(), labelled(kTool).build()}),
       recognised('C')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = runOn(c.image);
    EXPECT_EQ(run.result.status, 0);
    const std::string first = d88::consoleText(c.out);
    EXPECT_EQ(run.result.out.substr(0, first.size()), first);
    std::string err;
    if (c.notFound >= 0) {
      err = d88::notFoundText(run.image, c.notFound);
    } else if (c.out == recognised('B')) {
      for (const d88::ExpectedFile& f : d88::diskBFiles()) {
        err += d88::firstSectorMissingText(f.name);
      }
    } else if (c.out == recognised('C')) {
      for (const d88::ExpectedFile& f : d88::kDiskCFiles) {
        err += d88::firstSectorMissingText(f.name);
      }
    }
    EXPECT_EQ(run.result.err, d88::consoleText(err));
    if (c.out.empty() || c.out == recognised('A')) {
      EXPECT_EQ(run.result.out, d88::consoleText(c.out));
      EXPECT_TRUE(run.written.empty());
    }
  }
}

// A label that differs in one blank is not recognised: each blank in turn
// replaced, and each blank dropped (the rest shifted left).
TEST(Recognition, ALabelDifferingInOneBlankIsNotRecognised) {
  for (const std::string& label : {std::string(kMain), std::string(kTool)}) {
    for (std::size_t i = 0; i < label.size(); ++i) {
      if (label[i] != ' ') continue;
      for (const std::string& variant : {label.substr(0, i) + "_" + label.substr(i + 1),
                                         label.substr(0, i) + label.substr(i + 1) + "s"}) {
        SCOPED_TRACE("'" + variant + "'");
        const ToolRun run = runOn(labelled(variant.c_str(), '3').build());
        EXPECT_EQ(run.result.status, 0);
        EXPECT_EQ(run.result.out, d88::consoleText(""));
        EXPECT_TRUE(run.written.empty());
      }
    }
  }
}

// A first sector shorter than the label is compared on its own bytes, not
// together with what an earlier disk left in the buffer.
TEST(Recognition, AShortFirstSectorIsNotCompletedByAnEarlierDisk) {
  Disk first = unlabelled();
  d88::setLabel(first, "VUDU VIVA    QQs ");
  Disk second = unlabelled();
  d88::setLabel(second, kTool);
  d88::findSector(second, 0, 1)->data.resize(16);  // "VUDU VIVA    Sy" only
  const ToolRun run = runOn(d88::concat({first.build(), second.build()}));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.out, d88::consoleText(""));
}

}  // namespace
