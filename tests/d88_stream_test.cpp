// The stream under the reader: what it knows of its position after a
// failed read, its sticky I/O error, and the limit that ends a disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "d88_stream.h"
#include "scratch.h"

namespace {

using d88image::D88Stream;
using d88image::readLe16;

using d88::Bytes;

Bytes counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(Stream, TheLimitActsAsTheEndOfTheFile) {
  d88::ScratchDir dir;
  const Bytes bytes = counting(1000);
  D88Stream stream;
  ASSERT_TRUE(stream.open(dir.put("f", bytes).c_str()));
  stream.setLimit(600);
  unsigned char buffer[300];
  ASSERT_TRUE(stream.seekTo(500));
  EXPECT_EQ(stream.readSome(buffer, 300), 100);
  EXPECT_EQ(d88::firstDifference(Bytes(bytes.begin() + 500, bytes.begin() + 600),
                                 Bytes(buffer, buffer + 100)),
            "");
  EXPECT_EQ(stream.readSome(buffer, 300), 0);
  EXPECT_FALSE(stream.ioError());  // an end, not an error
  stream.setLimit(D88Stream::kNoLimit);
  ASSERT_TRUE(stream.seekTo(900));
  EXPECT_EQ(stream.readSome(buffer, 300), 100);
}

// A walk whose window bookkeeping is broken stops at the stream's
// assertion instead of copying from outside its window: the check is on in
// every build but the release ones, the sanitizer build above all.
TEST(Stream, ABrokenWalkStopsAtItsAssertion) {
#ifdef NDEBUG
#ifdef D88CUT_EXPECT_ASSERTIONS
  FAIL() << "the sanitizer build has assertions turned off (NDEBUG)";
#else
  GTEST_SKIP() << "assertions are off in this build";
#endif
#else
  d88::ScratchDir dir;
  const std::string path = dir.put("f", counting(10000));
  EXPECT_DEATH(
      {
        D88Stream stream;
        stream.open(path.c_str());
        D88Stream::Walk walk;  // NOLINT(cppcoreguidelines-pro-type-member-init): startWalk sets it
        stream.startWalk(walk, 0);
        walk.windowLength = D88Stream::kWindowSize + 1;  // more than the window holds
        walk.recordAt = D88Stream::kWindowSize;
        stream.header(walk);
      },
      "");
#endif
}

TEST(Stream, ReadingADirectoryIsAnIoError) {
#ifdef _WIN32
  GTEST_SKIP() << "a directory does not open as a file here";
#else
  d88::ScratchDir dir;
  D88Stream stream;
  ASSERT_TRUE(stream.open(dir.path().string().c_str()));
  unsigned char buffer[16];
  EXPECT_EQ(stream.readSome(buffer, 16), 0);
  ASSERT_TRUE(stream.ioError());
  EXPECT_STREQ(stream.ioErrorReason(), std::strerror(EISDIR));
  stream.clearIoError();
  EXPECT_FALSE(stream.ioError());
#endif
}

// A character device is never read, by any of the stream's reads: /dev/zero
// would answer a positioned read with zeros that look like a disk header.
TEST(Stream, ADeviceIsNeverRead) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/zero here (NUL is refused by the Windows tests)";
#else
  D88Stream stream;
  ASSERT_TRUE(stream.open("/dev/zero"));
  ASSERT_TRUE(stream.ioError());
  stream.clearIoError();
  unsigned char buffer[16] = {1};
  EXPECT_EQ(stream.readAt(0, buffer, 16), 0);
  EXPECT_TRUE(stream.ioError());
  EXPECT_STREQ(stream.ioErrorReason(), std::strerror(ESPIPE));
  stream.clearIoError();
  EXPECT_FALSE(stream.seekTo(0));
  EXPECT_EQ(stream.readSome(buffer, 16), 0);
  EXPECT_EQ(buffer[0], 1);  // nothing was delivered
#endif
}

#ifdef __linux__
// A stream over bytes in memory whose reads fail with EIO once the read
// position reaches `failAt`, until `failing` is cleared; it counts seeks.
struct FailingSource {
  Bytes bytes;
  std::size_t position = 0;
  std::size_t failAt = 0;
  bool failing = true;
  int seeks = 0;
};

ssize_t failingRead(void* cookie, char* out, size_t size) {
  auto* source = static_cast<FailingSource*>(cookie);
  if (source->failing && source->position >= source->failAt) {
    errno = EIO;
    return -1;
  }
  std::size_t end = source->position + size;
  if (source->failing && end > source->failAt) end = source->failAt;  // up to the bad spot
  if (end > source->bytes.size()) end = source->bytes.size();
  const std::size_t count = end > source->position ? end - source->position : 0;
  std::memcpy(out, source->bytes.data() + source->position, count);
  source->position += count;
  return static_cast<ssize_t>(count);
}

