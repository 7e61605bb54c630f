// The reader's sector level: finding a sector by ID, runs across tracks and
// sides, track ID lists, and what a damaged or cut-short file does to them.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "d88_source.h"
#include "scratch.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using d88image::ByteSource;
using d88image::D88Image;

using d88::Bytes;
using d88::Disk;
using d88::Sector;

Sector sector(int c, int h, int r, int n, Bytes data) {
  Sector s;
  s.c = static_cast<std::uint8_t>(c);
  s.h = static_cast<std::uint8_t>(h);
  s.r = static_cast<std::uint8_t>(r);
  s.n = static_cast<std::uint8_t>(n);
  s.data = std::move(data);
  return s;
}

// Opens `disk` as the only disk of a file and selects it.
class SectorTest : public ::testing::Test {
 protected:
  void load(const Disk& disk) { loadBytes(disk.build()); }
  void loadBytes(const Bytes& bytes) {
    ASSERT_TRUE(image.open(dir.put("disk.d88", bytes).c_str()));
    ASSERT_TRUE(image.selectDisk(0));
  }
  d88::ScratchDir dir;
  D88Image image;
};

// Guard bytes around a caller's buffer show any write outside it.
constexpr int kGuard = 64;
constexpr unsigned char kGuardByte = 0xA5;

struct GuardedBuffer {
  explicit GuardedBuffer(int size)
      : bytes(static_cast<std::size_t>(size + 2 * kGuard), kGuardByte), size(size) {}
  unsigned char* data() { return bytes.data() + kGuard; }
  Bytes content(int length) const {
    return Bytes(bytes.begin() + kGuard, bytes.begin() + kGuard + length);
  }
  bool guardsIntact() const {
    for (int i = 0; i < kGuard; ++i) {
      if (bytes[static_cast<std::size_t>(i)] != kGuardByte ||
          bytes[static_cast<std::size_t>(kGuard) + static_cast<std::size_t>(size) +
                static_cast<std::size_t>(i)] != kGuardByte) {
        return false;
      }
    }
    return true;
  }
  Bytes bytes;
  int size;
};

TEST_F(SectorTest, FindsASectorByItsWholeIdInAnyOrder) {
  Disk disk;
  disk.tracks[5] = {sector(2, 1, 9, 1, d88::patternData(2, 1, 9, 256)),
                    sector(2, 1, 3, 2, d88::patternData(2, 1, 3, 512)),
                    sector(2, 1, 3, 1, d88::patternData(7, 7, 7, 256)),
                    sector(2, 0, 3, 1, d88::patternData(2, 0, 3, 256))};
  load(disk);
  GuardedBuffer buffer(600);
  EXPECT_EQ(image.readSector(5, 2, 1, 3, 1, buffer.data(), 600), 256);
  EXPECT_EQ(d88::firstDifference(d88::patternData(7, 7, 7, 256), buffer.content(256)), "");
  EXPECT_EQ(image.readSector(5, 2, 1, 3, 2, buffer.data(), 600), 512);
  EXPECT_EQ(d88::firstDifference(d88::patternData(2, 1, 3, 512), buffer.content(512)), "");
  EXPECT_EQ(image.readSector(5, 2, 0, 3, 1, buffer.data(), 600), 256);
  EXPECT_EQ(d88::firstDifference(d88::patternData(2, 0, 3, 256), buffer.content(256)), "");
  // maxLength below the data size reads only maxLength bytes.
  std::memset(buffer.data(), 0, 600);
  EXPECT_EQ(image.readSector(5, 2, 1, 9, 1, buffer.data(), 10), 10);
  EXPECT_EQ(d88::firstDifference(d88::patternData(2, 1, 9, 10), buffer.content(10)), "");
  EXPECT_EQ(buffer.data()[10], 0);
  // IDs that match nothing, including values outside a byte.
  for (const auto& id : std::vector<std::array<int, 4>>{{2, 1, 4, 1},
                                                        {3, 1, 3, 1},
                                                        {2, 1, 3, 3},
                                                        {2, 2, 3, 1},
                                                        {258, 1, 3, 1},
                                                        {2, 1, 3 + 256, 1},
                                                        {-254, 1, 3, 1}}) {
    EXPECT_EQ(image.readSector(5, id[0], id[1], id[2], id[3], buffer.data(), 600), 0)
        << id[0] << " " << id[1] << " " << id[2] << " " << id[3];
  }
  EXPECT_TRUE(buffer.guardsIntact());
}

