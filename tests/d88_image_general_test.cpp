// The general reader's calls: each disk's header fields without a
// selection, the track table as stored, a track's records from any
// position and a record's data by its position, and what their results
// say when the file is cut short, the budget ends or a read fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "scratch.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <thread>
#endif

namespace {

using d88image::D88Image;
using Status = D88Image::Status;

using d88::Bytes;
using d88::Disk;
using d88::Sector;

constexpr int kHeader = 0x2B0;
constexpr int kRecord = 16 + 256;

Sector sector(int c, int h, int r, Bytes data) {
  Sector s;
  s.c = static_cast<std::uint8_t>(c);
  s.h = static_cast<std::uint8_t>(h);
  s.r = static_cast<std::uint8_t>(r);
  s.n = 1;
  s.data = std::move(data);
  return s;
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = (value >> (8 * i)) & 0xFF;
}

// Three disks of other names, media, protection and sizes: each one's
// fields come without selecting it, and the selection stays as it was.
TEST(DiskInfo, EachDiskWithoutSelectingIt) {
  struct Want {
    std::string name;
    int media, protect;
  };
  const Want wants[] = {{"FIRST", 0x00, 0x00}, {"SIXTEEN CHARS..!", 0x10, 0x10}, {"", 0x20, 0xFF}};
  std::vector<Bytes> disks;
  std::vector<int> sizes;
  for (const Want& w : wants) {
    Disk disk = d88::formattedDisk(1, static_cast<int>(disks.size()) + 1);
    disk.name = w.name;
    disk.media = static_cast<std::uint8_t>(w.media);
    Bytes bytes = disk.build();
    bytes[0x1A] = static_cast<std::uint8_t>(w.protect);
    sizes.push_back(static_cast<int>(bytes.size()));
    disks.push_back(bytes);
  }
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("three.d88", d88::concat(disks)).c_str()));
  ASSERT_EQ(image.diskCount(), 3);
  ASSERT_TRUE(image.selectDisk(1));
  std::int64_t offset = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    D88Image::DiskInfo info{};
    ASSERT_EQ(image.diskInfo(i, &info), Status::kFound);
    EXPECT_EQ(info.offset, offset);
    EXPECT_EQ(info.size, sizes[static_cast<std::size_t>(i)]);
    EXPECT_STREQ(info.name, wants[i].name.c_str());  // 16 characters: still ended
    EXPECT_EQ(info.media, wants[i].media);
    EXPECT_EQ(info.writeProtect, wants[i].protect);
    offset += sizes[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(image.currentDisk(), 1);
  EXPECT_STREQ(image.diskName(), "SIXTEEN CHARS..!");

  D88Image::DiskInfo untouched{};
  untouched.media = 77;
  EXPECT_EQ(image.diskInfo(3, &untouched), Status::kNotFound);
  EXPECT_EQ(image.diskInfo(-1, &untouched), Status::kNotFound);
  EXPECT_EQ(untouched.media, 77);
  ASSERT_TRUE(image.open(nullptr));
  EXPECT_EQ(image.diskInfo(0, &untouched), Status::kNotFound);
}

// The entries as the header stores them, where the reader reads them
// otherwise: negative, past the disk, past where the table ends.
TEST(TrackTableEntry, AsStored) {
  Disk disk;
  disk.tracks[0] = {sector(0x11, 0x22, 0x33, Bytes(256, 0))};
  // Track 0 right after a table of 160 entries: the last four are the
  // bytes of its first record's header.
  Bytes file = disk.build();
  file.erase(file.begin() + 0x2A0, file.begin() + kHeader);
  putLe32(file, 0x1C, static_cast<std::uint32_t>(file.size()));
  putLe32(file, 0x20, 0x2A0);
  putLe32(file, 0x20 + 4 * 3, 0x80000000u);
  putLe32(file, 0x20 + 4 * 4, 0x7FFFFFFFu);
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("d.d88", file).c_str()));
  std::int32_t entry = 5;
  EXPECT_EQ(image.trackTableEntry(0, &entry), Status::kNotFound);  // nothing selected
  EXPECT_EQ(entry, 5);
  ASSERT_TRUE(image.selectDisk(0));
  ASSERT_EQ(image.trackTableEntries(), 160);
  struct Case {
    int track;
    std::int32_t stored;
    int asRead;  // trackOffset
  };
  const Case cases[] = {
      {0, 0x2A0, 0x2A0}, {3, INT32_MIN, INT32_MIN}, {4, INT32_MAX, INT32_MAX},
      {7, 0, 0},         {160, 0x01332211, 0},  // C, H, R and N of the record at 0x2A0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    ASSERT_EQ(image.trackTableEntry(c.track, &entry), Status::kFound);
    EXPECT_EQ(entry, c.stored);
    EXPECT_EQ(image.trackOffset(c.track), c.asRead);
  }
  EXPECT_EQ(image.trackTableEntry(164, &entry), Status::kNotFound);
  EXPECT_EQ(image.trackTableEntry(-1, &entry), Status::kNotFound);
}

