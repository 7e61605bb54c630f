// The reader's container level: the scan for disks, selection, the
// header fields and the file's raw bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "scratch.h"

namespace {

using d88image::D88Image;
using d88image::readLe16;
using d88image::readLe32;

using d88::Bytes;
using d88::Disk;

Bytes smallDisk(const std::string& name, std::uint8_t media = 0) {
  Disk disk = d88::formattedDisk(1, 2);
  disk.name = name;
  disk.media = media;
  return disk.build();
}

// `built` with its tracks moved to begin at `firstTrackAt` (0x2A0 to
// 0x2B0): the header cut short there, each of the first `tracks` entries
// the shorter header still holds pointing that much lower, and the size
// field the file's new length.
Bytes tracksMovedTo(const Bytes& built, int firstTrackAt, int tracks) {
  const int shift = 0x2B0 - firstTrackAt;
  Bytes file(built.begin(), built.begin() + firstTrackAt);
  file.insert(file.end(), built.begin() + 0x2B0, built.end());
  for (int t = 0; t < tracks && 0x20 + 4 * t + 4 <= firstTrackAt; ++t) {
    const std::size_t at = 0x20 + 4 * static_cast<std::size_t>(t);
    const std::uint32_t moved = static_cast<std::uint32_t>(readLe32(&file[at]) - shift);
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(moved >> (8 * i));
  }
  const std::uint32_t size = static_cast<std::uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) file[0x1C + i] = static_cast<std::uint8_t>(size >> (8 * i));
  return file;
}

TEST(ReadLe, AssemblesLittleEndianWhateverTheHost) {
  const unsigned char bytes[] = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80,
                                 0xFF, 0xFF, 0xFF, 0x7F, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(readLe16(bytes), 0x1234u);
  EXPECT_EQ(readLe16(bytes + 2), 0xFFFFu);
  EXPECT_EQ(readLe32(bytes), static_cast<std::int32_t>(0xFFFF1234u - 0x100000000LL));
  EXPECT_EQ(readLe32(bytes + 4), INT32_MIN);
  EXPECT_EQ(readLe32(bytes + 8), INT32_MAX);
  EXPECT_EQ(readLe32(bytes + 12), 0x12345678);
}

TEST(Open, FailsOnAMissingFileAndADirectory) {
  d88::ScratchDir dir;
  D88Image image;
  EXPECT_FALSE(image.open((dir.path() / "missing.d88").string().c_str()));
  EXPECT_EQ(image.diskCount(), 0);
  EXPECT_FALSE(image.selectDisk(0));
  EXPECT_FALSE(image.open(dir.path().string().c_str()));
  EXPECT_FALSE(image.selectDisk(0));
}

// The scan: how many disks a file holds, by its bytes.
TEST(Open, ScanCountsDiskHeaders) {
  const Bytes one = smallDisk("ONE");
  Bytes zeroSize = one;
  zeroSize[0x1C] = zeroSize[0x1D] = zeroSize[0x1E] = zeroSize[0x1F] = 0;
  Bytes negativeSize = one;
  negativeSize[0x1F] = 0x80;
  Bytes belowHeader = one;  // 687: one byte short of the header it is part of
  belowHeader[0x1C] = 0xAF;
  belowHeader[0x1D] = 0x02;
  belowHeader[0x1E] = belowHeader[0x1F] = 0;
  Bytes atHeader = belowHeader;  // 688: a disk of a header only
  atHeader[0x1C] = 0xB0;
  Bytes nearLimit = one;  // size 2^31 - 1: the next disk would start past the file
  nearLimit[0x1C] = nearLimit[0x1D] = nearLimit[0x1E] = 0xFF;
  nearLimit[0x1F] = 0x7F;
  std::vector<Bytes> many(65, one);
  Bytes minusOne = one;  // minus the first disk's size: back to offset 0
  {
    const std::uint32_t back = 0u - static_cast<std::uint32_t>(one.size());
    for (int i = 0; i < 4; ++i) minusOne[0x1C + i] = static_cast<std::uint8_t>(back >> (8 * i));
  }

  struct Case {
    const char* what;
    Bytes file;
    int disks;
  };
  const Case cases[] = {
      {"empty file", {}, 0},
      {"one byte short of a header", Bytes(687, 0), 0},
      {"exactly a header of zeros", Bytes(688, 0), 1},
      {"one disk, size equal to the file", one, 1},
      {"size 0 is the last disk", d88::concat({zeroSize, one}), 1},
      {"padding after a disk: zeros say size 0", d88::concat({one, Bytes(5000, 0)}), 2},
      {"size 687 is the last disk", d88::concat({belowHeader, one}), 1},
      {"size 688 places the next disk right after its header",
       d88::concat({Bytes(atHeader.begin(), atHeader.begin() + 688), one}), 2},
      {"65 disks", d88::concat(many), 64},
      {"a header's worth after the last disk", d88::concat({one, Bytes(688, 0x55)}), 2},
      {"687 bytes after the last disk", d88::concat({one, Bytes(687, 0x55)}), 1},
      {"negative size ends the scan", d88::concat({negativeSize, one}), 1},
      {"a size back to the start ends the scan", d88::concat({one, minusOne, one}), 2},
      {"size near 2^31", d88::concat({nearLimit, one}), 1},
      {"sizes summing past 2^31", d88::concat({one, nearLimit, one}), 2},
      {"body cut short still counts", Bytes(one.begin(), one.begin() + 700), 1},
  };
  d88::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D88Image image;
    ASSERT_TRUE(image.open(dir.put("scan.d88", c.file).c_str()));
    EXPECT_EQ(image.diskCount(), c.disks);
    EXPECT_EQ(image.currentDisk(), -1);
    for (int i = 0; i < image.diskCount(); ++i) EXPECT_TRUE(image.selectDisk(i)) << i;
  }
}

