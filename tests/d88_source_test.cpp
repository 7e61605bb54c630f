// The byte source under the reader: the limit that ends a disk, the sticky
// I/O error, what its cache and its kept headers save, and the files it
// never reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "d88_source.h"
#include "d88_track_index.h"
#include "scratch.h"

namespace {

using d88::Bytes;
using d88image::ByteSource;

Bytes counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

std::string differenceAt(const Bytes& bytes, std::int64_t at, const unsigned char* got, int n) {
  return d88::firstDifference(Bytes(bytes.begin() + at, bytes.begin() + at + n),
                              Bytes(got, got + n));
}

// Bytes in memory whose reads fail with EIO from `failAt` on while `failing`
// is set; it counts the reads that reach it.
struct FailingFile {
  Bytes bytes;
  std::size_t failAt = 0;
  bool failing = true;
  int reads = 0;

  static int read(void* context, std::int64_t offset, unsigned char* out, int length, int* error) {
    auto* file = static_cast<FailingFile*>(context);
    ++file->reads;
    auto at = static_cast<std::size_t>(offset);
    std::size_t end = at + static_cast<std::size_t>(length);
    if (file->failing && end > file->failAt) end = file->failAt;  // up to the bad spot
    if (end > file->bytes.size()) end = file->bytes.size();
    const std::size_t count = end > at ? end - at : 0;
    if (count > 0) std::memcpy(out, file->bytes.data() + at, count);
    if (file->failing && at + static_cast<std::size_t>(length) > file->failAt &&
        at + count < file->bytes.size()) {
      *error = EIO;
    }
    return static_cast<int>(count);
  }
};

TEST(Source, TheLimitActsAsTheEndOfTheFile) {
  d88::ScratchDir dir;
  const Bytes bytes = counting(1000);
  ByteSource source;
  int error = 0;
  ASSERT_TRUE(source.open(dir.put("f", bytes).c_str(), false, &error));
  source.setLimit(600);
  unsigned char buffer[300];
  EXPECT_EQ(source.read(500, buffer, 300), 100);
  EXPECT_EQ(differenceAt(bytes, 500, buffer, 100), "");
  EXPECT_EQ(source.read(600, buffer, 300), 0);
  EXPECT_EQ(source.recordHeader(590), nullptr);  // cut by the limit
  EXPECT_EQ(source.readDirect(590, buffer, 300), 10);
  EXPECT_FALSE(source.ioError());  // an end, not an error
  source.setLimit(ByteSource::kNoLimit);
  EXPECT_EQ(source.read(900, buffer, 300), 100);
  std::int64_t size = 0;
  ASSERT_TRUE(source.size(&size));
  EXPECT_EQ(size, 1000);
}

TEST(Source, ReadingADirectoryIsAnIoError) {
#ifdef _WIN32
  GTEST_SKIP() << "a directory does not open as a file here";
#else
  d88::ScratchDir dir;
  ByteSource source;
  int error = 0;
  ASSERT_TRUE(source.open(dir.path().string().c_str(), false, &error));
  unsigned char buffer[16];
  EXPECT_EQ(source.read(0, buffer, 16), 0);
  ASSERT_TRUE(source.ioError());
  EXPECT_STREQ(source.ioErrorReason(), std::strerror(EISDIR));
  source.clearIoError();
  EXPECT_FALSE(source.ioError());
#endif
}

// A character device is never read, by any of the source's reads: /dev/zero
// would answer a positioned read with zeros that look like a disk header.
TEST(Source, ADeviceIsNeverRead) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/zero here (NUL is refused by the Windows tests)";
#else
  ByteSource source;
  int error = 0;
  ASSERT_TRUE(source.open("/dev/zero", false, &error));
  ASSERT_TRUE(source.ioError());
  source.clearIoError();
  unsigned char buffer[16] = {1};
  EXPECT_EQ(source.readDirect(0, buffer, 16), 0);
  EXPECT_TRUE(source.ioError());
  EXPECT_STREQ(source.ioErrorReason(), std::strerror(ESPIPE));
  source.clearIoError();
  EXPECT_EQ(source.read(0, buffer, 16), 0);
  EXPECT_EQ(source.readBytes(0, buffer, 16, ByteSource::kFirstFill), 0);
  EXPECT_EQ(source.recordHeader(0), nullptr);
  std::int64_t size = 0;
  EXPECT_FALSE(source.size(&size));
  EXPECT_EQ(buffer[0], 1);  // nothing was delivered
  EXPECT_TRUE(source.ioError());
#endif
}

