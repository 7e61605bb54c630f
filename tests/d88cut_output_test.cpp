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

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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

#ifdef _WIN32
// What Windows keeps of a replaced file is its attributes: a hidden file
// stays hidden; a new file gets none of them.
TEST(Output, AReplacedFileKeepsItsAttributes) {
  Workspace s;
  const fs::path old = s.work / "VIZIVE";
  d88::writeFile(old.string(), Bytes{'o', 'l', 'd'});
  ASSERT_NE(SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  if ((GetFileAttributesW(old.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
    GTEST_SKIP() << "the file system keeps no hidden attribute";
  }
  const d88::RunResult run = d88::runTool(s.work, {s.image});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(GetFileAttributesW(old.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
  EXPECT_EQ(GetFileAttributesW((s.work / "ZEDODA").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
  expectCut(s.work, false);
}
#endif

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

// Runs `job` in a child process as user and group `id` (root only); its
// result, or -1 when the child could not become that user.
int asUser(int id, const std::function<int()>& job) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(id)) != 0 ||
        setuid(static_cast<uid_t>(id)) != 0) {
      _exit(255);
    }
    _exit(job());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

constexpr int kOtherUser = 65534;

// A replaced file keeps its permission bits and nothing more: a set-ID or
// sticky bit never reaches the new file. A file the user may not write is
// refused, but root may write any.
TEST(Output, NewFilesFollowTheUmaskAndReplacedOnesKeepOnlyTheirPermissionBits) {
  struct Case {
    int umask;
    mode_t existing;  // 0: no file there before
    mode_t expected;
  };
  for (const Case c :
       {Case{022, 0, 0644}, Case{077, 0, 0600}, Case{027, 0, 0640}, Case{022, 0600, 0600},
        Case{077, 0664, 0664}, Case{022, 0444, 0444}, Case{022, 04755, 0755},
        Case{022, 02775, 0775}, Case{022, 01777, 0777}, Case{022, 06777, 0777}}) {
    SCOPED_TRACE("umask " + std::to_string(c.umask) + ", existing " + std::to_string(c.existing));
    Workspace s;
    const Bytes old = {'o', 'l', 'd'};
    if (c.existing != 0) {
      d88::writeFile((s.work / "MA000").string(), old);
      ASSERT_EQ(chmod((s.work / "MA000").c_str(), c.existing), 0);
      ASSERT_EQ(modeOf(s.work / "MA000"), c.existing) << "the file system keeps no such mode";
    }
    d88::RunOptions options;
    options.umask = c.umask;
    const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {s.image}, options);
    EXPECT_EQ(modeOf(s.work / "MA000"), c.expected);
    if (c.existing != 0 && (c.existing & 0200) == 0 && geteuid() != 0) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, d88::createErrorText("MA000", std::strerror(EACCES)) +
                             d88::summaryText(22, 0, 0, 1));
      EXPECT_EQ(d88::readFile((s.work / "MA000").string()), old);
      expectCut(s.work, false, false, {"MA000"});
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      expectCut(s.work, false);
    }
  }
}

// The permission bits of the file already there cannot be given to the
// new one (fchmod fails, as on a file system that keeps no modes): the file
// is left as it was, the message says why, and no temporary stays. Its
// group write bit is one the umask takes, so fchmod must give it back.
TEST(Output, PermissionBitsThatCannotBeKeptLeaveTheOldFile) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  Workspace s;
  const Bytes old = {'o', 'l', 'd'};
  d88::writeFile((s.work / "MA000").string(), old);
  ASSERT_EQ(chmod((s.work / "MA000").c_str(), 0664), 0);
  d88::RunOptions options;
  options.umask = 022;
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
  const d88::RunResult run =
      d88::runProgram(s.work, "strace",
                      {"-o", "/dev/null", "-e", "trace=fchmod", "-e", "inject=fchmod:error=EPERM",
                       d88::toolPath(), s.image},
                      options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, d88::consoleText(d88::keepModeErrorText("MA000", std::strerror(EPERM)) +
                                      d88::summaryText(22, 0, 0, 1)));
  EXPECT_EQ(d88::readFile((s.work / "MA000").string()), old);
  expectCut(s.work, false, false, {"MA000"});
}

// Another user plants a set-ID file at a catalogue name in a directory both
// may write; root's run must not turn it into a set-ID file of root's.
TEST(Output, ASetIdFilePlantedByAnotherUserBecomesAPlainFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant the file as another user";
  Workspace s;
  ASSERT_EQ(chmod(s.work.c_str(), 01777), 0);
  const std::string planted = (s.work / "VIZIVE").string();
  ASSERT_EQ(asUser(kOtherUser,
                   [&] {
                     const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                     return fd >= 0 && fchmod(fd, 06777) == 0 && ::close(fd) == 0 ? 0 : 1;
                   }),
            0);
  struct stat before {};
  ASSERT_EQ(stat(planted.c_str(), &before), 0);
  ASSERT_EQ(before.st_uid, static_cast<uid_t>(kOtherUser));
  ASSERT_EQ(before.st_mode & 07777, 06777U);
  const d88::RunResult run = d88::runTool(s.work, {s.image});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat after {};
  ASSERT_EQ(stat(planted.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 0U);
  EXPECT_EQ(after.st_mode & 07777, 0777U);
  expectCut(s.work, false);
}

TEST(Output, AFileTheUserMayNotWriteIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
  Workspace s;
  // The build tree may sit where the other user cannot go (a checkout in a
  // private home directory): run a copy of the tool from the scratch
  // directory.
  const fs::path bin = s.dir.path() / "bin";
  fs::create_directory(bin);
  const fs::path tool = bin / "d88cut";
  fs::copy_file(d88::toolPath(), tool);
  ASSERT_EQ(chmod(s.dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(bin.c_str(), 0755), 0);
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  ASSERT_EQ(chmod(s.image.c_str(), 0644), 0);
  ASSERT_EQ(chmod(s.work.c_str(), 0777), 0);
  if (asUser(kOtherUser, [&] {
        return access(tool.c_str(), X_OK) == 0 && access(s.image.c_str(), R_OK) == 0 &&
                       access(s.work.c_str(), W_OK | X_OK) == 0
                   ? 0
                   : 1;
      }) != 0) {
    GTEST_SKIP() << "user " << kOtherUser << " cannot reach " << s.dir.path()
                 << " (a private temporary directory)";
  }
  const Bytes old = {'o', 'l', 'd'};
  d88::writeFile((s.work / "VIZIVE").string(), old);
  ASSERT_EQ(chmod((s.work / "VIZIVE").c_str(), 0444), 0);
  d88::RunOptions options;
  options.runAsUser = kOtherUser;
  const d88::RunResult run = d88::runProgram(s.work, tool.string(), {s.image}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            d88::createErrorText("VIZIVE", std::strerror(EACCES)) + d88::summaryText(22, 0, 0, 1));
  EXPECT_EQ(d88::readFile((s.work / "VIZIVE").string()), old);
  expectCut(s.work, false, false, {"VIZIVE"});
}

// The file `f` of `dir` is the old one (the inverted image's) when there
// were old files, and absent otherwise: what a run that did not write it
// leaves.
void expectOldOrAbsent(const fs::path& dir, const d88::ExpectedFile& f, bool withOldFiles) {
  if (withOldFiles) {
    EXPECT_EQ(d88::firstDifference(expected(f, true), d88::readFile((dir / f.name).string())), "")
        << f.name;
  } else {
    EXPECT_FALSE(fs::exists(dir / f.name)) << f.name;
  }
}

TEST(Output, AKilledRunLeavesOldOrCompleteFilesAndOneTemporaryAtMost) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  Workspace s;
  // Old files from the other image, then a run killed outright (SIGKILL,
  // which nothing can catch) right after its third write, BACKUP's.
  ASSERT_EQ(d88::runTool(s.work, {s.dir.put("old.d88", diskB(true))}).status, 0);
  for (const bool withOldFiles : {true, false}) {
    SCOPED_TRACE(withOldFiles ? "over old files" : "into an empty directory");
    if (!withOldFiles) {
      for (const auto& entry : fs::directory_iterator(s.work)) fs::remove(entry.path());
    }
    const d88::RunResult run =
        d88::runProgram(s.work, "strace",
                        {"-f", "-o", "/dev/null", "-e", "trace=write", "-e",
                         "inject=write:signal=SIGKILL:when=3", d88::toolPath(), s.image});
    EXPECT_EQ(run.status, 128 + SIGKILL);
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
      expectOldOrAbsent(s.work, f, withOldFiles);
    }
    expectCut(s.work, false, false, notNew, temporaryNames);
    for (const std::string& t : temporaryNames) fs::remove(s.work / t);
  }
}

// A file-size limit (ulimit -f) with SIGXFSZ at its default: each file past
// it is that file's write error, its temporary removed (an old file of its
// name stays), and every other file is still cut.
TEST(Output, AFilePastTheSizeLimitIsAWriteErrorAndTheRestAreCut) {
  Workspace s;
  ASSERT_EQ(d88::runTool(s.work, {s.dir.put("old.d88", diskB(true))}).status, 0);
  for (const bool withOldFiles : {true, false}) {
    SCOPED_TRACE(withOldFiles ? "over old files" : "into an empty directory");
    if (!withOldFiles) {
      for (const auto& entry : fs::directory_iterator(s.work)) fs::remove(entry.path());
    }
    d88::RunOptions options;
    // 2,048 bytes: room for the messages on standard error (a file here,
    // under the same limit), not for the 3,072-byte files.
    options.fileSizeLimit = 2048;
    options.fileSizeSignal = true;
    const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {s.image}, options);
    EXPECT_EQ(run.status, 1);
    std::string told;
    std::vector<std::string> tooLarge;
    for (const d88::ExpectedFile& f : d88::diskBFiles()) {
      if (d88::expectedBytes(f).size() <= 2048) continue;
      tooLarge.push_back(f.name);
      told += d88::writeErrorText(f.name, std::strerror(EFBIG));
      expectOldOrAbsent(s.work, f, withOldFiles);
    }
    EXPECT_EQ(tooLarge.size(), 20U);  // MA000 to MB009
    EXPECT_EQ(run.err, told + d88::summaryText(3, 0, 0, 20));
    expectCut(s.work, false, false, tooLarge);
  }
}