class RecordTest : public ::testing::Test {
 protected:
  void load(const Bytes& bytes) {
    ASSERT_TRUE(image.open(dir.put("disk.d88", bytes).c_str()));
    ASSERT_TRUE(image.selectDisk(0));
  }
  d88::ScratchDir dir;
  D88Image image;
};

// A track as copy protection lays one out: two records of one ID with
// other data, a record whose count field is 0, a record of no data. Each
// is reached by its position; readSector finds only the first of an ID.
TEST_F(RecordTest, RecordsByPositionWhateverTheirIds) {
  Disk disk;
  std::vector<Sector>& track = disk.tracks[2];
  track.push_back(sector(1, 0, 1, d88::patternData(1, 0, 1, 256)));
  track.push_back(sector(1, 0, 1, d88::patternData(9, 9, 9, 256)));  // the same ID again
  track.push_back(sector(1, 0, 2, d88::patternData(1, 0, 2, 128)));
  track.back().countField = 0;
  track.back().status = 0xB0;
  track.push_back(sector(1, 0, 3, {}));
  track.back().deletedMark = 0x10;
  track.push_back(sector(1, 0, 4, d88::patternData(1, 0, 4, 256)));
  load(disk.build());

  D88Image::SectorRecord all[8] = {};
  const D88Image::Result listed = image.readTrackRecords(2, 0, all, 8);
  EXPECT_EQ(listed.status, Status::kFound);
  ASSERT_EQ(listed.length, 5);
  const int rs[] = {1, 1, 2, 3, 4};
  const int sizes[] = {256, 256, 128, 0, 256};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(all[k].r, rs[k]);
    EXPECT_EQ(all[k].dataSize, sizes[k]);
  }
  EXPECT_EQ(all[2].count, 0);
  EXPECT_EQ(all[2].status, 0xB0);
  EXPECT_EQ(all[3].deletedMark, 0x10);

  // Paged two at a time: the same records, then nothing past the end.
  for (int first = 0; first < 5; first += 2) {
    SCOPED_TRACE(first);
    D88Image::SectorRecord page[2] = {};
    const D88Image::Result got = image.readTrackRecords(2, first, page, 2);
    EXPECT_EQ(got.status, Status::kFound);
    ASSERT_EQ(got.length, first == 4 ? 1 : 2);
    for (int k = 0; k < got.length; ++k) {
      EXPECT_EQ(std::memcmp(&page[k], &all[first + k], sizeof page[k]), 0) << k;
    }
  }
  D88Image::SectorRecord none[1];
  EXPECT_EQ(image.readTrackRecords(2, 5, none, 1).status, Status::kNotFound);
  EXPECT_EQ(image.readTrackRecords(2, -1, none, 1).status, Status::kNotFound);
  EXPECT_EQ(image.readTrackRecords(3, 0, none, 1).status, Status::kNotFound);  // no track 3
  EXPECT_EQ(image.readTrackRecords(2, 0, none, 0).length, 0);
  EXPECT_EQ(image.readTrackRecords(2, all, 8), 5);  // the call without a first: the same

  struct Read {
    int record, maxLength;
    Status status;
    int length;
    Bytes data;
  };
  const Read reads[] = {
      {0, 256, Status::kFound, 256, d88::patternData(1, 0, 1, 256)},
      {1, 256, Status::kFound, 256, d88::patternData(9, 9, 9, 256)},
      {2, 256, Status::kFound, 128, d88::patternData(1, 0, 2, 128)},  // behind a count of 0
      {3, 256, Status::kFound, 0, {}},
      {4, 100, Status::kFound, 100, d88::patternData(1, 0, 4, 100)},
      {4, 0, Status::kFound, 0, {}},
      {5, 256, Status::kNotFound, 0, {}},
      {-1, 256, Status::kNotFound, 0, {}},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE("record " + std::to_string(r.record) + ", at most " + std::to_string(r.maxLength));
    Bytes buffer(300, 0xA5);
    const D88Image::Result got = image.readRecordData(2, r.record, buffer.data(), r.maxLength);
    EXPECT_EQ(got.status, r.status);
    ASSERT_EQ(got.length, r.length);
    EXPECT_EQ(d88::firstDifference(r.data, Bytes(buffer.begin(), buffer.begin() + r.length)), "");
    EXPECT_EQ(buffer[static_cast<std::size_t>(r.length)], 0xA5);  // nothing past what it gave
  }
  unsigned char byID[256];
  EXPECT_EQ(image.readSector(2, 1, 0, 1, 1, byID, 256), 256);
  EXPECT_EQ(d88::firstDifference(d88::patternData(1, 0, 1, 256), Bytes(byID, byID + 256)), "");
  EXPECT_FALSE(image.ioError());
}

