// A reader's life: moved (in a vector, mid-walk), closed, asked which file it
// has; the budget raised again and kept walks charged; a walk that finds no
// room for its records.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "scratch.h"

// An address-space cap is tried on Linux, and not under a sanitizer, whose
// shadow memory needs the address space unbounded.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#define D88_TRY_ADDRESS_CAP 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef D88_TRY_ADDRESS_CAP
#endif
#endif
#endif

#ifdef D88_TRY_ADDRESS_CAP
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

namespace {

using d88image::D88Image;
using Status = D88Image::Status;
using d88::Bytes;
using d88::Disk;
using d88::Sector;

static_assert(std::is_nothrow_move_constructible<D88Image>::value, "a reader moves");
static_assert(std::is_nothrow_move_assignable<D88Image>::value, "a reader moves");
static_assert(std::is_nothrow_default_constructible<D88Image>::value, "a reader starts closed");

// A disk whose track t holds sectors R 1..16 of pattern data, with its name.
Bytes namedDisk(const char* name, int cylinders) {
  Disk disk = d88::formattedDisk(cylinders, 16);
  disk.name = name;
  return disk.build();
}

Sector emptySector(int r, int count) {
  Sector s;
  s.c = 0xEE;
  s.r = static_cast<std::uint8_t>(r);
  s.n = 1;
  s.countField = static_cast<std::uint16_t>(count);
  return s;
}

// Readers kept in a vector, each in the middle of a walk (a track paged
// part of the way): a move of one, and the vector's growth moving them all,
// leave every one reading on where it was.
TEST(Move, ReadersInAVectorReadOnAfterAMove) {
  d88::ScratchDir dir;
  std::vector<D88Image> readers;
  const char* names[] = {"ONE", "TWO", "THREE"};
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back();
    const std::string path = dir.put(std::string(names[i]) + ".d88", namedDisk(names[i], 2 + i));
    ASSERT_TRUE(readers.back().open(path.c_str()));
    ASSERT_TRUE(readers.back().selectDisk(0));
    D88Image::SectorRecord page[4];
    ASSERT_EQ(readers.back().readTrackRecords(1, 0, page, 4).length, 4);  // mid-walk
  }
  D88Image moved = std::move(readers[1]);
  EXPECT_EQ(readers[1].diskCount(), 0);  // NOLINT(bugprone-use-after-move): left closed
  d88image::FileIdentity none{};
  EXPECT_FALSE(readers[1].identity(&none));
  readers[1] = std::move(moved);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    D88Image& image = readers[static_cast<std::size_t>(i)];
    EXPECT_STREQ(image.diskName(), names[i]);
    D88Image::SectorRecord page[12];
    const D88Image::Result rest = image.readTrackRecords(1, 4, page, 12);
    EXPECT_EQ(rest.status, Status::kFound);
    ASSERT_EQ(rest.length, 12);
    EXPECT_EQ(page[0].r, 5);
    unsigned char buffer[512];
    ASSERT_EQ(image.readSectors(2 * (1 + i), 1 + i, 0, 16, 1, buffer, 512), 512);
    EXPECT_EQ(
        d88::firstDifference(d88::patternData(1 + i, 0, 16, 256), Bytes(buffer, buffer + 256)), "");
  }
}

// An object moved from keeps its settings: with whole disks read, it reads
// and charges as a new object with the same settings does, its tracks'
// walks kept (the budget shows it: sectors read across more tracks than the
// few slots hold, over and over, cost one record each where kept).
TEST(Move, TheObjectLeftReadsAsANewOneWithItsSettings) {
  d88::ScratchDir dir;
  const std::string path = dir.put("disk.d88", d88::formattedDisk(4).build());
  // The sectors read before the budget runs out: R 1..16 of tracks 0..7,
  // three times over.
  const auto readWithin = [&path](D88Image& image, std::int64_t budget) {
    EXPECT_TRUE(image.open(path.c_str()));
    EXPECT_TRUE(image.selectDisk(0));
    image.setCostBudget(budget);
    int read = 0;
    unsigned char buffer[256];
    for (int pass = 0; pass < 3; ++pass) {
      for (int track = 0; track < 8; ++track) {
        for (int r = 1; r <= 16; ++r) {
          read += image.readSector(track, track / 2, track % 2, r, 1, buffer, 256) == 256 ? 1 : 0;
        }
      }
    }
    return read;
  };
  for (const std::int64_t budget : {40000, 80000, 160000, 320000}) {
    SCOPED_TRACE(budget);
    D88Image fresh;
    fresh.readWholeDisks(true);
    D88Image left;
    left.readWholeDisks(true);
    ASSERT_TRUE(left.open(path.c_str()));
    D88Image taker = std::move(left);
    EXPECT_EQ(readWithin(left, budget),
              readWithin(fresh, budget));  // NOLINT(bugprone-use-after-move)
  }
}