TEST_F(SectorTest, SectorCountAndDataSizeFieldsEndTheWalk) {
  Disk disk;
  // Track 0: the first record's count of 0 ends a lookup at once.
  disk.tracks[0] = {sector(0, 0, 1, 1, Bytes(256, 1)), sector(0, 0, 2, 1, Bytes(256, 2))};
  disk.tracks[0][0].countField = 0;
  // Track 1: a count of 2 ends the walk after the second record.
  disk.tracks[1] = {sector(0, 1, 1, 1, Bytes(256, 1)), sector(0, 1, 2, 1, Bytes(256, 2)),
                    sector(0, 1, 3, 1, Bytes(256, 3))};
  for (Sector& s : disk.tracks[1]) s.countField = 2;
  // Track 2: a matching sector of data size 0.
  disk.tracks[2] = {sector(1, 0, 1, 1, {}), sector(1, 0, 2, 1, Bytes(256, 2))};
  load(disk);
  unsigned char buffer[256];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
  EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer, 256), 0);
  EXPECT_EQ(image.readSector(1, 0, 1, 2, 1, buffer, 256), 256);
  EXPECT_EQ(image.readSector(1, 0, 1, 3, 1, buffer, 256), 0);
  EXPECT_EQ(image.readSector(2, 1, 0, 1, 1, buffer, 256), 0);
  EXPECT_EQ(image.readSector(2, 1, 0, 2, 1, buffer, 256), 256);
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(image.readSectors(2, 1, 0, 1, 1, buffer, 256), 0);
}

// A run looks each next sector up as readSector does: the first record of
// a repeated ID, wherever the one after the last found lies; nothing at or
// after a record whose count field is 0.
TEST_F(SectorTest, RunsFindWhatReadSectorFinds) {
  struct Case {
    const char* what;
    std::vector<int> rs;  // the track's R numbers, in file order
    int zeroCountAt;      // the record whose count field is 0, or -1
    int runLength;
    std::vector<int> dataOf;  // the position of the record each sector's data is from
  };
  const Case cases[] = {
      {"R in order", {1, 2, 3}, -1, 768, {0, 1, 2}},
      {"R in any order", {3, 1, 2}, -1, 768, {1, 2, 0}},
      {"a repeated R before the one after the last found", {2, 1, 2, 3}, -1, 768, {1, 0, 3}},
      {"a repeated R after it", {1, 2, 3, 2}, -1, 768, {0, 1, 2}},
      {"a count of 0 on the next record", {1, 2, 3}, 1, 768, {0}},
      {"a count of 0 after the run", {1, 2, 3}, 2, 512, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk;
    disk.tracks[0].clear();
    for (std::size_t i = 0; i < c.rs.size(); ++i) {
      disk.tracks[0].push_back(sector(0, 0, c.rs[i], 1, Bytes(256, static_cast<unsigned char>(i))));
    }
    if (c.zeroCountAt >= 0) disk.tracks[0][static_cast<std::size_t>(c.zeroCountAt)].countField = 0;
    load(disk);
    image.setSectorRange(1, 3);
    GuardedBuffer buffer(768);
    const int expected = static_cast<int>(c.dataOf.size()) * 256;
    ASSERT_EQ(image.readSectors(0, 0, 0, 1, 1, buffer.data(), c.runLength), expected);
    for (std::size_t k = 0; k < c.dataOf.size(); ++k) {
      EXPECT_EQ(buffer.data()[k * 256], c.dataOf[k]) << "sector " << k + 1;
      unsigned char one[256];
      ASSERT_EQ(image.readSector(0, 0, 0, static_cast<int>(k) + 1, 1, one, 256), 256);
      EXPECT_EQ(std::memcmp(one, buffer.data() + k * 256, 256), 0) << "sector " << k + 1;
    }
    EXPECT_TRUE(buffer.guardsIntact());
  }
}

// Every operation returns 0, and touches no buffer byte, on a track that is
// not usable.
TEST_F(SectorTest, UnusableTracksReadNothing) {
  Disk disk = d88::formattedDisk(2, 4);
  disk.trackOffsetFields[1] = 0;              // absent
  disk.trackOffsetFields[2] = 0x7FFFFFFF;     // past the disk
  disk.trackOffsetFields[3] = 0x80000000u;    // 2^31: negative, before the disk
  disk.trackOffsetFields[163] = 0xFFFFFFF0u;  // negative
  const Bytes one = disk.build();
  // A second disk whose size is 2^31 - 1 and whose track 0 lies at 2^31 - 1
  // from its start: the file position is past the int range.
  Disk far = d88::formattedDisk(1, 1);
  far.sizeField = 0x7FFFFFFF;
  far.trackOffsetFields[0] = 0x7FFFFFFF;
  loadBytes(d88::concat({one, far.build()}));

  const auto expectNothing = [&](D88Image& img, int track) {
    GuardedBuffer buffer(512);
    EXPECT_EQ(img.readSector(track, track / 2, track % 2, 1, 1, buffer.data(), 256), 0) << track;
    EXPECT_EQ(img.readSectors(track, track / 2, track % 2, 1, 1, buffer.data(), 512), 0) << track;
    EXPECT_EQ(img.readTrackIds(track, buffer.data(), 512), 0) << track;
    for (int i = 0; i < 512; ++i) ASSERT_EQ(buffer.data()[i], kGuardByte) << track;
    EXPECT_TRUE(buffer.guardsIntact());
  };
  for (int track : {-1, 1, 2, 3, 163, 164, INT_MIN, INT_MAX}) expectNothing(image, track);
  unsigned char probe[256];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, probe, 256), 256);  // the rest still reads

  ASSERT_EQ(image.diskCount(), 2);
  ASSERT_TRUE(image.selectDisk(1));
  expectNothing(image, 0);

  // No disk selected on a new object, and after a failed selection.
  D88Image fresh;
  ASSERT_TRUE(fresh.open((dir.path() / "disk.d88").string().c_str()));
  expectNothing(fresh, 0);
  ASSERT_TRUE(fresh.selectDisk(0));
  ASSERT_FALSE(fresh.selectDisk(5));
  expectNothing(fresh, 0);
  D88Image closed;
  expectNothing(closed, 0);
}