TEST(Source, AFailedReadDeliversTheBytesBeforeItAndStaysAnError) {
  FailingFile file;
  file.bytes = counting(20000);
  file.failAt = 10050;
  ByteSource source;
  source.adopt(&FailingFile::read, &file);
  unsigned char buffer[200];
  // 50 bytes come, then the read fails: an error, not an end of file.
  EXPECT_EQ(source.read(10000, buffer, 200), 50);
  EXPECT_EQ(differenceAt(file.bytes, 10000, buffer, 50), "");
  ASSERT_TRUE(source.ioError());
  EXPECT_STREQ(source.ioErrorReason(), std::strerror(EIO));
  // Once the file reads again, the bytes at an offset are that offset's.
  file.failing = false;
  source.clearIoError();
  ASSERT_EQ(source.read(10050, buffer, 200), 200);
  EXPECT_EQ(differenceAt(file.bytes, 10050, buffer, 200), "");
  EXPECT_FALSE(source.ioError());
}

// The cache: reads anywhere in what it holds reach no file; a read elsewhere
// reads once; reads straight on read larger pieces, up to kStraightFill in
// the object's own cache.
TEST(Source, ReadsWithinTheCacheReachNoFile) {
  FailingFile file;
  file.bytes = counting(300000);
  file.failing = false;
  ByteSource source;
  source.adopt(&FailingFile::read, &file);
  unsigned char buffer[1000];
  const auto expectAt = [&](std::int64_t at, int length) {
    ASSERT_EQ(source.read(at, buffer, length), length) << at;
    EXPECT_EQ(differenceAt(file.bytes, at, buffer, length), "") << at;
  };
  expectAt(0, 1000);
  const int afterFirst = file.reads;
  expectAt(5000, 1000);  // back and forth inside the first fill
  expectAt(100, 1000);
  EXPECT_EQ(file.reads, afterFirst);
  expectAt(200000, 1000);  // far: one read
  EXPECT_EQ(file.reads, afterFirst + 1);
  // Straight on from there through 70,000 bytes: the first fill's
  // kFirstFill bytes, then fills of kStraightFill.
  static_assert(ByteSource::kFirstFill == 8192 && ByteSource::kStraightFill == 16384, "the fills");
  for (std::int64_t at = 201000; at < 201000 + 70000; at += 1000) expectAt(at, 1000);
  EXPECT_EQ(file.reads, afterFirst + 5);
  EXPECT_FALSE(source.ioError());
}

TEST(Source, AReadErrorMidWalkIsReportedNotTakenForAShortTrack) {
  // A track of sixteen 4 KiB sectors: the walk's reads fail inside it.
  d88::Disk disk = d88::formattedDisk(1, 16, 5);
  FailingFile file;
  file.bytes = disk.build();
  file.failAt = 688 + 5 * (16 + 4096) + 100;
  ByteSource source;
  source.adopt(&FailingFile::read, &file);
  d88image::TrackIndex walk;
  EXPECT_FALSE(walk.build(source, 688, d88image::D88Image::kMaxRecords));
  EXPECT_EQ(walk.size(), 6U);
  EXPECT_FALSE(walk.complete());
  ASSERT_TRUE(source.ioError());
  EXPECT_STREQ(source.ioErrorReason(), std::strerror(EIO));
}