// A size field that places no next disk ends the scan at that disk, which
// is counted once and can be selected: a header of zeros, a disk followed
// by padding, a size pointing back into the file.
TEST(Open, ASizeBelowTheHeaderIsTheLastDisk) {
  Disk disk = d88::formattedDisk(1, 1);
  disk.name = "SAME";
  disk.sizeField = 0;
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(
      image.open(dir.put("zero.d88", d88::concat({disk.build(), smallDisk("NEXT")})).c_str()));
  ASSERT_EQ(image.diskCount(), 1);
  EXPECT_FALSE(image.moreDisks());
  ASSERT_TRUE(image.selectDisk(0));
  EXPECT_STREQ(image.diskName(), "SAME");
  EXPECT_EQ(image.diskSizeField(), 0);
  EXPECT_FALSE(image.hasTrack(0));  // no track lies within a size of 0
}

TEST(Open, WithoutAPathForgetsThatMoreDisksFollowed) {
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(
      image.open(dir.put("many.d88", d88::concat(std::vector<Bytes>(65, smallDisk("M")))).c_str()));
  ASSERT_TRUE(image.moreDisks());
  ASSERT_TRUE(image.open(nullptr));
  EXPECT_FALSE(image.moreDisks());
  EXPECT_EQ(image.diskCount(), 0);
}

// The track table ends at the lowest entry from 0x2A0 to 0x2AF, at (entry -
// 0x20) / 4 entries: the entries after it are the first record's bytes. A
// table whose tracks all lie past the header keeps its 164 entries.
TEST(SelectDisk, TheTrackTableEndsWhereTracksBegin) {
  struct Case {
    const char* what;
    int firstTrackAt;  // where the tracks are put, 688 as the builder does
    int entries;
  };
  const Case cases[] = {
      {"tracks after the header", 0x2B0, 164},
      {"track 0 right after 160 entries", 0x2A0, 160},
      {"track 0 inside the 161st entry", 0x2A2, 160},
      {"track 0 after 161 entries", 0x2A4, 161},
      {"track 0 after 163 entries", 0x2AC, 163},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = tracksMovedTo(d88::formattedDisk(2, 4).build(), c.firstTrackAt, 4);
    // The first record's bytes, read as entries, would be tracks of their own.
    d88::ScratchDir dir;
    D88Image image;
    ASSERT_TRUE(image.open(dir.put("table.d88", file).c_str()));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.trackTableEntries(), c.entries);
    int present = 0;
    for (int t = 0; t < D88Image::kTrackCount; ++t) present += image.hasTrack(t) ? 1 : 0;
    EXPECT_EQ(present, 4);
    for (int t = c.entries; t < D88Image::kTrackCount; ++t) {
      EXPECT_EQ(image.trackOffset(t), 0) << t;
    }
    unsigned char buffer[256];
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(image.readSector(3, 1, 1, 4, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[2], 4);
  }
  // An entry that points inside the header (below 0x2A0) ends nothing: a
  // bad entry, its track absent, the tracks after it read as ever.
  for (const std::uint32_t entry : {0x20U, 0x100U, 0x29FU, 1U}) {
    SCOPED_TRACE(entry);
    Disk bad = d88::formattedDisk(2, 4);
    bad.trackOffsetFields[1] = entry;
    d88::ScratchDir dir;
    D88Image image;
    ASSERT_TRUE(image.open(dir.put("bad.d88", bad.build()).c_str()));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.trackTableEntries(), 164);
    EXPECT_FALSE(image.hasTrack(1));
    EXPECT_EQ(image.trackOffset(1), 0);
    EXPECT_TRUE(image.badTrackEntry(1));
    std::int32_t stored = 0;
    ASSERT_EQ(image.trackTableEntry(1, &stored), D88Image::Status::kFound);
    EXPECT_EQ(stored, static_cast<std::int32_t>(entry));  // as stored, still
    EXPECT_FALSE(image.badTrackEntry(0));
    EXPECT_FALSE(image.badTrackEntry(2));
    unsigned char buffer[256];
    EXPECT_EQ(image.readSector(1, 0, 1, 1, 1, buffer, 256), 0);
    EXPECT_EQ(image.readSector(3, 1, 1, 4, 1, buffer, 256), 256);
  }
}