TEST_F(SectorTest, RunsCrossSidesAndCylinders) {
  load(d88::formattedDisk(40));
  image.setSectorRange(1, 16);
  struct Case {
    const char* what;
    int track, r, length;
    std::vector<std::array<int, 3>> sectors;  // C, H, R of each 256-byte piece
  };
  const Case cases[] = {
      {"within a track", 9, 5, 1024, {{4, 1, 5}, {4, 1, 6}, {4, 1, 7}, {4, 1, 8}}},
      {"side 0 to side 1", 10, 15, 1024, {{5, 0, 15}, {5, 0, 16}, {5, 1, 1}, {5, 1, 2}}},
      {"side 1 to the next cylinder", 11, 16, 768, {{5, 1, 16}, {6, 0, 1}, {6, 0, 2}}},
      {"a last piece shorter than a sector", 12, 1, 300, {{6, 0, 1}, {6, 0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedBuffer buffer(c.length);
    EXPECT_EQ(image.readSectors(c.track, c.track / 2, c.track % 2, c.r, 1, buffer.data(), c.length),
              c.length);
    Bytes expected;
    for (const auto& id : c.sectors) {
      const Bytes data = d88::patternData(id[0], id[1], id[2], 256);
      expected.insert(expected.end(), data.begin(), data.end());
    }
    expected.resize(static_cast<std::size_t>(c.length));
    EXPECT_EQ(d88::firstDifference(expected, buffer.content(c.length)), "");
    EXPECT_TRUE(buffer.guardsIntact());
  }
  // The range set last governs the step to the next track.
  image.setSectorRange(3, 4);
  GuardedBuffer buffer(768);
  ASSERT_EQ(image.readSectors(20, 10, 0, 4, 1, buffer.data(), 768), 768);
  Bytes expected = d88::concat({d88::patternData(10, 0, 4, 256), d88::patternData(10, 1, 3, 256),
                                d88::patternData(10, 1, 4, 256)});
  EXPECT_EQ(d88::firstDifference(expected, buffer.content(768)), "");
}

TEST_F(SectorTest, RunsEndBeforeASectorThatCannotDeliverItsChunk) {
  Disk disk = d88::formattedDisk(2);
  d88::findSector(disk, 0, 3)->data.resize(100);  // short sector
  d88::findSector(disk, 1, 2)->r = 99;            // missing sector
  // A sector of size code 24 (and one of 23) where the run starts.
  disk.tracks[2] = {sector(1, 0, 1, 24, Bytes(100, 1)), sector(1, 0, 2, 23, Bytes(100, 2))};
  load(disk);
  image.setSectorRange(1, 16);
  GuardedBuffer buffer(4096);
  EXPECT_EQ(image.readSectors(0, 0, 0, 1, 1, buffer.data(), 1024), 512);
  EXPECT_EQ(image.readSectors(0, 0, 0, 3, 1, buffer.data(), 1024), 0);
  EXPECT_EQ(image.readSectors(0, 0, 0, 3, 1, buffer.data(), 100), 100);
  EXPECT_EQ(image.readSectors(0, 0, 0, 16, 1, buffer.data(), 1024), 512);
  EXPECT_EQ(image.readSectors(1, 0, 1, 1, 1, buffer.data(), 1024), 256);
  for (int length : {0, -1, INT_MIN}) {
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, 1, buffer.data(), length), 0);
  }
  EXPECT_EQ(image.readSector(2, 1, 0, 1, 24, buffer.data(), 100), 100);
  for (int n : {24, 25, 255, -1, INT_MAX}) {
    EXPECT_EQ(image.readSectors(2, 1, 0, 1, n, buffer.data(), 100), 0) << n;
  }
  EXPECT_EQ(image.readSectors(2, 1, 0, 2, 23, buffer.data(), 100), 100);
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), -5), 0);
  EXPECT_TRUE(buffer.guardsIntact());
}

