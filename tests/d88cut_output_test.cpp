// Where the command writes: nothing planted in the directory (links, FIFOs,
// directories, the image itself), no neighbour running at the same time and
// no signal can make it write through a name, lose a file or leave a short
// one; permissions and standard output errors are kept as users expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using d88::Bytes;

// The demo DISK B, or the same with every data byte inverted: two images
// whose files differ in every byte.
Bytes diskB(bool inverted) {
  d88::Disk disk = d88::demoDiskB();
  if (inverted) {
    for (auto& [index, sectors] : disk.tracks) {
      for (d88::Sector& s : sectors) {
        if (index == 0 && s.r == 1) continue;  // keep the label
        for (std::uint8_t& b : s.data) b = static_cast<std::uint8_t>(~b);
      }
    }
  }
  return disk.build();
}

Bytes expected(const d88::ExpectedFile& f, bool inverted) {
  Bytes bytes = d88::expectedBytes(f);
  if (inverted) {
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
  }
  return bytes;
}

bool isTemporary(const std::string& name) { return name.find(".d88cut-") != std::string::npos; }

// Every catalogue name of `dir` except `except` holds the complete file of
// one of the two images (of `inverted`'s only when `either` is false), and
// nothing else is there but `allowed` entries.
void expectCut(const fs::path& dir, bool inverted, bool either = false,
               const std::vector<std::string>& except = {},
               const std::vector<std::string>& allowed = {}) {
  std::vector<std::string> names;
  for (const d88::ExpectedFile& f : d88::diskBFiles()) {
    names.push_back(f.name);
    if (std::find(except.begin(), except.end(), f.name) != except.end()) continue;
    const fs::path path = dir / f.name;
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << f.name;
    const Bytes got = d88::readFile(path.string());
    const std::string mine = d88::firstDifference(expected(f, inverted), got);
    if (either && !mine.empty()) {
      EXPECT_EQ(d88::firstDifference(expected(f, !inverted), got), "") << f.name;
    } else {
      EXPECT_EQ(mine, "") << f.name;
    }
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const bool known = std::find(names.begin(), names.end(), name) != names.end() ||
                       std::find(allowed.begin(), allowed.end(), name) != allowed.end();
    EXPECT_TRUE(known) << (isTemporary(name) ? "temporary left behind: " : "unexpected entry: ")
                       << name;
  }
}

// A directory with the image, a victim file beside the work directory and
// the empty work directory the tool runs in.
struct Workspace {
  d88::ScratchDir dir;
  std::string image = dir.put("b.d88", diskB(false));
  std::string victim = dir.put("victim", Bytes{'v', 'i', 'c', 't', 'i', 'm'});
  fs::path work = dir.path() / "work";
  Workspace() { fs::create_directory(work); }
  void expectUntouched() const {
    EXPECT_EQ(d88::readFile(victim), (Bytes{'v', 'i', 'c', 't', 'i', 'm'}));
    EXPECT_EQ(d88::firstDifference(diskB(false), d88::readFile(image)), "");
  }
};

// The directory is left as it was (empty), each file still gets its
// "cutting" line, and the summary counts the one that failed.
TEST(Output, ADirectoryAtAFinalNameIsReportedAndTheRestAreCut) {
  Workspace s;
  fs::create_directory(s.work / "ZEDODA");
  const d88::RunResult run = d88::runTool(s.work, {s.image});
  EXPECT_EQ(run.status, 1);
  std::string out = d88::kDiskBText;
  for (const d88::ExpectedFile& f : d88::diskBFiles()) out += d88::cuttingText(f.name);
  EXPECT_EQ(run.out, d88::consoleText(out));
  EXPECT_EQ(run.err, d88::consoleText(d88::createErrorText("ZEDODA", std::strerror(EISDIR)) +
                                      d88::summaryText(22, 0, 0, 1)));
  EXPECT_TRUE(fs::is_directory(s.work / "ZEDODA"));
  EXPECT_TRUE(fs::is_empty(s.work / "ZEDODA"));
  expectCut(s.work, false, false, {"ZEDODA"});
}