// Whether the tool ends by the signal that strace sends it when the n-th
// call of `call` returns, or runs to its end (n is past its last such call).
d88::RunResult runSignalledAt(const Workspace& s, const std::string& call, int n, int sig) {
  d88::RunOptions options;
  // A sanitizer build's leak check cannot run under ptrace and would fail
  // the run that reaches its end.
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  return d88::runProgram(
      s.work, "strace",
      {"-f", "-o", "/dev/null", "-e", "trace=" + call, "-e",
       "inject=" + call + ":signal=" + std::to_string(sig) + ":when=" + std::to_string(n),
       d88::toolPath(), s.image},
      options);
}

// A signal that arrives while a temporary is being created (the open in the
// kernel) or renamed: whichever it lands in, the tool removes the temporary
// and ends by the signal, and each name holds its old file or the new one.
TEST(Output, ASignalAtAnyOpenOrRenameLeavesNoTemporary) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (const std::string call : {"openat", "rename"}) {
    Workspace s;
    const std::string old = s.dir.put("old.d88", diskB(true));
    int killed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(call + " number " + std::to_string(n));
      ASSERT_LT(n, 200) << "the tool never ran to its end";
      ASSERT_EQ(d88::runTool(s.work, {old}).status, 0);
      const int sig = signals[n % 3];
      const d88::RunResult run = runSignalledAt(s, call, n, sig);
      expectCut(s.work, false, true);
      if (HasFailure()) return;
      if (run.status == 0) break;
      ASSERT_EQ(run.status, 128 + sig) << run.err;
      ++killed;
    }
    // Every one of the 23 temporaries' opens and renames was hit.
    EXPECT_GE(killed, 23) << call;
  }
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