TEST_F(SectorTest, TrackIdsListEachRecordThatFits) {
  Disk disk;
  disk.tracks[0] = {sector(1, 2, 3, 4, Bytes(10, 0)), sector(5, 6, 7, 8, {}),
                    sector(9, 10, 11, 12, Bytes(3, 0))};
  disk.tracks[1] = {sector(1, 1, 1, 1, Bytes(5, 0)), sector(2, 2, 2, 2, Bytes(5, 0))};
  for (Sector& s : disk.tracks[1]) s.countField = 0;  // 0 does not end this walk
  disk.tracks[2] = {sector(3, 3, 3, 3, {})};
  load(disk);
  GuardedBuffer buffer(64);
  const Bytes all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(image.readTrackIds(0, buffer.data(), 64), 12);
  EXPECT_EQ(buffer.content(12), all);
  EXPECT_EQ(image.readTrackIds(0, buffer.data(), 7), 4);
  EXPECT_EQ(image.readTrackIds(0, buffer.data(), 3), 0);
  EXPECT_EQ(image.readTrackIds(0, buffer.data(), -4), 0);
  // Track 1 runs on into track 2's record and then into the end of the file.
  EXPECT_EQ(image.readTrackIds(1, buffer.data(), 64), 12);
  EXPECT_EQ(buffer.content(12), (Bytes{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
  EXPECT_TRUE(buffer.guardsIntact());
}

// A track's shape (its records and the one size code they carry) is what
// the walk of its records finds, whichever way it is told: the listing's
// call for every track, the call for one, and the records themselves, for
// tracks laid out as a real disk's and for those whose headers break the
// layout in each field the shape depends on. Also with the whole disk in
// the cache, as a listing reads it, and with a budget that runs out among
// the tracks.
TEST_F(SectorTest, TrackShapesAreWhatTheWalkFinds) {
  Disk disk;
  const auto track = [](int c, int count, int n, int size) {
    std::vector<Sector> records;
    for (int r = 1; r <= count; ++r) records.push_back(sector(c, 0, r, n, Bytes(size, 0)));
    return records;
  };
  disk.tracks[0] = track(0, 16, 1, 256);  // regular
  disk.tracks[1] = track(0, 5, 2, 512);
  disk.tracks[2] = track(1, 4, 1, 256);
  disk.tracks[2][2].n = 3;  // one size code differs: none for the track
  disk.tracks[3] = track(1, 4, 1, 256);
  disk.tracks[3][1].data = Bytes(128, 0);  // one record shorter: the rest still walk
  disk.tracks[4] = track(2, 4, 1, 256);
  disk.tracks[4][3].countField = 5;  // the last says 5: the walk ends in track 5
  disk.tracks[5] = track(2, 3, 0, 128);
  disk.tracks[5][0].countField = 5;
  disk.tracks[5][1].countField = 0;  // 0 ends nothing
  disk.tracks[5][2].countField = 3;
  disk.tracks[6] = track(3, 6, 1, 256);
  disk.tracks[6][0].countField = 2;  // the first two say 2: the second ends it
  disk.tracks[6][1].countField = 2;
  disk.tracks[7] = track(3, 3, 1, 256);
  disk.tracks[7][1].dataSizeField = 128;  // the size field, not the data, places the next
  disk.tracks[8] = track(4, 1, 7, 100);   // one record of a size no code gives
  disk.trackOffsetFields[9] = 0x100;      // a bad entry: no track
  disk.tracks[10] = track(5, 4, 1, 256);
  disk.tracks[10][3].countField = 5;  // runs on to the file's end, which ends the walk
  const Bytes bytes = disk.build();

  for (const bool whole : {false, true}) {
    for (const std::int64_t budget : {ByteSource::kNoLimit, std::int64_t{60}}) {
      SCOPED_TRACE(std::string(whole ? "whole disk" : "a track at a time") +
                   (budget == ByteSource::kNoLimit ? "" : ", budget"));
      const std::string path = dir.put("shapes.d88", bytes);
      D88Image listed;
      D88Image walked;
      D88Image single;
      for (D88Image* img : {&listed, &walked, &single}) {
        img->readWholeDisks(whole);
        ASSERT_TRUE(img->open(path.c_str()));
        ASSERT_TRUE(img->selectDisk(0));
        if (budget != ByteSource::kNoLimit) img->setCostBudget(budget * ByteSource::kRecordCost);
      }
      D88Image::TrackShape shapes[D88Image::kTrackCount];
      listed.readTrackShapes(64, shapes);
      for (int t = 0; t < D88Image::kTrackCount; ++t) {
        D88Image::SectorRecord records[64];
        const int found = walked.readTrackRecords(t, records, 64);
        int n = found > 0 ? records[0].n : -1;
        for (int i = 1; i < found; ++i) n = records[i].n == n ? n : -1;
        EXPECT_EQ(shapes[t].usable, walked.hasTrack(t)) << "track " << t;
        EXPECT_EQ(shapes[t].records, found) << "track " << t;
        EXPECT_EQ(shapes[t].sizeCode, n) << "track " << t;
        int one = -2;
        EXPECT_EQ(single.readTrackShape(t, 64, &one), found) << "track " << t;
        EXPECT_EQ(one, n) << "track " << t;
      }
      EXPECT_EQ(listed.budgetReached(), walked.budgetReached());
      if (budget == ByteSource::kNoLimit) {
        // What the tracks above say, as a check on the walk itself (track
        // 7 walks on through zeros and the tracks after it).
        const std::map<int, std::pair<int, int>> expected = {
            {0, {16, 1}}, {1, {5, 2}}, {2, {4, -1}}, {3, {4, 1}},  {4, {5, -1}},
            {5, {3, 0}},  {6, {2, 1}}, {8, {1, 7}},  {9, {0, -1}}, {10, {4, 1}}};
        for (const auto& [t, shape] : expected) {
          EXPECT_EQ(std::make_pair(shapes[t].records, shapes[t].sizeCode), shape) << "track " << t;
        }
      }
    }
  }
  // At most maxRecords of each, and none for a call that asks for none.
  ASSERT_TRUE(image.open(dir.put("shapes.d88", bytes).c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  D88Image::TrackShape shapes[D88Image::kTrackCount];
  image.readTrackShapes(3, shapes);
  EXPECT_EQ(shapes[0].records, 3);
  EXPECT_EQ(shapes[0].sizeCode, 1);
  image.readTrackShapes(0, shapes);
  EXPECT_EQ(shapes[0].records, 0);
  EXPECT_EQ(shapes[0].sizeCode, -1);
  EXPECT_TRUE(shapes[0].usable);
  EXPECT_FALSE(shapes[9].usable);
}

// Density, deleted mark and status come as stored, beside the ID, count and
// data size, from every record call; the data is read the same whatever
// they say.
TEST_F(SectorTest, RecordFieldsComeAsStored) {
  Disk disk = d88::formattedDisk(1, 4);
  struct Marks {
    int r, density, deletedMark, status;
  };
  const Marks marks[] = {
      {1, 0x00, 0x00, 0x00}, {2, 0x40, 0x00, 0xB0}, {3, 0x00, 0x10, 0x10}, {4, 0xFF, 0xFF, 0xFF}};
  for (const Marks& m : marks) {
    Sector* s = d88::findSector(disk, 1, m.r);
    s->density = static_cast<std::uint8_t>(m.density);
    s->deletedMark = static_cast<std::uint8_t>(m.deletedMark);
    s->status = static_cast<std::uint8_t>(m.status);
  }
  d88::findSector(disk, 1, 4)->dataSizeField = 200;  // shorter than its chunk
  load(disk);
  image.setSectorRange(1, 4);
  const auto expectFields = [](const D88Image::SectorRecord& got, const Marks& m, int dataSize) {
    EXPECT_EQ(got.c, 0);
    EXPECT_EQ(got.h, 1);
    EXPECT_EQ(got.r, m.r);
    EXPECT_EQ(got.n, 1);
    EXPECT_EQ(got.count, 4);
    EXPECT_EQ(got.density, m.density);
    EXPECT_EQ(got.deletedMark, m.deletedMark);
    EXPECT_EQ(got.status, m.status);
    EXPECT_EQ(got.dataSize, dataSize);
  };

  D88Image::SectorRecord records[8] = {};
  ASSERT_EQ(image.readTrackRecords(1, records, 8), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    expectFields(records[i], marks[i], i == 3 ? 200 : 256);
  }
  EXPECT_EQ(image.readTrackRecords(1, records, 2), 2);  // no further than asked
  EXPECT_EQ(image.readTrackRecords(1, records, 0), 0);
  EXPECT_EQ(image.readTrackRecords(2, records, 8), 0);  // no such track

  for (const Marks& m : marks) {
    SCOPED_TRACE(m.r);
    D88Image::SectorRecord one{};
    ASSERT_TRUE(image.findSectorRecord(1, 0, 1, m.r, 1, &one));
    expectFields(one, m, m.r == 4 ? 200 : 256);
  }
  D88Image::SectorRecord untouched{};
  untouched.status = 0x77;
  EXPECT_FALSE(image.findSectorRecord(1, 0, 1, 5, 1, &untouched));
  EXPECT_FALSE(image.findSectorRecord(1, 0, 1, 1, 2, &untouched));
  EXPECT_EQ(untouched.status, 0x77);

  // A run gives the records of the sectors it read, and its bytes are those
  // of the plain call: the marked sectors are read as any other.
  unsigned char plain[1024];
  unsigned char marked[1024];
  D88Image::SectorRecord run[4] = {};
  ASSERT_EQ(image.readSectors(1, 0, 1, 1, 1, plain, 1024), 768);
  ASSERT_EQ(image.readSectors(1, 0, 1, 1, 1, marked, 1024, run, 4), 768);
  EXPECT_EQ(std::memcmp(plain, marked, 768), 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    expectFields(run[i], marks[i], 256);
  }
  D88Image::SectorRecord two[2] = {};
  two[1].status = 0x77;
  EXPECT_EQ(image.readSectors(1, 0, 1, 2, 1, marked, 768, two, 1), 512);
  expectFields(two[0], marks[1], 256);
  EXPECT_EQ(two[1].status, 0x77);  // past maxRecords: not written
}

// The cost budget of an opened file: reads within it are untouched; once
// it is spent every walk and read finds nothing, as at the end of the file,
// with no I/O error, until the next open.
TEST_F(SectorTest, AFileWhoseReadsReachTheBudgetReadsNothingMore) {
  const Disk disk = d88::formattedDisk(8, 16);
  load(disk);
  unsigned char buffer[4096];
  EXPECT_FALSE(image.budgetReached());
  // A budget for two tracks read sector by sector and a little more: a
  // track costs at most a seek, its bytes filled into the stream's cache
  // (with some of the next tracks'), copied out by the walk and by the
  // reads, and 16 record headers.
  constexpr std::int64_t kTrack =
      ByteSource::kSeekCost + std::int64_t{4} * 16 * 272 + 16 * ByteSource::kRecordCost;
  constexpr std::int64_t kBudget = 2 * kTrack + kTrack / 2;
  image.setCostBudget(kBudget);
  EXPECT_EQ(image.readSectors(0, 0, 0, 1, 1, buffer, 4096), 4096);
  EXPECT_FALSE(image.budgetReached());
  EXPECT_EQ(image.readSectors(1, 0, 1, 1, 1, buffer, 4096), 4096);
  // Read on from there, a track costs at least its bytes filled once and
  // copied out, and its 16 record headers: the budget ends within as many
  // of those as it holds.
  constexpr std::int64_t kLeast =
      std::int64_t{16} * 272 + std::int64_t{16} * 256 + 16 * ByteSource::kRecordCost;
  int moreTracks = 0;
  for (int track = 2; track < 16 && !image.budgetReached(); ++track) {
    image.readSectors(track, track / 2, track % 2, 1, 1, buffer, 4096);
    ++moreTracks;
  }
  ASSERT_TRUE(image.budgetReached());
  EXPECT_LE(moreTracks, kBudget / kLeast - 1);
  EXPECT_EQ(image.readSector(7, 3, 1, 1, 1, buffer, 256), 0);
  EXPECT_EQ(image.readTrackIds(6, buffer, 64), 0);
  D88Image::SectorRecord records[4];
  EXPECT_EQ(image.readTrackRecords(6, records, 4), 0);
  EXPECT_FALSE(image.ioError());
  // The disks can still be selected: their headers are no part of the cost.
  EXPECT_TRUE(image.selectDisk(0));
  EXPECT_EQ(image.readSector(6, 3, 0, 1, 1, buffer, 256), 0);
  // A new open starts with the whole budget.
  loadBytes(disk.build());
  EXPECT_FALSE(image.budgetReached());
  EXPECT_EQ(image.readSector(7, 3, 1, 16, 1, buffer, 256), 256);
}

// Extreme sector-count, data-size and size-code fields: each read gives the
// documented result.
TEST_F(SectorTest, ExtremeRecordFields) {
  const auto track = [](int n, int size, std::optional<std::uint16_t> count) {
    std::vector<Sector> records;
    for (int r = 1; r <= 3; ++r) {
      records.push_back(sector(0, 0, r, n, d88::patternData(0, 0, r, size)));
      records.back().countField = count;
    }
    return records;
  };
  struct Case {
    const char* what;
    std::vector<Sector> records;
    int n, r, maxLength, sectorResult, runLength, runResult, ids;
  };
  std::vector<Sector> firstCountZero = track(1, 256, std::nullopt);
  firstCountZero[0].countField = 0;
  std::vector<Sector> firstSizeZero = track(1, 256, std::nullopt);
  firstSizeZero[0].data.clear();
  std::vector<Sector> firstSizeOne = track(1, 256, std::nullopt);
  firstSizeOne[0].data.resize(1);
  const Case cases[] = {
      // A count of 0 ends a lookup at once but not an ID listing.
      {"count 0", firstCountZero, 1, 2, 256, 0, 512, 0, 12},
      {"count 1", track(1, 256, 1), 1, 1, 256, 256, 512, 256, 4},
      {"count 1, second sector", track(1, 256, 1), 1, 2, 256, 0, 512, 0, 4},
      {"count 65535 walks to the end of the file", track(1, 256, 65535), 1, 3, 256, 256, 768, 256,
       12},
      {"data size 0", firstSizeZero, 1, 1, 256, 0, 256, 0, 12},
      {"data size 0, next record", firstSizeZero, 1, 2, 256, 256, 512, 512, 12},
      {"data size 1", firstSizeOne, 1, 1, 256, 1, 256, 0, 12},
      {"data size 1, a run of 1 byte", firstSizeOne, 1, 1, 256, 1, 1, 1, 12},
      {"data size 65535", track(1, 65535, std::nullopt), 1, 3, 70000, 65535, 768, 256, 12},
      {"N 7: 16,384-byte sectors", track(7, 16384, std::nullopt), 7, 1, 16384, 16384, 3 * 16384,
       3 * 16384, 12},
      {"N 23: a chunk larger than any data size", track(23, 65535, std::nullopt), 23, 1, 65535,
       65535, 65536, 0, 12},
      {"N 23: a run within one sector", track(23, 65535, std::nullopt), 23, 1, 65535, 65535, 65535,
       65535, 12},
      {"N 24", track(24, 100, std::nullopt), 24, 1, 100, 100, 100, 0, 12},
      {"N 255", track(255, 100, std::nullopt), 255, 1, 100, 100, 100, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk;
    disk.tracks[0] = c.records;
    load(disk);
    image.setSectorRange(1, 3);
    GuardedBuffer one(c.maxLength);
    EXPECT_EQ(image.readSector(0, 0, 0, c.r, c.n, one.data(), c.maxLength), c.sectorResult);
    if (c.sectorResult > 0) {
      EXPECT_EQ(d88::firstDifference(d88::patternData(0, 0, c.r, c.sectorResult),
                                     one.content(c.sectorResult)),
                "");
    }
    GuardedBuffer run(c.runLength);
    EXPECT_EQ(image.readSectors(0, 0, 0, c.r, c.n, run.data(), c.runLength), c.runResult);
    GuardedBuffer ids(64);
    EXPECT_EQ(image.readTrackIds(0, ids.data(), 64), c.ids);
    EXPECT_TRUE(one.guardsIntact() && run.guardsIntact() && ids.guardsIntact());
  }
}

// A file cut at every offset of its first track: each read returns exactly
// the bytes the file still holds, and never more than asked.
TEST(Truncation, EveryOffsetOfTheFirstTrack) {
  Disk disk = d88::formattedDisk(1, 16);
  const Bytes full = disk.build();
  constexpr int kHeader = 0x2B0;
  constexpr int kRecord = 16 + 256;
  constexpr int kSectors = 16;
  d88::ScratchDir dir;
  const std::string path = (dir.path() / "cut.d88").string();
  for (int length = 0; length <= kHeader + kSectors * kRecord; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    d88::writeFile(path, Bytes(full.begin(), full.begin() + length));
    D88Image image;
    ASSERT_TRUE(image.open(path.c_str()));
    ASSERT_EQ(image.diskCount(), length >= kHeader ? 1 : 0);
    if (length < kHeader) {
      EXPECT_FALSE(image.selectDisk(0));
      continue;
    }
    ASSERT_TRUE(image.selectDisk(0));
    image.setSectorRange(1, 16);
    GuardedBuffer buffer(kSectors * 256);
    int wholeSectors = 0;
    for (int r = 1; r <= kSectors; ++r) {
      const int headerEnd = kHeader + (r - 1) * kRecord + 16;
      const int expected = length < headerEnd ? 0 : std::min(256, length - headerEnd);
      ASSERT_EQ(image.readSector(0, 0, 0, r, 1, buffer.data(), 256), expected) << "R " << r;
      if (expected > 0) {
        ASSERT_EQ(
            d88::firstDifference(d88::patternData(0, 0, r, expected), buffer.content(expected)),
            "");
      }
      if (expected == 256 && wholeSectors == r - 1) wholeSectors = r;
    }
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, 1, buffer.data(), kSectors * 256), wholeSectors * 256);
    const int idsExpected =
        4 * std::min(kSectors, std::max(0, (length - kHeader) / kRecord +
                                               ((length - kHeader) % kRecord >= 16 ? 1 : 0)));
    EXPECT_EQ(image.readTrackIds(0, buffer.data(), kSectors * 256), idsExpected);
    ASSERT_TRUE(buffer.guardsIntact());
  }
}

// A disk is read as a file of its own: a track that runs past the disk's
// size ends there, whether the next disk or trailing bytes follow.
TEST(DiskEnd, ATrackRunningPastTheDiskEndsAtIt) {
  // Track 0: R 1-4 of 256 bytes. The disk's size ends it after R 2, or 100
  // bytes into R 2's data.
  Disk disk;
  for (int r = 1; r <= 4; ++r) {
    disk.tracks[0].push_back(sector(0, 0, r, 1, d88::patternData(0, 0, r, 256)));
  }
  const Bytes whole = disk.build();
  constexpr int kRecord = 16 + 256;
  struct Case {
    const char* what;
    int size;       // the disk's size field
    bool nextDisk;  // a second disk follows (else the rest is trailing bytes)
    int disks;      // found by the scan (trailing bytes of a header's length count)
    int r2, run, ids;
  };
  const Case cases[] = {
      {"after R 2, trailing bytes", 688 + 2 * kRecord, false, 1, 256, 512, 8},
      {"after R 2, a second disk", 688 + 2 * kRecord, true, 2, 256, 512, 8},
      {"inside R 2's data, trailing bytes", 688 + kRecord + 16 + 100, false, 2, 100, 256, 8},
      {"inside R 2's header, a second disk", 688 + kRecord + 8, true, 2, 0, 256, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = whole;
    bytes[0x1C] = static_cast<std::uint8_t>(c.size);
    bytes[0x1D] = static_cast<std::uint8_t>(c.size >> 8);
    if (c.nextDisk) {
      // The second disk's name is laid out as R 3's header: read past the
      // first disk's end, it would pass for that sector.
      Disk second;
      second.name = std::string("\0\0\x03\x01\x04\0\0\0\0\0\0\0\0\0\0\x01", 16);
      const Bytes next = second.build();
      bytes.resize(static_cast<std::size_t>(c.size));
      bytes.insert(bytes.end(), next.begin(), next.end());
    }
    d88::ScratchDir dir;
    D88Image image;
    ASSERT_TRUE(image.open(dir.put("disk.d88", bytes).c_str()));
    ASSERT_EQ(image.diskCount(), c.disks);
    ASSERT_TRUE(image.selectDisk(0));
    image.setSectorRange(1, 4);
    GuardedBuffer buffer(1024);
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), 256);
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer.data(), 256), c.r2);
    EXPECT_EQ(image.readSector(0, 0, 0, 3, 1, buffer.data(), 256), 0);
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, 1, buffer.data(), 1024), c.run);
    EXPECT_EQ(image.readTrackIds(0, buffer.data(), 1024), c.ids);
    EXPECT_TRUE(buffer.guardsIntact());
    EXPECT_FALSE(image.ioError());
  }
}

