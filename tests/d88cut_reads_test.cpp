// How --list reads an image: the first read takes as much of the file as
// the reader's cache holds (up to 2 MiB: a file of one disk whole), each disk
// past it is read whole once, the file systems' sectors and the catalogue
// come from what those reads hold, and no read asks past the end of the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "fs_samples.h"
#include "scratch.h"
#include "tool_texts.h"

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

// The reads the tool makes of `disks` stored back to back, run with `args`
// before the image's path (--list by default).
std::vector<Read> toolReads(const std::vector<d88::Bytes>& disks,
                            std::vector<std::string> args = {"--list"}) {
  d88::ScratchDir dir;
  const std::string image = dir.put("image.d88", d88::concat(disks));
  const std::filesystem::path log = dir.path() / "reads.log";
  d88::RunOptions options;
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
  std::vector<std::string> all = {"-o", log.string(), "-P",           image, "-e", "trace=pread64",
                                  "-s", "0",          d88::toolPath()};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(image);
  const d88::RunResult run = d88::runProgram(dir.path(), "strace", all, options);
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream text(log);
  const std::string logged((std::istreambuf_iterator<char>(text)),
                           std::istreambuf_iterator<char>());
  SCOPED_TRACE("strace wrote:\n" + logged);
  return readsIn(log);
}

std::string shown(const std::vector<Read>& reads) {
  std::string text;
  for (const Read& r : reads) {
    text += std::to_string(r.asked) + " at " + std::to_string(r.offset) + " -> " +
            std::to_string(r.got) + "\n";
  }
  return text;
}

// DISK B (its catalogue is read for the CRCs), a disk of a file system (its
// directory and files are read) and a disk of neither: a file that the
// first read holds whole is read in that one read.
TEST(ListReads, AFileOfUpTo2MiBIsReadInOneRead) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  const std::vector<d88::Bytes> disks = {d88::demoDiskB().build(), fsb::samples().front().image,
                                         d88::formattedDisk(40).build()};
  const long size = static_cast<long>(d88::concat(disks).size());
  const std::vector<Read> reads = toolReads(disks);
  ASSERT_EQ(reads.size(), 1U) << shown(reads);
  EXPECT_EQ(reads[0].offset, 0);
  EXPECT_EQ(reads[0].asked, size);
  EXPECT_EQ(reads[0].got, size);
}

// A file longer than the 2 MiB the first read would hold: the scan reads
// each header alone, and each disk is read whole once, when it is selected
// (the first as far as the cache holds, its tracks all within that); no
// read asks past the end of the file.
TEST(ListReads, AFileLongerThanTheCacheIsScannedHeaderByHeaderAndEachDiskReadOnce) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  const std::int64_t mib = 1 << 20;
  const d88::Bytes large = d88::paddedDisk(d88::formattedDisk(40), 3 * mib);
  const d88::Bytes b = d88::demoDiskB().build();
  const d88::Bytes files = fsb::samples().front().image;
  const std::int64_t second = 3 * mib;
  const std::int64_t third = second + static_cast<std::int64_t>(b.size());
  const long scanned = d88image::D88Image::kScannedBytes;
  const std::vector<Read> expected = {
      {0, scanned, scanned},  // the scan's headers
      {second, scanned, scanned},
      {third, scanned, scanned},
      {0, 2 * mib, 2 * mib},  // the first disk, as far as the cache holds
      {second, static_cast<long>(b.size()), static_cast<long>(b.size())},  // DISK B
      {third, static_cast<long>(files.size()), static_cast<long>(files.size())}};
  const std::vector<Read> reads = toolReads({large, b, files});
  EXPECT_EQ(shown(reads), shown(expected));
}
// The cut reads a disk it passes over (its track 0's first sector, as the
// scan read it, holds neither label) only in the scan: with two such disks
// before DISK B, the only read after the scan's that falls inside them is
// the one of the file's first bytes, which the verdict on the file looks at.
TEST(CutReads, ADiskPassedOverIsReadOnlyByTheScan) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  const d88::Bytes plain = d88::formattedDisk(40).build();
  const std::int64_t diskB = 2 * static_cast<std::int64_t>(plain.size());
  const std::vector<Read> reads = toolReads({plain, plain, d88::demoDiskB().build()}, {});
  ASSERT_GE(reads.size(), 4U) << shown(reads);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reads[i].offset,
              static_cast<std::int64_t>(i) * static_cast<std::int64_t>(plain.size()));
    EXPECT_EQ(reads[i].asked, d88image::D88Image::kScannedBytes);
  }
  std::vector<Read> before;
  for (std::size_t i = 3; i < reads.size(); ++i) {
    if (reads[i].offset < diskB) before.push_back(reads[i]);
  }
  ASSERT_EQ(before.size(), 1U) << shown(reads);
  EXPECT_EQ(before[0].offset, 0) << shown(reads);
}

// An I/O error at any of those reads is told, with status 1: at the first,
// the file is not opened; at a later one, the read error follows what was
// listed before it. No line shows a size it could not read.
TEST(ListReads, AnErrorAtAnyReadIsTold) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  d88::ScratchDir dir;
  const std::string image =
      dir.put("image.d88", d88::concat({d88::paddedDisk(d88::formattedDisk(40), 3u << 20),
                                        d88::demoDiskB().build(), fsb::samples().front().image}));
  d88::RunOptions options;
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
  for (int read = 1; read <= 5; ++read) {
    SCOPED_TRACE("EIO from read " + std::to_string(read) + " on");
    const d88::RunResult run =
        d88::runProgram(dir.path(), "strace",
                        {"-o", "/dev/null", "-P", image, "-e", "trace=pread64", "-e",
                         "inject=pread64:error=EIO:when=" + std::to_string(read) + "+",
                         d88::toolPath(), "--list", image},
                        options);
    EXPECT_EQ(run.status, 1);
    const std::string told = read == 1 ? d88::openErrorText(image, std::strerror(EIO))
                                       : d88::imageReadErrorText(image, std::strerror(EIO));
    EXPECT_EQ(run.err.rfind(told, 0), 0U) << run.err;
    EXPECT_EQ(run.out.find("-1 bytes"), std::string::npos) << run.out;
  }
}
#endif

}  // namespace