// A file cut at every offset of a track of four records: the records
// before the cut are found, the one it cuts is short, and only a track
// whose last header is whole is found in full.
TEST_F(RecordTest, EveryOffsetOfACutTrack) {
  const Bytes full = d88::formattedDisk(1, 4).build();  // track 0 first, at 0x2B0
  for (int length = kHeader; length <= kHeader + 4 * kRecord; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    load(Bytes(full.begin(), full.begin() + length));
    const int body = length - kHeader;
    const int headers = std::min(4, body / kRecord + (body % kRecord >= 16 ? 1 : 0));
    D88Image::SectorRecord records[4];
    const D88Image::Result listed = image.readTrackRecords(0, 0, records, 4);
    ASSERT_EQ(listed.length, headers);
    ASSERT_EQ(listed.status, headers == 4 ? Status::kFound : Status::kShort);
    for (int k = 0; k < 4; ++k) {
      const int dataAt = kHeader + k * kRecord + 16;
      const int delivered = std::max(0, std::min(256, length - dataAt));
      Bytes buffer(256);
      const D88Image::Result got = image.readRecordData(0, k, buffer.data(), 256);
      ASSERT_EQ(got.length, delivered) << "record " << k;
      ASSERT_EQ(got.status, delivered == 256 ? Status::kFound
                            : k <= headers   ? Status::kShort
                                             : Status::kNotFound)
          << "record " << k;
    }
    EXPECT_FALSE(image.ioError());
  }
}

// A disk is read as a file of its own: a size field that ends the disk
// inside a record's data cuts the track there, though a second disk follows.
TEST_F(RecordTest, TheDiskEndsWhereItsSizeSays) {
  Bytes first = d88::formattedDisk(1, 4).build();
  const int size = kHeader + kRecord + 16 + 100;  // 100 bytes into record 1's data
  putLe32(first, 0x1C, static_cast<std::uint32_t>(size));
  first.resize(static_cast<std::size_t>(size));
  load(d88::concat({first, d88::formattedDisk(1, 4).build()}));
  ASSERT_EQ(image.diskCount(), 2);
  D88Image::SectorRecord records[4];
  const D88Image::Result listed = image.readTrackRecords(0, 0, records, 4);
  EXPECT_EQ(listed.status, Status::kShort);
  EXPECT_EQ(listed.length, 2);
  Bytes buffer(256);
  const D88Image::Result cut = image.readRecordData(0, 1, buffer.data(), 256);
  EXPECT_EQ(cut.status, Status::kShort);
  ASSERT_EQ(cut.length, 100);
  EXPECT_EQ(d88::firstDifference(d88::patternData(0, 0, 2, 100),
                                 Bytes(buffer.begin(), buffer.begin() + 100)),
            "");
  EXPECT_EQ(image.readRecordData(0, 2, buffer.data(), 256).status, Status::kShort);
  EXPECT_EQ(image.readRecordData(0, 3, buffer.data(), 256).status, Status::kNotFound);
}

