// The command when the image cannot be read (a pipe, a failing drive) and
// when it lies past 2 GiB: a read error is told and never passes for a
// damaged disk; positions are 64-bit on every system.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#endif

namespace fs = std::filesystem;

namespace {

using d88::Bytes;

// Every file of the demo DISK B that the directory holds must be the
// complete, exact file; returns how many there are.
int expectOnlyCompleteFiles(const fs::path& dir) {
  int complete = 0;
  for (const d88::ExpectedFile& f : d88::diskBFiles()) {
    const fs::path path = dir / f.name;
    if (!fs::exists(path)) continue;
    EXPECT_EQ(d88::firstDifference(d88::expectedBytes(f), d88::readFile(path.string())), "")
        << f.name;
    ++complete;
  }
  return complete;
}

#ifndef _WIN32
// An image that is a FIFO (with or without a writer) or a character device
// is refused at once with the read error, never waited on, and no -C
// directory is made for it; --list goes on to the next image. Should the
// tool wait in the open after all, the test opens the FIFO for writing
// after a while, so that it fails, not hangs.
TEST(ImageReadError, AFifoOrADeviceIsRefusedAtOnceNeverWaitedOn) {
  struct Case {
    const char* what;
    bool device;  // /dev/null, not a FIFO
    bool writer;  // the test holds the FIFO's writing end, a disk header in it
    bool list;
    bool directory;  // cut with -C out
  };
  for (const Case c : {Case{"a FIFO without a writer", false, false, false, false},
                       Case{"a FIFO with a writer", false, true, false, false},
                       Case{"a FIFO without a writer, listed", false, false, true, false},
                       Case{"a FIFO without a writer, with -C", false, false, false, true},
                       Case{"a character device", true, false, false, false},
                       Case{"a character device, with -C", true, false, false, true}}) {
    SCOPED_TRACE(c.what);
    d88::ScratchDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directory(work);
    const std::string image = dir.put("b.d88", d88::demoDiskB().build());
    std::string target = "/dev/null";
    int writer = -1;
    if (!c.device) {
      target = (dir.path() / "pipe.d88").string();
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    }
    if (c.writer) {
      writer = ::open(target.c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(writer, 0);
      const Bytes bytes = d88::readFile(image);
      ASSERT_EQ(::write(writer, bytes.data(), 4096), 4096);
    }
    std::vector<std::string> args = {target};
    if (c.list) args = {"--list", target, image};
    if (c.directory) args = {"-C", "out", target};
    d88::RunResult run;
    std::atomic<bool> ended{false};
    std::thread tool([&] {
      run = d88::runTool(work, args);
      ended = true;
    });
    for (int wait = 0; wait < 1000 && !ended; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      ADD_FAILURE() << "still waiting after 10 s";
      const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    tool.join();
    if (writer >= 0) ::close(writer);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, d88::imageReadErrorText(target, std::strerror(ESPIPE)));
    if (c.list) {
      EXPECT_EQ(run.out.rfind(image + ": ", 0), 0U) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_empty(work));
  }
}

// Runs the tool under strace with every read of the image (all positioned) from the n-th on
// failing with EIO.
d88::RunResult runWithFailingReads(const fs::path& work, const std::string& image, int n) {
  d88::RunOptions options;
  // A sanitizer build's leak check cannot run under ptrace and would fail
  // the run that reaches its end.
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  return d88::runProgram(
      work, "strace",
      {"-o", "/dev/null", "-P", image, "-e", "trace=pread64", "-e",
       "inject=pread64:error=EIO:when=" + std::to_string(n) + "+", d88::toolPath(), image},
      options);
}

TEST(ImageReadError, AFailingDriveIsToldAndNoFileIsPaddedOrReplaced) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  const std::string told = d88::imageReadErrorText(image, std::strerror(EIO));
  // From the scan's second read to the cut's last, every one: n past the
  // last read is a run that ends well. (A file whose very first read fails
  // cannot be read at all: the open error, as for a directory.)
  int failed = 0;
  for (int n = 2;; ++n) {
    SCOPED_TRACE("reads fail from the " + std::to_string(n) + "th on");
    ASSERT_LT(n, 200) << "the cut never ran to its end";
    const fs::path work = dir.path() / ("work" + std::to_string(n));
    fs::create_directory(work);
    // An old file of a catalogue name stays unless a complete new one comes.
    const Bytes old = {'o', 'l', 'd'};
    d88::writeFile((work / "MB009").string(), old);
    const d88::RunResult run = runWithFailingReads(work, image, n);
    if (run.status == 0) {
      EXPECT_EQ(run.err.find(told), std::string::npos) << run.err;
      EXPECT_EQ(d88::firstDifference(d88::expectedBytes(d88::diskBFiles().back()),
                                     d88::readFile((work / "MB009").string())),
                "");
      // The catalogue's reads come after the scan's, the label's and the
      // first files': several were failed before.
      EXPECT_GE(failed, 4);
      break;
    }
    ++failed;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
    // The zero-padding warning is for a damaged disk, never for this.
    const std::string warning = d88::shortRunText("", 0, 0);
    EXPECT_EQ(run.err.find(warning.substr(warning.find(" / 0") + 4)), std::string::npos) << run.err;
    const Bytes mb009 = d88::readFile((work / "MB009").string());
    if (mb009 != old) {
      EXPECT_EQ(d88::firstDifference(d88::expectedBytes(d88::diskBFiles().back()), mb009), "");
    }
    fs::remove(work / "MB009");
    expectOnlyCompleteFiles(work);
    for (const auto& entry : fs::directory_iterator(work)) {
      EXPECT_EQ(entry.path().filename().string().find(".d88cut-"), std::string::npos);
    }
  }
}

// The file the system cannot tell the facts of once it is open (its length,
// which file it is: the fstat after the open fails) is not opened: the
// reason, status 1, never a size of -1.
TEST(ImageReadError, AFileWhoseFactsCannotBeToldIsNotOpened) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  const d88::RunResult run =
      d88::runProgram(dir.path(), "strace",
                      {"-o", "/dev/null", "-P", image, "-e", "trace=fstat,newfstatat", "-e",
                       "inject=fstat,newfstatat:error=EIO", d88::toolPath(), "--list", image});
  EXPECT_EQ(run.status, 1);
  // (A sanitizer build adds its own words after it: its leak check cannot
  // run under strace.)
  EXPECT_EQ(run.err.rfind(d88::openErrorText(image, std::strerror(EIO)), 0), 0U) << run.err;
  EXPECT_EQ(run.out.find("-1 bytes"), std::string::npos) << run.out;
}
#endif