// NOLINTNEXTLINE(readability-non-const-parameter): the signature fopencookie asks for
int failingSeek(void* cookie, off64_t* offset, int whence) {
  auto* source = static_cast<FailingSource*>(cookie);
  if (whence == SEEK_CUR && *offset == 0) {  // where it is: the stream asks if it can seek
    *offset = static_cast<off64_t>(source->position);
    return 0;
  }
  if (whence != SEEK_SET) return -1;
  source->position = static_cast<std::size_t>(*offset);
  ++source->seeks;
  return 0;
}

std::FILE* openFailing(FailingSource& source) {
  cookie_io_functions_t functions{};
  functions.read = failingRead;
  functions.seek = failingSeek;
  return fopencookie(&source, "rb", functions);
}

TEST(Stream, AFailedReadLeavesNoStalePosition) {
  FailingSource source;
  source.bytes = counting(20000);
  source.failAt = 10050;  // inside the second buffer's worth
  D88Stream stream;
  ASSERT_TRUE(stream.adopt(openFailing(source)));
  unsigned char buffer[200];
  ASSERT_TRUE(stream.seekTo(10000));
  // 50 bytes come, then the read fails: an error, not an end of file.
  EXPECT_EQ(stream.readSome(buffer, 200), 50);
  ASSERT_TRUE(stream.ioError());
  EXPECT_STREQ(stream.ioErrorReason(), std::strerror(EIO));
  // The first error stays the reason, and nothing more is read from a
  // position nobody knows.
  EXPECT_EQ(stream.readSome(buffer, 200), 0);

  // A seek to where the stream would be had the read counted its bytes must
  // really move the stream, and the bytes read are those of that offset.
  source.failing = false;
  stream.clearIoError();
  const int seeksBefore = source.seeks;
  ASSERT_TRUE(stream.seekTo(10050));
  ASSERT_EQ(stream.readSome(buffer, 200), 200);
  EXPECT_GT(source.seeks, seeksBefore);
  EXPECT_EQ(d88::firstDifference(Bytes(source.bytes.begin() + 10050, source.bytes.begin() + 10250),
                                 Bytes(buffer, buffer + 200)),
            "");
  EXPECT_FALSE(stream.ioError());
}

// The stream's cache: reads anywhere in what it holds cost no system seek
// and give the file's bytes; a read elsewhere seeks once; reads straight on
// need no seek.
TEST(Stream, SeeksWithinTheCacheCostNoSystemSeek) {
  FailingSource source;
  source.bytes = counting(300000);
  source.failing = false;
  D88Stream stream;
  ASSERT_TRUE(stream.adopt(openFailing(source)));
  unsigned char buffer[1000];
  const auto expectAt = [&](std::int64_t at, int length) {
    ASSERT_TRUE(stream.seekTo(at));
    ASSERT_EQ(stream.readSome(buffer, length), length) << at;
    EXPECT_EQ(
        d88::firstDifference(Bytes(source.bytes.begin() + at, source.bytes.begin() + at + length),
                             Bytes(buffer, buffer + length)),
        "")
        << at;
  };
  expectAt(0, 1000);
  const int afterFirst = source.seeks;
  expectAt(5000, 1000);  // back and forth inside the first fill
  expectAt(100, 1000);
  EXPECT_EQ(source.seeks, afterFirst);
  expectAt(200000, 1000);  // far: one seek
  EXPECT_EQ(source.seeks, afterFirst + 1);
  // Straight on from there through 64 KiB and more: no seek.
  for (std::int64_t at = 201000; at < 201000 + 70000; at += 1000) expectAt(at, 1000);
  EXPECT_EQ(source.seeks, afterFirst + 1);
  EXPECT_FALSE(stream.ioError());
}

TEST(Stream, AReadErrorMidWalkIsReportedNotTakenForAShortTrack) {
  // A track of sixteen 4 KiB sectors: the walk's reads fail inside it.
  d88::Disk disk = d88::formattedDisk(1, 16, 5);
  FailingSource source;
  source.bytes = disk.build();
  source.failAt = 688 + 5 * (16 + 4096) + 100;
  D88Stream stream;
  std::FILE* file = openFailing(source);
  ASSERT_NE(file, nullptr);
  // The image is read through a path; the stream is checked here directly.
  ASSERT_TRUE(stream.adopt(file));
  D88Stream::Walk walk;  // NOLINT(cppcoreguidelines-pro-type-member-init): startWalk sets it up
  ASSERT_TRUE(stream.startWalk(walk, 688));
  int records = 0;
  while (const unsigned char* header = stream.header(walk)) {
    ++records;
    D88Stream::skipRecord(walk, static_cast<int>(readLe16(header + 14)));
  }
  EXPECT_EQ(records, 6);
  ASSERT_TRUE(stream.ioError());
  EXPECT_STREQ(stream.ioErrorReason(), std::strerror(EIO));
}
#endif

}  // namespace
