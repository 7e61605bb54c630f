// How --list reads an image: each disk in one read after the scan's look at
// its header, the file systems' sectors and the catalogue from what that
// read holds, and no read that asks past the end of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "fs_samples.h"
#include "scratch.h"

namespace {

#ifndef _WIN32
// The reads of the image that strace wrote to `log`: each one's offset, the
// bytes asked for and the bytes it delivered.
struct Read {
  std::int64_t offset;
  long asked;
  long got;
};

std::vector<Read> readsIn(const std::filesystem::path& log) {
  // Each line reads: pread64(FD, "..."..., ASKED, OFFSET)   = GOT
  std::ifstream in(log);
  std::vector<Read> reads;
  for (std::string line; std::getline(in, line);) {
    const std::size_t close = line.rfind(')');
    const std::size_t equals = line.rfind("= ");
    if (line.rfind("pread64(", 0) != 0 || close == std::string::npos || equals < close) continue;
    const std::size_t second = line.rfind(", ", close);
    const std::size_t first = line.rfind(", ", second - 1);
    reads.push_back({std::stoll(line.substr(second + 2, close - second - 2)),
                     std::stol(line.substr(first + 2, second - first - 2)),
                     std::stol(line.substr(equals + 2))});
  }
  return reads;
}

TEST(ListReads, EachDiskIsReadOnceAndNothingPastTheEnd) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  // DISK B (its catalogue is read for the CRCs), a disk of a file system
  // (its directory and files are read) and a disk of neither.
  const d88::Bytes b = d88::demoDiskB().build();
  const d88::Bytes files = fsb::samples().front().image;
  const d88::Bytes other = d88::formattedDisk(40).build();
  d88::ScratchDir dir;
  const std::string image = dir.put("three.d88", d88::concat({b, files, other}));
  const std::filesystem::path log = dir.path() / "reads.log";
  d88::RunOptions options;
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
  const d88::RunResult run =
      d88::runProgram(dir.path(), "strace",
                      {"-o", log.string(), "-P", image, "-e", "trace=pread64", "-s", "0",
                       d88::toolPath(), "--list", image},
                      options);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::int64_t> starts = {0, static_cast<std::int64_t>(b.size()),
                                            static_cast<std::int64_t>(b.size() + files.size())};
  const std::int64_t end = static_cast<std::int64_t>(b.size() + files.size() + other.size());
  const std::vector<Read> reads = readsIn(log);
  // The scan's three headers, then each disk whole, in file order.
  std::ifstream text(log);
  const std::string logged((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  ASSERT_EQ(reads.size(), 6U) << "strace wrote:\n" << logged;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("disk " + std::to_string(i + 1));
    EXPECT_EQ(reads[i].offset, starts[i]);
    EXPECT_EQ(reads[i].asked, 688);
    const Read& whole = reads[3 + i];
    const std::int64_t diskEnd = i + 1 < starts.size() ? starts[i + 1] : end;
    EXPECT_EQ(whole.offset, starts[i]);
    EXPECT_EQ(whole.asked, diskEnd - starts[i]);
    EXPECT_EQ(whole.got, whole.asked);
  }
}
#endif

}  // namespace