TEST(Output, WhatSitsAtTheOldFixedTemporaryNamesIsLeftAlone) {
  Workspace s;
  fs::create_directory(s.work / "VIZIVE.d88cut-tmp");
  d88::writeFile((s.work / "BACKUP.d88cut-tmp").string(), Bytes{'k', 'e', 'e', 'p'});
  const d88::RunResult run = d88::runTool(s.work, {s.image});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_directory(s.work / "VIZIVE.d88cut-tmp"));
  EXPECT_EQ(d88::readFile((s.work / "BACKUP.d88cut-tmp").string()), (Bytes{'k', 'e', 'e', 'p'}));
  expectCut(s.work, false, false, {}, {"VIZIVE.d88cut-tmp", "BACKUP.d88cut-tmp"});
}

TEST(Output, TheImageIsNeverAnOutput) {
  d88::ScratchDir dir;
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);
  const Bytes image = diskB(false);
  d88::writeFile((work / "BACKUP").string(), image);
  const d88::RunResult run = d88::runTool(work, {"BACKUP"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            d88::consoleText(d88::imageIsOutputText("BACKUP") + d88::summaryText(22, 0, 0, 1)));
  EXPECT_EQ(d88::firstDifference(image, d88::readFile((work / "BACKUP").string())), "");
  expectCut(work, false, false, {"BACKUP"});
}

#ifndef _WIN32
TEST(Output, ConcurrentRunsInOneDirectoryEachLeaveCompleteFiles) {
  d88::ScratchDir dir;
  const std::string images[2] = {dir.put("a.d88", diskB(false)), dir.put("b.d88", diskB(true))};
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);
  constexpr int kRuns = 8;
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<d88::RunResult> results(kRuns);
    std::vector<std::thread> runs;
    runs.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i) {
      runs.emplace_back([&, i] { results[i] = d88::runTool(work, {images[i % 2]}); });
    }
    for (std::thread& t : runs) t.join();
    for (const d88::RunResult& r : results) {
      ASSERT_EQ(r.status, 0) << "round " << round << ": " << r.err;
      ASSERT_EQ(r.err, "") << "round " << round;
    }
    expectCut(work, false, true);
    if (HasFailure()) return;
  }
}

enum class Plant { kLinkToVictim, kDanglingLink, kLinkToImage, kLinkToName, kHardLink, kFifo };

void plant(const Workspace& s, const std::string& at, Plant what, const std::string& name) {
  const std::string path = (s.work / at).string();
  switch (what) {
    case Plant::kLinkToVictim:
      ASSERT_EQ(symlink("../victim", path.c_str()), 0);
      break;
    case Plant::kDanglingLink:
      ASSERT_EQ(symlink("../nowhere", path.c_str()), 0);
      break;
    case Plant::kLinkToImage:
      ASSERT_EQ(symlink("../b.d88", path.c_str()), 0);
      break;
    case Plant::kLinkToName:
      ASSERT_EQ(symlink(name.c_str(), path.c_str()), 0);
      break;
    case Plant::kHardLink:
      ASSERT_EQ(link(s.victim.c_str(), path.c_str()), 0);
      break;
    case Plant::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
  }
}

TEST(Output, LinksAndFifosAreReplacedOrLeftAloneNeverWrittenThrough) {
  const Plant plants[] = {Plant::kLinkToVictim, Plant::kDanglingLink, Plant::kLinkToImage,
                          Plant::kLinkToName,   Plant::kHardLink,     Plant::kFifo};
  for (const std::string name : {"VIZIVE", "BACKUP"}) {
    for (const Plant what : plants) {
      for (const bool atFinalName : {true, false}) {
        SCOPED_TRACE(name + ", plant " + std::to_string(static_cast<int>(what)) +
                     (atFinalName ? " at the final name" : " at the old temporary name"));
        if (atFinalName && what == Plant::kLinkToName) continue;  // a link to itself
        Workspace s;
        const std::string at = atFinalName ? name : name + ".d88cut-tmp";
        plant(s, at, what, name);
        if (HasFatalFailure()) return;
        struct stat before {};
        ASSERT_EQ(lstat((s.work / at).c_str(), &before), 0);
        const d88::RunResult run = d88::runTool(s.work, {s.image});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        s.expectUntouched();
        EXPECT_FALSE(fs::exists(s.dir.path() / "nowhere"));
        if (atFinalName) {
          expectCut(s.work, false);
        } else {
          struct stat after {};
          ASSERT_EQ(lstat((s.work / at).c_str(), &after), 0);
          EXPECT_EQ(after.st_ino, before.st_ino);
          EXPECT_EQ(after.st_mode, before.st_mode);
          expectCut(s.work, false, false, {}, {at});
        }
      }
    }
  }
}