#ifdef _WIN32
// The null device, a character device as a console is, is refused at once
// with the read error, never read as an empty file.
TEST(ImageReadError, TheNullDeviceIsRefusedAtOnce) {
  d88::ScratchDir dir;
  const d88::RunResult run = d88::runTool(dir.path(), {"NUL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, d88::consoleText(d88::imageReadErrorText("NUL", std::strerror(ESPIPE))));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}
#endif

// A file of two disks whose second starts just below 2^31 and whose DISK B
// tracks lie past it: cut the same as anywhere else, on every system. The
// gap is a hole in a sparse file.
TEST(LargeImage, ADiskPastTwoGibibytesIsCutInFull) {
  d88::ScratchDir dir;
  const std::int64_t secondDisk = (std::int64_t{1} << 31) - 4096;
  d88::Disk first;
  first.sizeField = secondDisk;
  const std::string path = (dir.path() / "large.d88").string();
  d88::writeFile(path, first.build());
  std::error_code error;
  fs::resize_file(path, static_cast<std::uintmax_t>(secondDisk), error);
  if (error) GTEST_SKIP() << "cannot make a 2 GiB file here: " << error.message();
  {
    const Bytes diskB = d88::demoDiskB().build();
    std::FILE* out = std::fopen(path.c_str(), "ab");
    ASSERT_NE(out, nullptr);
    const bool written = std::fwrite(diskB.data(), 1, diskB.size(), out) == diskB.size();
    ASSERT_TRUE(std::fclose(out) == 0 && written);
  }
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);
  const d88::RunResult run = d88::runTool(work, {path});
  fs::remove(path);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, d88::consoleText(d88::diskOfImageText(path, 2, 2)));
  EXPECT_EQ(expectOnlyCompleteFiles(work), 23);
}

#ifndef _WIN32
// A disk whose every table entry points at one track of 65,535 records of no
// data: walking it is cheap, holding its records is not.
Bytes manyRecords() {
  constexpr std::size_t kRecords = 65535;
  Bytes bytes(0x2B0 + 16 * kRecords, 0);
  const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put32(0x1C, static_cast<std::uint32_t>(bytes.size()));
  for (std::size_t track = 0; track < 164; ++track) put32(0x20 + 4 * track, 0x2B0);
  for (std::size_t k = 0; k < kRecords; ++k) {
    const std::size_t at = 0x2B0 + 16 * k;
    bytes[at + 3] = 1;
    bytes[at + 4] = bytes[at + 5] = 0xFF;
  }
  return bytes;
}

// Memory that runs out is a message and status 1, never an exception that
// ends the tool (status 134): run under the smallest address-space limit
// (ulimit -v) the tool starts in at all, where a track of 65,535 records
// cannot be held.
TEST(OutOfMemory, IsStatusOneAndAMessage) {
  d88::ScratchDir dir;
  const std::string image = dir.put("many.d88", manyRecords());
  const auto underLimit = [&](long kib, const std::vector<std::string>& args) {
    std::string command = "ulimit -v " + std::to_string(kib) + " && exec '" + d88::toolPath() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    return d88::runProgram(dir.path(), "sh", {"-c", command});
  };
  // The smallest limit, to 256 KiB, that --version runs under.
  long low = 1024;
  long high = 1024L * 1024;
  if (underLimit(high, {"--version"}).status != 0) {
    GTEST_SKIP() << "the tool does not start under a 1 GiB limit (a sanitizer build)";
  }
  while (high - low > 256) {
    const long middle = (low + high) / 2;
    (underLimit(middle, {"--version"}).status == 0 ? high : low) = middle;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{image}, std::vector<std::string>{"--list", image}}) {
    SCOPED_TRACE(args.front());
    const d88::RunResult r = underLimit(high, args);
    EXPECT_EQ(r.status, 1) << r.err;
    // Told as memory that ran out, or as a read of the image that failed.
    EXPECT_TRUE(r.err == d88::kOutOfMemoryText || r.err.find(image + ": ") != std::string::npos)
        << r.err;
  }
}
#endif

}  // namespace