// Counts that never end a walk (the first says 65,535, the rest 1): the
// records end after 65,535 as the walk bound says, found in full, though
// the file holds more.
TEST_F(RecordTest, ThePagesEndAtTheWalkBound) {
  Disk disk;
  std::vector<Sector>& track = disk.tracks[0];
  for (int i = 0; i < 65537; ++i) {
    track.push_back(sector(0xEE, 0, 0, {}));
    track.back().countField = i == 0 ? 65535 : 1;
  }
  track[65534] = sector(0, 0, 1, d88::patternData(0, 0, 1, 256));
  track[65534].countField = 1;
  load(disk.build());
  D88Image::SectorRecord page[10];
  const D88Image::Result last = image.readTrackRecords(0, 65530, page, 10);
  EXPECT_EQ(last.status, Status::kFound);
  ASSERT_EQ(last.length, 5);
  EXPECT_EQ(page[4].r, 1);
  EXPECT_EQ(image.readTrackRecords(0, 65535, page, 10).status, Status::kNotFound);
  Bytes buffer(256);
  const D88Image::Result data = image.readRecordData(0, 65534, buffer.data(), 256);
  EXPECT_EQ(data.status, Status::kFound);
  EXPECT_EQ(d88::firstDifference(d88::patternData(0, 0, 1, 256), buffer), "");
  EXPECT_EQ(image.readRecordData(0, 65535, buffer.data(), 256).status, Status::kNotFound);
}

// The cost budget ends a walk and a read as the end of the file does: the
// calls say short, never found in full. (Track 3 lies past what the
// selection's read of the header may have brought into the stream's cache.)
TEST_F(RecordTest, TheBudgetMakesThemShort) {
  load(d88::formattedDisk(2, 16).build());
  image.setCostBudget(0);
  D88Image::SectorRecord records[16];
  EXPECT_EQ(image.readTrackRecords(3, 0, records, 16).status, Status::kShort);
  unsigned char buffer[256];
  EXPECT_EQ(image.readRecordData(3, 0, buffer, 256).status, Status::kShort);
  EXPECT_TRUE(image.budgetReached());
  EXPECT_FALSE(image.ioError());
}

#ifndef _WIN32
// A FIFO, and a device that would answer a positioned read with zeros
// (/dev/zero), are refused at their open (no writer is waited for, nothing
// is read, not even the scan's headers): the I/O error is set, and every
// reading call says so, whatever it would have found, until it is cleared.
TEST(IoError, EveryReadingCallSaysSoUntilCleared) {
  d88::ScratchDir dir;
  const std::string fifo = (dir.path() / "pipe.d88").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    D88Image image;
    ASSERT_TRUE(image.open(path.c_str()));
    ASSERT_TRUE(image.ioError());
    EXPECT_EQ(image.diskCount(), 0);
    D88Image::DiskInfo info{};
    EXPECT_EQ(image.diskInfo(0, &info), Status::kNotFound);  // no disk was scanned
    EXPECT_FALSE(image.selectDisk(0));
    D88Image::SectorRecord records[1];
    unsigned char buffer[256];
    EXPECT_EQ(image.readTrackRecords(0, 0, records, 1).status, Status::kIoError);
    EXPECT_EQ(image.readRecordData(0, 0, buffer, 256).status, Status::kIoError);
    image.clearIoError();
    EXPECT_EQ(image.readTrackRecords(0, 0, records, 1).status, Status::kNotFound);
    EXPECT_EQ(image.readRecordData(0, 0, buffer, 256).status, Status::kNotFound);
  }
}
#endif

}  // namespace