// Tracks whose entries all give one start share one walk with whole disks
// read, as they do among the few slots: reading a sector of each track in
// turn costs what reading it as often from one track does.
TEST(Budget, TracksOfOneStartShareTheirWalk) {
  d88::ScratchDir dir;
  d88::Disk disk = d88::formattedDisk(1, 200, 0);  // a walk of 200 records
  for (int t = 1; t < D88Image::kTrackCount; ++t) disk.trackOffsetFields[t] = 0x2B0;
  const std::string path = dir.put("shared.d88", disk.build());
  const auto readWithin = [&path](bool everyTrack) {
    D88Image image;
    image.readWholeDisks(true);
    EXPECT_TRUE(image.open(path.c_str()));
    EXPECT_TRUE(image.selectDisk(0));
    image.setCostBudget(400000);
    int read = 0;
    unsigned char buffer[128];
    for (int k = 0; k < 3 * D88Image::kTrackCount; ++k) {
      const int track = everyTrack ? k % D88Image::kTrackCount : 0;
      read += image.readRecordData(track, 5, buffer, 128).length == 128 ? 1 : 0;
    }
    return read;
  };
  const int fromOneTrack = readWithin(false);
  EXPECT_EQ(fromOneTrack, 3 * D88Image::kTrackCount);  // within the budget: no walk made twice
  EXPECT_EQ(readWithin(true), fromOneTrack);
}