// The demo DISK B with VIZIVE's run ending after two sectors.
Bytes shortVizive() {
  d88::Disk disk = d88::demoDiskB();
  auto& track9 = disk.tracks[9];
  track9.erase(track9.begin() + 6);  // R 7: VIZIVE ends after R 5-6
  return disk.build();
}

// Standard output a full disk, or a pipe closed before the start (SIGPIPE
// at its default): the error is told once, after every file has been cut.
// With the damaged disk, a warning flushes standard output before the
// first cut is written.
TEST(Output, AStandardOutputThatCannotBeWrittenIsAnErrorAfterEveryCut) {
  struct Case {
    const char* what;
    bool full;
    bool damaged;
    int error;
  };
  for (const Case c :
       {Case{"/dev/full", true, false, ENOSPC}, Case{"a closed pipe", false, false, EPIPE},
        Case{"a closed pipe, a warning first", false, true, EPIPE}}) {
    SCOPED_TRACE(c.what);
    Workspace s;
    const std::string image = c.damaged ? s.dir.put("damaged.d88", shortVizive()) : s.image;
    d88::RunOptions options;
    if (c.full) {
      options.stdoutPath = "/dev/full";
    } else {
      options.stdoutBrokenPipe = true;
    }
    const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {image}, options);
    EXPECT_EQ(run.status, 1);
    // The stdout error comes once, after every cut; the summary, last, only
    // when a file was not written complete.
    EXPECT_EQ(run.err, c.damaged ? d88::shortRunText("VIZIVE", 512, 1024) +
                                       d88::stdoutErrorText(std::strerror(c.error)) +
                                       d88::summaryText(22, 1, 0, 0)
                                 : d88::stdoutErrorText(std::strerror(c.error)));
    if (c.damaged) {
      EXPECT_EQ(fs::file_size(s.work / "VIZIVE"), 1024U);
      expectCut(s.work, false, false, {"VIZIVE"});
    } else {
      expectCut(s.work, false);
    }
  }
}