// The kept walks: four slots keep the last four tracks walked; with a slot
// for every track, each track's walk is made once whatever the order, and
// a walk too long for its own slot is kept among the four (whole, and found
// again); tracks of one start share its walk. A clear forgets them all. A
// hit reads nothing.
TEST(TrackWalks, EveryTrackKeepsItsWalkWhereEachHasASlot) {
  d88::Disk disk = d88::formattedDisk(4, 16, 1);  // tracks 0..7
  disk.tracks[8].clear();
  for (int r = 0; r < 300; ++r) {
    d88::Sector s;
    s.r = static_cast<std::uint8_t>(r);
    s.data = Bytes(4, 0);
    disk.tracks[8].push_back(s);  // a track of 300 records
  }
  FailingFile file;
  file.bytes = disk.build();
  file.failing = false;
  const auto start = [&file](int track) {
    return static_cast<std::int64_t>(d88image::readLe32(&file.bytes[0x20 + 4 * track]));
  };
  for (const bool every : {false, true}) {
    SCOPED_TRACE(every ? "a slot for every track" : "four slots");
    ByteSource source;
    source.adopt(&FailingFile::read, &file);
    d88image::TrackIndexCache walks;
    ASSERT_TRUE(walks.keepEveryTrack(every) || !every);
    bool hit = true;
    for (int t = 0; t < 8; ++t) {
      const d88image::TrackIndex* walk = walks.find(source, start(t), 65535, t, false, &hit);
      EXPECT_FALSE(hit) << t;
      EXPECT_EQ(walk->size(), 16U) << t;
    }
    const int reads = file.reads;
    for (const int t : {7, 6, 5, 4, 0, 1, 2, 3}) {  // the last four walked, then the others
      walks.find(source, start(t), 65535, t, false, &hit);
      EXPECT_EQ(hit, every || t >= 4) << t;
    }
    const d88image::TrackIndex* longWalk = walks.find(source, start(8), 65535, 8, false, &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(longWalk->size(), 300U);
    EXPECT_TRUE(longWalk->complete());
    EXPECT_EQ(walks.find(source, start(8), 65535, 8, false, &hit)->size(), 300U);
    EXPECT_TRUE(hit);
    if (every) {
      EXPECT_EQ(file.reads, reads);  // every hit from the walks kept
      walks.find(source, start(0), 65535, 0, false, &hit);
      EXPECT_TRUE(hit);  // the long walk took none of the tracks' slots
      // Another track whose entry gives track 2's start shares its walk,
      // where tracks may share starts.
      EXPECT_EQ(walks.find(source, start(2), 65535, 100, true, &hit)->size(), 16U);
      EXPECT_TRUE(hit);
    }
    walks.clear();
    walks.find(source, start(1), 65535, 1, false, &hit);
    EXPECT_FALSE(hit);
    EXPECT_FALSE(walks.keepEveryTrack(false));  // the slots freed
  }
}

// readBytes: a kept header and the cache are read from no file; what it
// fills the cache with serves the next header read; an error cuts what it
// delivers and stays until cleared, as for every other read.
TEST(Source, ReadBytesReadsWhatIsHeldOnceAndItsErrorsStay) {
  FailingFile file;
  file.bytes = counting(300000);
  file.failAt = 200100;
  ByteSource source;
  source.adopt(&FailingFile::read, &file);
  const int kept = ByteSource::kKeptSize;
  source.keep(100000, file.bytes.data() + 100000, kept);
  std::vector<unsigned char> buffer(ByteSource::kCacheSize + 1);
  const auto expectAt = [&](std::int64_t at, int length, int reads) {
    SCOPED_TRACE(at);
    const int before = file.reads;
    ASSERT_EQ(source.readBytes(at, buffer.data(), length, ByteSource::kFirstFill), length);
    EXPECT_EQ(differenceAt(file.bytes, at, buffer.data(), length), "");
    EXPECT_EQ(file.reads - before, reads);
  };
  expectAt(100000, kept, 0);  // the kept header
  expectAt(100000 + 8, kept - 8, 0);
  expectAt(100000, kept + 1, 1);  // more than it: from the file
  expectAt(0, 4096, 1);
  expectAt(1000, 2000, 0);  // within the fill
  unsigned char header[688];
  ASSERT_EQ(source.readHeader(0, header, 688, ByteSource::kFirstFill), 688);
  EXPECT_EQ(file.reads, 2);                    // the header was in that fill
  expectAt(1, ByteSource::kCacheSize + 1, 1);  // larger than the cache: no fill
  EXPECT_FALSE(source.ioError());
  // The read that meets the bad spot delivers the bytes before it.
  EXPECT_EQ(source.readBytes(200000, buffer.data(), 200, ByteSource::kFirstFill), 100);
  EXPECT_EQ(differenceAt(file.bytes, 200000, buffer.data(), 100), "");
  ASSERT_TRUE(source.ioError());
  file.failing = false;
  expectAt(0, 100, 1);
  EXPECT_TRUE(source.ioError());  // sticky
  EXPECT_STREQ(source.ioErrorReason(), std::strerror(EIO));
  source.clearIoError();
  source.close();
  EXPECT_EQ(source.readBytes(100000, buffer.data(), 16, ByteSource::kFirstFill),
            0);  // nothing kept past close
  // A read kept shorter (a header at the end of the file) answers only
  // within its bytes.
  source.adopt(&FailingFile::read, &file);
  source.keep(100000, file.bytes.data() + 100000, 688);
  expectAt(100000, 688, 0);
  expectAt(100000, 689, 1);
}

// The scan's reads: an error met after the bytes required (a disk header)
// only ends what they deliver; one inside them is an I/O error, as it is for
// any read that does not say what it requires. A read of the file's first
// bytes into the cache meets its error again when reads go on to it.
TEST(Source, AnErrorPastTheBytesRequiredOnlyEndsTheRead) {
  struct Case {
    const char* what;
    std::size_t failAt;
    int required;  // -1: all
    bool ahead;    // through the cache, reading ahead, as a listing's first read does
    int delivered;
    bool error;
  };
  const Case cases[] = {
      {"past the header", 700, 688, false, 700, false},
      {"inside the header", 600, 688, false, 600, true},
      {"all required", 700, -1, false, 700, true},
      {"past the header, reading ahead", 5000, 688, true, 736, false},
      {"inside the header, reading ahead", 600, 688, true, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingFile file;
    file.bytes = counting(20000);
    file.failAt = c.failAt;
    ByteSource source;
    source.adopt(&FailingFile::read, &file);
    unsigned char buffer[736];
    const int got = c.ahead ? source.readHeader(0, buffer, 736, 16384, c.required)
                            : source.readCachedOrDirect(0, buffer, 736, c.required);
    EXPECT_EQ(got, c.delivered);
    EXPECT_EQ(differenceAt(file.bytes, 0, buffer, got), "");
    EXPECT_EQ(source.ioError(), c.error);
    if (c.ahead && !c.error) {
      // The bytes the read held come without a read; reading on meets the error.
      const int reads = file.reads;
      ASSERT_EQ(source.read(1000, buffer, 100), 100);
      EXPECT_EQ(file.reads, reads);
      EXPECT_EQ(source.read(static_cast<std::int64_t>(c.failAt), buffer, 100), 0);
      EXPECT_TRUE(source.ioError());
    }
  }
}

// A moved source reads on from the same file, its cache with it: the
// object's own, or the heap's that a roomy open takes for a file longer than
// that; a move-assigned one too, over a source that had a file of its own.
TEST(Source, AMovedSourceReadsOn) {
  for (const bool roomy : {false, true}) {
    SCOPED_TRACE(roomy ? "roomy" : "own cache");
    d88::ScratchDir dir;
    const Bytes bytes = counting(ByteSource::kCacheSize + 5000);
    ByteSource first;
    int error = 0;
    ASSERT_TRUE(first.open(dir.put("f", bytes).c_str(), roomy, &error));
    unsigned char buffer[100];
    ASSERT_EQ(first.read(0, buffer, 100), 100);
    ByteSource second(std::move(first));
    EXPECT_FALSE(first.isOpen());  // NOLINT(bugprone-use-after-move): moved-from is closed
    EXPECT_EQ(first.read(0, buffer, 100), 0);  // NOLINT(bugprone-use-after-move)
    ASSERT_EQ(second.read(4900, buffer, 100), 100);
    EXPECT_EQ(differenceAt(bytes, 4900, buffer, 100), "");
    ByteSource third;
    ASSERT_TRUE(third.open(dir.put("g", counting(10)).c_str(), roomy, &error));
    third = std::move(second);
    const std::int64_t far = ByteSource::kCacheSize + 4900;
    ASSERT_EQ(third.read(far, buffer, 100), 100);
    EXPECT_EQ(differenceAt(bytes, far, buffer, 100), "");
    ASSERT_EQ(third.read(10, buffer, 100), 100);
    EXPECT_EQ(differenceAt(bytes, 10, buffer, 100), "");
  }
}

}  // namespace