TEST(Close, ForgetsTheFileAndTheSelection) {
  d88::ScratchDir dir;
  const std::string path = dir.put("a.d88", namedDisk("A", 2));
  D88Image image;
  d88image::FileIdentity identity{};
  EXPECT_FALSE(image.identity(&identity));
  ASSERT_TRUE(image.open(path.c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  ASSERT_NE(image.trackOffset(0), 0);
  ASSERT_TRUE(image.identity(&identity));
  D88Image other;
  ASSERT_TRUE(other.open(path.c_str()));
  d88image::FileIdentity same{};
  ASSERT_TRUE(other.identity(&same));
  EXPECT_EQ(same.volume, identity.volume);
  EXPECT_EQ(same.file, identity.file);
  // A failed selection and a close answer no table, as trackTableEntries.
  EXPECT_FALSE(image.selectDisk(5));
  EXPECT_EQ(image.trackOffset(0), 0);
  EXPECT_EQ(image.trackTableEntries(), 0);
  ASSERT_TRUE(image.selectDisk(0));
  image.close();
  EXPECT_EQ(image.trackOffset(0), 0);
  EXPECT_EQ(image.trackTableEntries(), 0);
  EXPECT_EQ(image.diskCount(), 0);
  EXPECT_FALSE(image.identity(&identity));
  EXPECT_FALSE(image.selectDisk(0));
}

// A budget spent, then raised again: the walks it cut short are walked anew.
TEST(Budget, RaisingItReadsWhatTheOldOneCutShort) {
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("b.d88", namedDisk("B", 4)).c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  image.setCostBudget(0);
  unsigned char buffer[256];
  D88Image::SectorRecord records[16];
  EXPECT_EQ(image.readSector(5, 2, 1, 3, 1, buffer, 256), 0);
  EXPECT_EQ(image.readTrackRecords(5, 0, records, 16).status, Status::kShort);
  image.setCostBudget(D88Image::kCostBudget);
  EXPECT_EQ(image.readSector(5, 2, 1, 3, 1, buffer, 256), 256);
  EXPECT_EQ(image.readTrackRecords(5, 0, records, 16).length, 16);
  ASSERT_TRUE(image.selectDisk(0));
  EXPECT_EQ(image.readSectors(5, 2, 1, 1, 1, buffer, 256), 256);
}

// Every entry of the table points at one long track: the kept walk answers
// each lookup and each page, and is charged for it, so a loop over all the
// tracks ends at the budget as fresh walks would.
TEST(Budget, AKeptWalkIsChargedAsIfRead) {
  Disk disk;
  std::vector<Sector>& track = disk.tracks[0];
  for (int i = 0; i < 4000; ++i) track.push_back(emptySector(100, 4000));
  track.back().r = 1;  // the one sector looked for, last
  for (int t = 1; t < D88Image::kTrackCount; ++t) disk.trackOffsetFields[t] = 0x2B0;
  d88::ScratchDir dir;
  D88Image image;
  ASSERT_TRUE(image.open(dir.put("one.d88", disk.build()).c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  // A budget for a few walks of the track: 4000 headers cost 128,000.
  image.setCostBudget(1000000);
  unsigned char buffer[16];
  int found = 0;
  for (int round = 0; round < 100; ++round) {
    for (int t = 0; t < D88Image::kTrackCount; ++t) {
      D88Image::SectorRecord rec{};
      found += image.findSectorRecord(t, 0xEE, 0, 1, 1, &rec) ? 1 : 0;
    }
  }
  EXPECT_TRUE(image.budgetReached());
  EXPECT_LE(found, 10);
  EXPECT_GE(found, 5);
  // Paging stops there too.
  D88Image::SectorRecord page[100];
  EXPECT_EQ(image.readTrackRecords(0, 0, page, 100).status, Status::kShort);
  EXPECT_EQ(image.readSector(0, 0xEE, 0, 1, 1, buffer, 16), 0);
}

#ifdef D88_TRY_ADDRESS_CAP
// Opens `path`, caps the address space a little above what the process uses,
// takes all the memory there is but 256 KiB and walks track 0 (1.5 MB of
// records for 65,535): exits 0 when the walk says kIoError with ENOMEM's words.
[[noreturn]] void walkWithoutRoom(const std::string& path) {
  D88Image image;
  if (!image.open(path.c_str()) || !image.selectDisk(0)) std::_Exit(2);
  char line[128] = {};
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fgets(line, sizeof line, statm) == nullptr) std::_Exit(3);
  std::fclose(statm);
  const long pages = std::strtol(line, nullptr, 10);  // the first field: the whole size
  if (pages <= 0) std::_Exit(3);
  const rlim_t cap =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (4 << 20);
  const struct rlimit limit = {cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
  // The heap's free room too (earlier tests freed some): a chain of blocks.
  void* chain = nullptr;
  while (void* block = std::malloc(32 << 10)) {  // NOLINT(cppcoreguidelines-no-malloc)
    *static_cast<void**>(block) = chain;
    chain = block;
  }
  for (int i = 0; i < 8 && chain != nullptr; ++i) {
    void* next = *static_cast<void**>(chain);
    std::free(chain);  // NOLINT(cppcoreguidelines-no-malloc)
    chain = next;
  }
  D88Image::SectorRecord records[1];
  const D88Image::Result page = image.readTrackRecords(0, 0, records, 1);
  const bool told = page.status == Status::kIoError &&
                    std::strcmp(image.ioErrorReason(), std::strerror(ENOMEM)) == 0;
  std::_Exit(told ? 0 : 1);
}
#endif

// A walk that finds no room for its records is a read error with its
// reason, not an abort: run in a child whose address space is capped just
// above what it uses.
TEST(Allocation, AWalkWithoutRoomIsAnIoError) {
#ifndef D88_TRY_ADDRESS_CAP
  GTEST_SKIP() << "the address-space cap is tried on Linux without a sanitizer";
#else
  Disk disk;
  std::vector<Sector>& track = disk.tracks[0];
  for (int i = 0; i < 65535; ++i) track.push_back(emptySector(1, 65535));
  d88::ScratchDir dir;
  const std::string path = dir.put("long.d88", disk.build());
  EXPECT_EXIT(walkWithoutRoom(path), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