// Records whose counts never end a walk (the first says 65,535, the rest
// 1): the walk still ends after 65,535 records.
TEST(WalkLimit, AWalkEndsAfterTheMostRecordsACountCanDescribe) {
  Disk disk;
  std::vector<Sector>& track = disk.tracks[0];
  for (int i = 0; i < 65540; ++i) {
    Sector s = sector(0xEE, 0, 0, 0, {});
    s.countField = i == 0 ? 65535 : 1;
    track.push_back(s);
  }
  // Two sectors at positions 65,534 (the last a walk reaches) and 65,535.
  track[65534] = sector(0, 0, 1, 1, d88::patternData(0, 0, 1, 256));
  track[65534].countField = 1;
  track[65535] = sector(0, 0, 2, 1, d88::patternData(0, 0, 2, 256));
  track[65535].countField = 1;
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("disk.d88", disk.build()).c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  unsigned char buffer[256];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
  EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer, 256), 0);
  std::vector<unsigned char> ids(std::size_t{4} * 65540);
  EXPECT_EQ(image.readTrackIds(0, ids.data(), static_cast<int>(ids.size())), 4 * 65535);
}

#ifndef _WIN32
// A FIFO (a writer holding it with a disk header in it, or none at all,
// where a plain open would wait for one) or a character device: opened at
// once and never read, no disks and the error told, so that nothing is
// taken from wherever such a stream happens to be.
TEST(SeekFailure, AFifoOrADeviceIsOpenedAtOnceAndNeverRead) {
  d88::ScratchDir dir;
  const std::string fifo = (dir.path() / "pipe.d88").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Bytes header = d88::formattedDisk(1, 1).build();
  const std::pair<std::string, bool> cases[] = {{fifo, false}, {fifo, true}, {"/dev/null", false}};
  for (const auto& [path, withWriter] : cases) {
    SCOPED_TRACE(path + (withWriter ? ", with a writer" : ""));
    int writer = -1;
    if (withWriter) {
      writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(writer, 0);
      const auto length = static_cast<ssize_t>(header.size());
      ASSERT_EQ(::write(writer, header.data(), header.size()), length);
    }
    D88Image image;
    ASSERT_TRUE(image.open(path.c_str()));
    d88image::FileIdentity identity{};
    EXPECT_TRUE(image.identity(&identity));
    EXPECT_EQ(image.diskCount(), 0);
    EXPECT_EQ(image.fileSize(), 0);  // no size: the I/O error says why
    ASSERT_TRUE(image.ioError());
    EXPECT_STREQ(image.ioErrorReason(), std::strerror(ESPIPE));
    image.clearIoError();
    EXPECT_FALSE(image.selectDisk(0));
    unsigned char buffer[256];
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
    if (writer >= 0) ::close(writer);
  }
}
#endif

}  // namespace