// The counts of the track table are those the calls for each track tell:
// usable tracks, bad entries, and offsets past the disk's size (negative
// ones too); entries past a table's end count for nothing. None without a
// selection.
TEST(SelectDisk, TrackCountsAreWhatEachTrackTells) {
  struct Case {
    const char* what;
    std::map<int, std::uint32_t> entries;
    D88Image::TrackCounts expected;
    int firstTrackAt = 0x2B0;  // where the tracks begin
  };
  const Case cases[] = {
      {"every track usable", {}, {8, 0, 0}},
      {"absent, bad, past the size, negative",
       {{1, 0}, {2, 0x100}, {3, 0x29F}, {4, 0x7FFFFFFF}, {5, 0x80000000u}, {163, 0xFFFFFFF0u}},
       {3, 2, 3}},
      {"bad and past the size after the tracks", {{100, 1}, {101, 0x7FFFFFF0}}, {8, 1, 1}},
      // 0x2A0 ends the table at 160 entries: the 4 after it are track 0's
      // first record (C 0, H 0, R 1, N 1 reads as an offset past the size)
      // and count for nothing.
      {"a table of 160", {}, {8, 0, 0}, 0x2A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk = d88::formattedDisk(4, 2);
    for (const auto& [track, entry] : c.entries) disk.trackOffsetFields[track] = entry;
    const Bytes bytes = tracksMovedTo(disk.build(), c.firstTrackAt, 8);
    d88::ScratchDir dir;
    D88Image image;
    ASSERT_TRUE(image.open(dir.put("counts.d88", bytes).c_str()));
    const D88Image::TrackCounts none = image.trackCounts();
    EXPECT_EQ(none.usable + none.bad + none.pastSize, 0);
    ASSERT_TRUE(image.selectDisk(0));
    const D88Image::TrackCounts counts = image.trackCounts();
    EXPECT_EQ(counts.usable, c.expected.usable);
    EXPECT_EQ(counts.bad, c.expected.bad);
    EXPECT_EQ(counts.pastSize, c.expected.pastSize);
    int usable = 0;
    int bad = 0;
    int past = 0;
    for (int t = 0; t < D88Image::kTrackCount; ++t) {
      usable += image.hasTrack(t) ? 1 : 0;
      bad += image.badTrackEntry(t) ? 1 : 0;
      const int offset = image.trackOffset(t);
      past += offset != 0 && (offset < 0 || offset > image.diskSizeField()) ? 1 : 0;
    }
    EXPECT_EQ(counts.usable, usable);
    EXPECT_EQ(counts.bad, bad);
    EXPECT_EQ(counts.pastSize, past);
  }
}

TEST(SelectDisk, LoadsNameAndMediaOfEachDisk) {
  d88::ScratchDir dir;
  const Bytes file = d88::concat(
      {smallDisk("FIRST", 0x10), smallDisk("SIXTEEN CHARS!!!", 0x20), smallDisk("", 0xFF)});
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("three.d88", file).c_str()));
  ASSERT_EQ(image.diskCount(), 3);
  EXPECT_STREQ(image.diskName(), "");
  EXPECT_EQ(image.mediaType(), -1);

  const struct {
    int index;
    const char* name;
    int media;
  } expected[] = {{1, "SIXTEEN CHARS!!!", 0x20}, {0, "FIRST", 0x10}, {2, "", 0xFF}};
  for (const auto& e : expected) {
    ASSERT_TRUE(image.selectDisk(e.index));
    EXPECT_STREQ(image.diskName(), e.name);
    EXPECT_EQ(std::strlen(image.diskName()), std::strlen(e.name));
    EXPECT_EQ(image.mediaType(), e.media);
    EXPECT_EQ(image.currentDisk(), e.index);
  }
}