// Standard error a closed pipe: the warning cannot be told, so the run
// fails, but every file is still cut.
TEST(Output, AStandardErrorThatCannotBeWrittenFailsTheRunNotTheCut) {
  Workspace s;
  d88::RunOptions options;
  options.stderrBrokenPipe = true;
  const d88::RunResult run =
      d88::runProgram(s.work, d88::toolPath(), {s.dir.put("damaged.d88", shortVizive())}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, d88::kDiskBText.size()), d88::kDiskBText);
  EXPECT_EQ(fs::file_size(s.work / "VIZIVE"), 1024U);
  expectCut(s.work, false, false, {"VIZIVE"});
}

// --list makes nothing but standard output: once that is a closed pipe it
// stops, and the images after that point (here one that does not exist)
// are not looked at.
TEST(Output, TheListingStopsAtItsFirstFailedWrite) {
  Workspace s;
  std::vector<std::string> args = {"--list"};
  for (int i = 0; i < 40; ++i) args.push_back(s.image);  // far more than a pipe's buffer holds
  args.push_back((s.dir.path() / "missing.d88").string());
  d88::RunOptions options;
  options.stdoutBrokenPipe = true;
  const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), args, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, d88::stdoutErrorText(std::strerror(EPIPE)));
  EXPECT_TRUE(fs::is_empty(s.work));
}

TEST(Output, MergedOutputKeepsTheOrderOfItsLines) {
  Workspace s;
  const std::string image = s.dir.put("damaged.d88", shortVizive());
  d88::RunOptions options;
  options.mergeOutput = true;
  const d88::RunResult run = d88::runProgram(s.work, d88::toolPath(), {image}, options);
  EXPECT_EQ(run.status, 2);  // a short file
  const std::string warning = d88::shortRunText("VIZIVE", 512, 1024);
  const std::string start =
      d88::kDiskBText + d88::cuttingText("VIZIVE") + warning + d88::cuttingText("ZEDODA");
  EXPECT_EQ(run.out.substr(0, start.size()), start);
}
#endif

}  // namespace
