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
using d88::recognisedText;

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
    EXPECT_EQ(r.err, d88::consoleText(d88::openErrorText(path, std::strerror(error)))) << path;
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
    // Of a file of several disks: the disk cut, from 1, and the disks.
    int disk = 0;
    int disks = 0;
  } cases[] = {
      {"no known label", d88::concat({unlabelled().build(), unlabelled().build()}), "", 2},
      {"DISK A", labelled(kMain, '2').build(), recognisedText('A')},
      {"DISK A without the probe sector",
       [] {
         Disk d = labelled(kMain, '3');
         d.tracks.erase(3);
         return d.build();
       }(),
       recognisedText('A')},
      {"DISK C", labelled(kMain, '3').build(), recognisedText('C')},
      {"DISK B", labelled(kTool).build(), recognisedText('B')},
      {"DISK B as the third disk",
       d88::concat({unlabelled().build(), Disk().build(), labelled(kTool).build()}),
       recognisedText('B'), kFilesMissing, 3, 3},
      {"DISK B before DISK C", d88::concat({labelled(kTool).build(), labelled(kMain, '3').build()}),
       recognisedText('B'), kFilesMissing, 1, 2},
      {"DISK C before DISK B", d88::concat({labelled(kMain, '3').build(), labelled(kTool).build()}),
       recognisedText('C'), kFilesMissing, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = runOn(c.image);
    // A DISK B or C all of whose files are missing is an incomplete cut.
    const bool cut = c.out == recognisedText('B') || c.out == recognisedText('C');
    EXPECT_EQ(run.result.status, cut ? 2 : 0);
    const std::string first = d88::consoleText(c.out);
    EXPECT_EQ(run.result.out.substr(0, first.size()), first);
    std::string err = c.disks > 0 ? d88::diskOfImageText(run.image, c.disk, c.disks) : "";
    if (c.notFound >= 0) {
      err = d88::notFoundText(run.image, c.notFound, d88::toolPath());
    } else if (c.out == recognisedText('B')) {
      for (const d88::ExpectedFile& f : d88::diskBFiles()) {
        err += d88::firstSectorMissingText(f.name);
      }
      err += d88::summaryText(0, 0, 23, 0);
    } else if (c.out == recognisedText('C')) {
      for (const d88::ExpectedFile& f : d88::kDiskCFiles) {
        err += d88::firstSectorMissingText(f.name);
      }
      err += d88::summaryText(0, 0, 2, 0);
    }
    EXPECT_EQ(run.result.err, d88::consoleText(err));
    if (c.out.empty() || c.out == recognisedText('A')) {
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