TEST(SelectDisk, NameStopsAtTheFirstNul) {
  Bytes file = smallDisk("ABCDEFGHIJKLMNOP");
  file[3] = 0;  // "ABC", then bytes that must not show through
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("name.d88", file).c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  EXPECT_STREQ(image.diskName(), "ABC");
  for (int i = 3; i <= 16; ++i) EXPECT_EQ(image.diskName()[i], '\0') << i;
}

TEST(SelectDisk, AnIndexOutOfRangeResetsTheSelection) {
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("one.d88", smallDisk("ONE", 7)).c_str()));
  unsigned char buffer[256];
  for (int bad : {-1, 1, INT_MIN, INT_MAX}) {
    ASSERT_TRUE(image.selectDisk(0));
    ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_FALSE(image.selectDisk(bad)) << bad;
    EXPECT_STREQ(image.diskName(), "");
    EXPECT_EQ(image.mediaType(), -1);
    EXPECT_EQ(image.currentDisk(), -1);
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
  }
}

TEST(SelectDisk, WithoutAStreamChangesNothing) {
  d88::ScratchDir dir;
  D88Image image;
  EXPECT_FALSE(image.selectDisk(0));
  ASSERT_TRUE(image.open(dir.put("one.d88", smallDisk("ONE", 7)).c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  ASSERT_TRUE(image.open(nullptr));
  EXPECT_EQ(image.diskCount(), 0);
  EXPECT_FALSE(image.selectDisk(0));
  EXPECT_EQ(image.currentDisk(), -1);
  EXPECT_EQ(image.mediaType(), -1);
  unsigned char buffer[256];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
}

TEST(SelectDisk, FailsWhenTheFileShrankSinceTheScan) {
  d88::ScratchDir dir;
  // Disks larger than any stream buffer, so the second header is read anew.
  const Bytes first = d88::formattedDisk(40).build();
  const std::string path = dir.put("two.d88", d88::concat({first, first}));
  D88Image image;
  ASSERT_TRUE(image.open(path.c_str()));
  ASSERT_EQ(image.diskCount(), 2);
  ASSERT_TRUE(image.selectDisk(0));
  std::filesystem::resize_file(path, first.size() + 100);
  EXPECT_FALSE(image.selectDisk(1));
  EXPECT_STREQ(image.diskName(), "");
  EXPECT_EQ(image.currentDisk(), -1);
  unsigned char buffer[256];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
}

TEST(Open, AnotherFileLeavesNothingOfTheFirst) {
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(
      image.open(dir.put("a.d88", d88::concat({smallDisk("A0"), smallDisk("A1")})).c_str()));
  ASSERT_TRUE(image.selectDisk(1));
  ASSERT_TRUE(image.open(dir.put("b.d88", smallDisk("B0", 3)).c_str()));
  EXPECT_EQ(image.diskCount(), 1);
  EXPECT_EQ(image.currentDisk(), -1);
  EXPECT_STREQ(image.diskName(), "");
  EXPECT_EQ(image.mediaType(), -1);
  unsigned char buffer[256];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
  ASSERT_TRUE(image.selectDisk(0));
  EXPECT_STREQ(image.diskName(), "B0");
  // A failed open leaves no stream behind.
  EXPECT_FALSE(image.open((dir.path() / "missing").string().c_str()));
  EXPECT_FALSE(image.selectDisk(0));
}

// The file's bytes at an offset, whatever disk is selected; within the
// file only, nothing without one.
TEST(ReadBytes, GivesTheFilesBytesWithinTheFile) {
  d88::ScratchDir dir;
  const Bytes a0 = d88::formattedDisk(1).build();
  const Bytes file = d88::concat({a0, smallDisk("A1"), Bytes(10, 0xE5)});
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("a.d88", file).c_str()));
  ASSERT_TRUE(image.selectDisk(0));  // its limit is not the call's
  const auto size = static_cast<std::int64_t>(file.size());
  struct Case {
    const char* what;
    std::int64_t offset;
    int length;
    int delivered;
  };
  const Case cases[] = {
      {"the first bytes", 0, 4096, 4096},
      {"across the two disks", static_cast<std::int64_t>(a0.size()) - 100, 300, 300},
      {"the second disk's header", static_cast<std::int64_t>(a0.size()), 688, 688},
      {"the last bytes", size - 10, 10, 10},
      {"across the end", size - 10, 4096, 10},
      {"at the end", size, 16, 0},
      {"past the end", size + 1000, 16, 0},
      {"a negative offset", -1, 16, 0},
      {"nothing", 100, 0, 0},
  };
  std::vector<unsigned char> buffer(4097, 0x55);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(buffer.begin(), buffer.end(), 0x55);
    ASSERT_EQ(image.readBytes(c.offset, buffer.data(), c.length), c.delivered);
    if (c.delivered > 0) {
      const auto at = static_cast<std::ptrdiff_t>(c.offset);
      EXPECT_EQ(d88::firstDifference(Bytes(file.begin() + at, file.begin() + at + c.delivered),
                                     Bytes(buffer.begin(), buffer.begin() + c.delivered)),
                "");
    }
    EXPECT_EQ(buffer[static_cast<std::size_t>(c.delivered)], 0x55);  // nothing past them
    EXPECT_FALSE(image.ioError());
  }
  image.close();
  EXPECT_EQ(image.readBytes(0, buffer.data(), 16), 0);
  EXPECT_FALSE(image.ioError());
  EXPECT_EQ(D88Image().readBytes(0, buffer.data(), 16), 0);
}