TEST(Output, AHardLinkToTheImageAtAFinalNameIsLeftAlone) {
  Workspace s;
  ASSERT_EQ(link(s.image.c_str(), (s.work / "VIZIVE").c_str()), 0);
  const d88::RunResult run = d88::runTool(s.work, {s.image});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, d88::imageIsOutputText("VIZIVE") + d88::summaryText(22, 0, 0, 1));
  s.expectUntouched();
  expectCut(s.work, false, false, {"VIZIVE"});
}

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(Output, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
  struct Case {
    int umask;
    mode_t existing;  // 0: no file there before
    mode_t expected;
  };
  for (const Case c : {Case{022, 0, 0644}, Case{077, 0, 0600}, Case{027, 0, 0640},
                       Case{022, 0600, 0600}, Case{077, 0664, 0664}, Case{022, 0444, 0444}}) {
    SCOPED_TRACE("umask " + std::to_string(c.umask) + ", existing " + std::to_string(c.existing));
    Workspace s;
    if (c.existing != 0) {
      d88::writeFile((s.work / "MA000").string(), Bytes{'o', 'l', 'd'});
      ASSERT_EQ(chmod((s.work / "MA000").c_str(), c.existing), 0);
    }
    d88::RunOptions options;
    options.umask = c.umask;
    const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {s.image}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(modeOf(s.work / "MA000"), c.expected);
    expectCut(s.work, false);
  }
}

TEST(Output, AFileTheUserMayNotWriteIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
  Workspace s;
  ASSERT_EQ(chmod(s.work.c_str(), 0777), 0);
  const Bytes old = {'o', 'l', 'd'};
  d88::writeFile((s.work / "VIZIVE").string(), old);
  ASSERT_EQ(chmod((s.work / "VIZIVE").c_str(), 0444), 0);
  d88::RunOptions options;
  options.runAsUser = 65534;
  const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {s.image}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            d88::createErrorText("VIZIVE", std::strerror(EACCES)) + d88::summaryText(22, 0, 0, 1));
  EXPECT_EQ(d88::readFile((s.work / "VIZIVE").string()), old);
  expectCut(s.work, false, false, {"VIZIVE"});
}

TEST(Output, AKilledRunLeavesOldOrCompleteFilesAndOneTemporaryAtMost) {
  Workspace s;
  // Old files from the other image, then a run killed by SIGXFSZ (at its
  // default) when BACKUP's 1,792 bytes pass a 1,024-byte limit.
  ASSERT_EQ(d88::runTool(s.work, {s.dir.put("old.d88", diskB(true))}).status, 0);
  for (const bool withOldFiles : {true, false}) {
    SCOPED_TRACE(withOldFiles ? "over old files" : "into an empty directory");
    if (!withOldFiles) {
      for (const auto& entry : fs::directory_iterator(s.work)) fs::remove(entry.path());
    }
    d88::RunOptions options;
    options.fileSizeLimit = 1024;
    options.fileSizeSignal = true;
    const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {s.image}, options);
    EXPECT_EQ(run.status, 128 + SIGXFSZ);
    int temporaries = 0;
    std::vector<std::string> temporaryNames;
    for (const auto& entry : fs::directory_iterator(s.work)) {
      const std::string name = entry.path().filename().string();
      if (isTemporary(name)) {
        ++temporaries;
        temporaryNames.push_back(name);
      }
    }
    EXPECT_LE(temporaries, 1);
    // The files before BACKUP are new, BACKUP and the rest old (or absent).
    std::vector<std::string> notNew;
    bool past = false;
    for (const d88::ExpectedFile& f : d88::diskBFiles()) {
      past = past || f.name == "BACKUP";
      if (!past) continue;
      notNew.push_back(f.name);
      if (withOldFiles) {
        EXPECT_EQ(
            d88::firstDifference(expected(f, true), d88::readFile((s.work / f.name).string())), "")
            << f.name;
      } else {
        EXPECT_FALSE(fs::exists(s.work / f.name)) << f.name;
      }
    }
    expectCut(s.work, false, false, notNew, temporaryNames);
    for (const std::string& t : temporaryNames) fs::remove(s.work / t);
  }
}

TEST(Output, AnInterruptedRunRemovesItsTemporary) {
  // BACKUP cannot be written past a 1,024-byte limit (SIGXFSZ ignored);
  // telling it on standard error, a pipe nobody reads, raises SIGPIPE.
  Workspace s;
  d88::RunOptions options;
  options.fileSizeLimit = 1024;
  options.stderrBrokenPipe = true;
  const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {s.image}, options);
  EXPECT_EQ(run.status, 128 + SIGPIPE);
  std::vector<std::string> rest;
  bool past = false;
  for (const d88::ExpectedFile& f : d88::diskBFiles()) {
    past = past || f.name == "BACKUP";
    if (past) rest.push_back(f.name);
  }
  expectCut(s.work, false, false, rest);
  for (const std::string& name : rest) EXPECT_FALSE(fs::exists(s.work / name)) << name;
}

// A signal that arrives while a file is being written: strace holds the
// tool inside its first write (of VIZIVE's temporary) while the signal is
// sent; the tool must remove the temporary and end by that signal.
TEST(Output, ASignalMidWriteRemovesTheTemporary) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    Workspace s;
    const std::string pidFile = (s.dir.path() / "pid").string();
    d88::RunResult run;
    // The shell's echo is the first write; the tool's first is the second.
    std::thread tool([&] {
      run = d88::runProgram(s.work, "strace",
                            {"-f", "-o", "/dev/null", "-e", "trace=write", "-e",
                             "inject=write:delay_enter=2000000:when=2", "sh", "-c",
                             "echo $$ > " + pidFile + "; exec " + d88::toolPath() + " " + s.image});
    });
    bool writing = false;
    for (int wait = 0; wait < 400 && !writing; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      for (const auto& entry : fs::directory_iterator(s.work)) {
        writing = writing || isTemporary(entry.path().filename().string());
      }
    }
    EXPECT_TRUE(writing);
    const Bytes pid = d88::readFile(pidFile);
    kill(static_cast<pid_t>(std::stol(std::string(pid.begin(), pid.end()))), sig);
    tool.join();
    EXPECT_EQ(run.status, 128 + sig);
    for (const auto& entry : fs::directory_iterator(s.work)) {
      ADD_FAILURE() << "left behind: " << entry.path().filename().string();
    }
  }
}

TEST(Output, AStandardOutputThatCannotBeWrittenIsAnErrorAfterEveryCut) {
  struct Case {
    const char* what;
    bool full;
    int error;
  };
  for (const Case c : {Case{"/dev/full", true, ENOSPC}, Case{"a closed pipe", false, EPIPE}}) {
    SCOPED_TRACE(c.what);
    Workspace s;
    d88::RunOptions options;
    if (c.full) {
      options.stdoutPath = "/dev/full";
    } else {
      options.stdoutBrokenPipe = true;
    }
    const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {s.image}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, d88::stdoutErrorText(std::strerror(c.error)));
    expectCut(s.work, false);
  }
}

TEST(Output, MergedOutputKeepsTheOrderOfItsLines) {
  d88::Disk disk = d88::demoDiskB();
  auto& track9 = disk.tracks[9];
  track9.erase(track9.begin() + 6);  // R 7: VIZIVE ends after R 5-6
  Workspace s;
  const std::string image = s.dir.put("damaged.d88", disk.build());
  d88::RunOptions options;
  options.mergeOutput = true;
  const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {image}, options);
  EXPECT_EQ(run.status, 0);
  const std::string warning = d88::shortRunText("VIZIVE", 512, 1024);
  const std::string start =
      d88::kDiskBText + d88::cuttingText("VIZIVE") + warning + d88::cuttingText("ZEDODA");
  EXPECT_EQ(run.out.substr(0, start.size()), start);
}
#endif

}  // namespace