// A disk header comes as the scan read it, even once the file has changed
// (selectDisk reads it again and tells); other bytes come from the file.
TEST(ReadBytes, GivesTheDiskHeadersAsTheScanReadThem) {
  d88::ScratchDir dir;
  const Bytes first = d88::formattedDisk(40).build();
  Bytes second = first;
  second[D88Image::kNameOffset] = 'B';
  const std::string path = dir.put("two.d88", d88::concat({first, second}));
  D88Image image;
  ASSERT_TRUE(image.open(path.c_str()));
  ASSERT_EQ(image.diskCount(), 2);
  std::filesystem::resize_file(path, first.size() + 100);
  D88Image moved(std::move(image));  // the kept headers move with the file
  unsigned char header[D88Image::kDiskHeaderSize];
  const auto start = static_cast<std::int64_t>(first.size());
  ASSERT_EQ(moved.readBytes(start, header, D88Image::kDiskHeaderSize), D88Image::kDiskHeaderSize);
  EXPECT_EQ(d88::firstDifference(Bytes(second.begin(), second.begin() + D88Image::kDiskHeaderSize),
                                 Bytes(header, header + D88Image::kDiskHeaderSize)),
            "");
  EXPECT_EQ(moved.readBytes(start + 16, header, 16), 16);  // a part of it too
  EXPECT_EQ(header[0], second[16]);
  // The scan's read of a disk goes on past its header; one byte more than
  // it read is read from the file, which ends sooner.
  std::vector<unsigned char> more(D88Image::kScannedBytes + 1);
  EXPECT_EQ(moved.readBytes(start, more.data(), D88Image::kScannedBytes), D88Image::kScannedBytes);
  EXPECT_EQ(moved.readBytes(start, more.data(), static_cast<int>(more.size())), 100);
  EXPECT_FALSE(moved.selectDisk(1));
  EXPECT_FALSE(moved.ioError());
}

// scannedBytes: each disk's start as the scan read it, with no read: the
// bytes after the header that the file held, none past the file's end.
TEST(ScannedBytes, AreEachDisksStartAsTheScanReadIt) {
  d88::ScratchDir dir;
  const Bytes first = d88::formattedDisk(2).build();
  const Bytes second = d88::formattedDisk(1).build();
  const std::size_t tail = D88Image::kDiskHeaderSize + 20;  // the last disk ends 20 bytes in
  const std::string path = dir.put(
      "three.d88", d88::concat({first, first, Bytes(second.begin(), second.begin() + tail)}));
  D88Image image;
  ASSERT_TRUE(image.open(path.c_str()));
  ASSERT_EQ(image.diskCount(), 3);
  std::filesystem::resize_file(path, 0);  // nothing more is read
  struct Case {
    int index, length, stored;
    const Bytes* disk;
  };
  const Case cases[] = {{0, 4096, D88Image::kScannedBytes, &first},
                        {1, 100, 100, &first},
                        {2, 4096, static_cast<int>(tail), &second},
                        {3, 4096, 0, nullptr},
                        {-1, 4096, 0, nullptr},
                        {0, 0, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::vector<unsigned char> buffer(4096, 0x55);
    ASSERT_EQ(image.scannedBytes(c.index, buffer.data(), c.length), c.stored);
    const auto stored = static_cast<std::ptrdiff_t>(c.stored);
    if (c.disk != nullptr) {
      EXPECT_EQ(d88::firstDifference(Bytes(c.disk->begin(), c.disk->begin() + stored),
                                     Bytes(buffer.begin(), buffer.begin() + stored)),
                "");
    }
    EXPECT_EQ(buffer[static_cast<std::size_t>(stored)], 0x55);  // nothing past them
  }
  EXPECT_FALSE(image.ioError());
}

}  // namespace
