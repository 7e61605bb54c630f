// Every file system and variant: detected by name, with a fragmented file
// and an empty one read back byte for byte by its length rule; one object
// opened on disk after disk lists each as a fresh one does.
#include <functional>
#include <sstream>

#include "fs_samples.h"
#include "fs_support.h"

namespace {

using d88::Bytes;
using d88image::FileSystem;
using fst::Listed;

// Builds small disk images in memory, opens them through Listed and compares what FileSystem
// reports with what was put in. The table-driven test takes one disk per variant through
// detection, entry lookup and a whole-file read. The Detection tests then alter single bytes of a
// built image to force a refusal, or to tempt a reader into the wrong variant. The Reuse test
// turns each open into one string, so that a FileSystem carried from disk to disk can be compared
// with a new one, and state left by an earlier disk shows as a difference.
struct Variant {
  const char* name;
  const char* variant;
  std::function<Bytes()> build;
  const char* path;  // of a fragmented binary file, holding fsb::counting(kLength)
  int length;
  const char* empty;  // of an empty file, or ""
};

// Each GAME or DATA chain steps back to a lower cluster after its first, so the file can only be
// read by following the links, not by running on through neighbouring clusters. The builders are
// stored as functions, so a disk is made only when its own test runs.
const Variant kVariants[] = {
    {"n88", "n88-2d",
     [] {
       // 4,864 bytes are 19 sectors of 256: two full clusters of 8 sectors, then 3 sectors of the
       // last one. The length is a whole number of sectors, unlike the Hu-BASIC and FAT12 files
       // below.
       auto d = fsb::n88Disk("2d");
       d.file("GAME", "BIN", 0x80, {10, 3, 50}, fsb::counting(2048 * 2 + 256 * 3));
       return d.disk.build();
     },
     "GAME.BIN", 2048 * 2 + 256 * 3, ""},
    {"n88", "n88-2dd",
     [] {
       auto d = fsb::n88Disk("2dd");
       d.file("GAME", "BIN", 0x80, {90, 3}, fsb::counting(4096 + 1024));
       return d.disk.build();
     },
     "GAME.BIN", 4096 + 1024, ""},
    {"n88", "n88-2hd",
     [] {
       auto d = fsb::n88Disk("2hd");
       d.file("GAME", "BIN", 0x80, {100, 2}, fsb::counting(26 * 256 + 512));
       return d.disk.build();
     },
     "GAME.BIN", 26 * 256 + 512, ""},
    {"hubasic", "hubasic-2d",
     [] {
       auto d = fsb::huDisk("2d");
       // 9,000 is no multiple of 256 (35 sectors and 40 bytes), so the read has to stop inside a
       // sector, at the length given with the entry.
       d.file(0x01, "GAME", "Bin", {20, 5, 70}, fsb::counting(9000), 9000);
       d.file(0x01, "EMPTY", "", {}, {}, 0);
       return d.disk.build();
     },
     "GAME.Bin", 9000, "EMPTY"},
    {"hubasic", "hubasic-2dd",
     [] {
       auto d = fsb::huDisk("2dd");
       // Clusters 280 and 256 do not fit in one byte, so this chain also needs cluster numbers
       // wider than 8 bits.
       d.file(0x01, "GAME", "Bin", {280, 5, 127, 256}, fsb::counting(12345), 12345);
       return d.disk.build();
     },
     "GAME.Bin", 12345, ""},
    {"hubasic", "hubasic-2hd",
     [] {
       auto d = fsb::huDisk("2hd");
       d.file(0x01, "GAME", "Bin", {377, 3}, fsb::counting(6000), 6000);
       return d.disk.build();
     },
     "GAME.Bin", 6000, ""},
    {"fbasic", "fbasic-2d",
     [] {
       auto d = fsb::fbasicDisk();
       d.file("DATA", 1, 0x00, 0xFF, {7, 2, 151}, fsb::counting(2048 * 2 + 256));
       return d.disk.build();
     },
     "DATA", 2048 * 2 + 256, ""},
    {"fat12", "fat12-bpb",
     [] {
       auto d = fsb::fat12Disk();
       // With clusters of 1,024 bytes, 2,500 bytes fill two and take 452 bytes of the third.
       d.file("GAME", "BIN", {9, 4, 700}, fsb::counting(2500));
       d.file("EMPTY", "TXT", {}, {});
       return d.disk.build();
     },
     "GAME.BIN", 2500, "EMPTY.TXT"},
};

class VariantTest : public ::testing::TestWithParam<Variant> {};

TEST_P(VariantTest, DetectedAndRead) {
  const Variant& v = GetParam();
  Listed listed(v.build());
  // Stops here on a refusal, since the lookups below need entries: Listed::at falls back to entry
  // 0 when a path is not found.
  ASSERT_TRUE(listed.recognised) << listed->refusal();
  EXPECT_STREQ(listed->name(), v.name);
  EXPECT_STREQ(listed->variant(), v.variant);
  const d88image::FileEntry& e = listed.at(v.path);
  EXPECT_EQ(e.length, v.length);
  std::uint32_t faults = 0;
  const Bytes got = listed.read(v.path, &faults);
  EXPECT_EQ(got, fsb::counting(v.length));
  EXPECT_EQ(faults, 0u) << Listed::faultNames(faults);
  if (*v.empty != '\0') {
    EXPECT_EQ(listed.at(v.empty).length, 0);
    EXPECT_TRUE(listed.read(v.empty).empty());
  }
  // A well-formed disk must raise no notes; each one is reported as a failure of its own, with its
  // text.
  for (int i = 0; i < listed->noteCount(); ++i) ADD_FAILURE() << "note: " << listed->note(i);
}

INSTANTIATE_TEST_SUITE_P(EveryVariant, VariantTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) {
                           std::string n = info.param.variant;
                           // GoogleTest does not accept '-' or '.' in a parameterised test name,
                           // so "n88-2d" becomes "n88_2d".
                           for (char& c : n) {
                             if (c == '-' || c == '.') c = '_';
                           }
                           return n;
                         });

TEST(Detection, EachReaderRefusesABlankDisk) {
  Listed listed(fsb::blankDisk(80, 16, 1).build());
  EXPECT_FALSE(listed.recognised);
  const std::string refusal = listed->refusal();
  // rfind from position 0 matches only at the very start, so this checks the prefix and that
  // fat12's reason comes first; the others may follow in any order.
  EXPECT_EQ(refusal.rfind("no file system recognised: fat12: ", 0), 0u) << refusal;
  for (const char* name : {" | fbasic: ", " | n88: ", " | hubasic: "}) {
    EXPECT_NE(refusal.find(name), std::string::npos) << refusal;
  }
  for (int r = 0; r < FileSystem::kReaderCount; ++r) {
    EXPECT_STRNE(listed->readerRefusal(r), "") << FileSystem::readerName(r);
  }
  EXPECT_EQ(listed->entryCount(), 0);
}

TEST(Detection, A2ddDiskIsNotRead2dEvenWithThe2dMarks) {
  auto d = fsb::n88Disk("2dd");
  // The 2D FAT marks too (track 37 of a 2DD disk is a data track).
  const long fat2d = 37 * 16 + 13;
  // At two clusters to a track, entries 74 and 75 stand for track 37 itself (37 * 2 = 74), the
  // track that a 2D disk reserves.
  d.disk.sector(fat2d)[74] = 0xFE;
  d.disk.sector(fat2d)[75] = 0xFE;
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  EXPECT_STREQ(listed->variant(), "n88-2dd");
}

TEST(Detection, StandardFat12LayoutsWithoutABpb) {
  struct Case {
    const char* variant = "";
    fsb::Fat12Params p;
  };
  const Case cases[] = {
      {"fat12-pc98-2hd", {1024, 1, 1, 2, 192, 1232, 0xFE, 2, 8, 2, false, false}},
      {"fat12-2dd-640k", {512, 2, 1, 2, 112, 1280, 0xFB, 2, 8, 2, false, false}},
      {"fat12-1dd-360k", {512, 2, 1, 2, 112, 720, 0xF8, 2, 9, 1, false, true}},
  };
  for (const Case& c : cases) {
    auto d = fsb::fat12Disk(c.p);
    // Each layout gives 1,031 bytes, one full cluster and 7 bytes more, so a wrong cluster size or
    // data start shows in the bytes read.
    d.file("A", "TXT", {2, 3}, fsb::counting(c.p.bytesPerSector * c.p.sectorsPerCluster + 7));
    Listed listed(d.disk.build());
    ASSERT_TRUE(listed.recognised) << c.variant << ": " << listed->refusal();
    EXPECT_STREQ(listed->variant(), c.variant);
    EXPECT_EQ(listed.read("A.TXT"), fsb::counting(c.p.bytesPerSector * c.p.sectorsPerCluster + 7))
        << c.variant;
  }
}

TEST(Detection, ABpbThatDisagreesWithTheTrackIsRefused) {
  fsb::Fat12Params p;
  p.sectorsPerTrack = 9;
  auto d = fsb::fat12Disk(p);
  d.disk.sector(0)[24] = 8;    // the BPB says 8 sectors per track
  d.disk.sector(1)[0] = 0xF0;  // and no standard layout has this media byte on 9 x 512
  Listed listed(d.disk.build());
  EXPECT_FALSE(listed.recognised);
  EXPECT_NE(std::string(listed->readerRefusal(0)).find("disagrees with track 1"), std::string::npos)
      << listed->readerRefusal(0);
}

TEST(Detection, Fat16IsRefused) {
  fsb::Fat12Params p;
  // One sector per cluster keeps the cluster count close to the sector count. At two, 8,000
  // sectors would make fewer than 4,000 clusters, still within FAT12's limit of 4,084.
  p.sectorsPerCluster = 1;
  p.totalSectors = 1440;
  auto d = fsb::fat12Disk(p);
  // A zero 16-bit sector total at bytes 19 and 20 hands the count over to the 32-bit field at byte
  // 32.
  d.disk.sector(0)[19] = 0;
  d.disk.sector(0)[20] = 0;
  // 8,000 sectors in the 32-bit field: more clusters than FAT12 counts.
  d.disk.sector(0)[32] = 0x40;
  // Low byte first: 0x40, 0x1F is 0x1F40, which is 8,000.
  d.disk.sector(0)[33] = 0x1F;
  Listed listed(d.disk.build());
  EXPECT_FALSE(listed.recognised);
  EXPECT_NE(std::string(listed->readerRefusal(0)).find("FAT16"), std::string::npos)
      << listed->readerRefusal(0);
}

// Everything an open of the selected disk of `image` tells, with the count
// and a hash of each file's bytes.
std::string listingOf(FileSystem& fs, d88image::D88Image& image) {
  std::ostringstream out;
  // The open must run before the getters in the same expression; C++17 evaluates the operands of
  // << from left to right.
  out << fs.open(image, shiftJisCharacter) << " [" << fs.refusal() << "] " << fs.name() << " "
      << fs.variant() << " [" << fs.evidence() << "] [" << fs.label() << "] "
      << fs.systemSectorFault() << "\n";
  for (int r = 0; r < FileSystem::kReaderCount; ++r) out << fs.readerRefusal(r) << "\n";
  for (int i = 0; i < fs.noteCount(); ++i) out << "note " << fs.note(i) << "\n";
  for (int i = 0; i < fs.entryCount(); ++i) {
    const d88image::FileEntry& e = fs.entry(i);
    // Starts as an empty string, so that there is something defined to print if hostPath gives no
    // path.
    char path[1024] = "";
    fs.hostPath(i, path, sizeof path);
    out << path << " [" << e.name << "] " << e.type << " " << e.deleted << e.directory << " "
        << e.attributes << " " << e.sizeField << " " << e.length << " " << e.firstCluster << " "
        << e.clusterCount << " " << e.load << " " << e.exec << " " << e.end << " " << e.imageLength
        << " " << e.year << "-" << e.month << "-" << e.day;
    // A count and a hash stand in for the contents, which keeps the string short even for a file
    // of 700 KiB. An empty file leaves the starting hash unchanged.
    struct Digest {
      std::uint64_t count = 0;
      std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    } digest;
    const std::uint32_t faults = fs.readFile(
        i,
        [](void* context, const unsigned char* data, std::size_t length) {
          auto* d = static_cast<Digest*>(context);
          for (std::size_t k = 0; k < length; ++k) d->hash = (d->hash ^ data[k]) * 1099511628211u;
          d->count += length;
          return true;
        },
        &digest);
    out << " faults " << Listed::faultNames(faults) << " bytes " << digest.count << " "
        << digest.hash << "\n";
  }
  return out.str();
}

TEST(Reuse, OneObjectListsEachDiskAsAFreshOneDoes) {
  std::vector<Bytes> disks;
  for (const fsb::Sample& sample : fsb::samples()) disks.push_back(sample.image);
  // FAT12 with every cluster of its data area in one file's chain, then a
  // FAT12 disk whose FAT is one sector, shorter than its clusters need:
  // the entries past it read as free, whatever a disk before left.
  auto big = fsb::fat12Disk();
  std::vector<int> chain;
  // Clusters 2 to 701 are 700 clusters, which 700 * 1,024 bytes fill exactly.
  for (int c = 2; c < 702; ++c) chain.push_back(c);
  big.file("BIG", "BIN", chain, fsb::counting(700 * 1024));
  disks.push_back(big.disk.build());
  fsb::Fat12Params shortFat;
  // One sector of 512 bytes holds 341 whole 12-bit entries, so clusters from 342 on have none.
  shortFat.sectorsPerFat = 1;
  auto small = fsb::fat12Disk(shortFat);
  small.file("LOW", "BIN", {5, 6}, fsb::counting(1500));
  // Writes only the directory entry. Its first cluster, 400, lies past the short FAT but inside
  // BIG's chain on the disk before, so links kept from that disk would be followed here instead of
  // reading as free.
  small.rootSlot(fsb::Fat12::entry("HIGH", "BIN", 0x20, 400, 3000));
  disks.push_back(small.disk.build());
  disks.push_back(fsb::blankDisk(80, 16, 1).build());
  const int count = static_cast<int>(disks.size());

  std::vector<std::string> fresh;
  for (int k = 0; k < count; ++k) {
    Listed listed(disks[static_cast<std::size_t>(k)]);
    // A new object for each disk, apart from the one Listed has already opened; only the image is
    // borrowed from Listed.
    FileSystem own;
    fresh.push_back(listingOf(own, listed.image));
  }
  // The short-FAT disk is last but one, before the blank disk. These two checks make sure it does
  // show the entry and the fault, so that the comparison below covers that case.
  EXPECT_NE(fresh[static_cast<std::size_t>(count - 2)].find("HIGH.BIN"), std::string::npos);
  EXPECT_NE(fresh[static_cast<std::size_t>(count - 2)].find("chain-free"), std::string::npos);

  // Every disk in one file, opened by one object forwards then backwards:
  // each disk after a larger one and after a smaller one.
  Listed all(d88::concat(disks));
  FileSystem shared;
  for (int pass = 0; pass < 2; ++pass) {
    for (int step = 0; step < count; ++step) {
      // The second pass runs from the last disk to the first, so the short-FAT disk follows BIG in
      // the first pass and the blank disk in the second.
      const int k = pass == 0 ? step : count - 1 - step;
      // listingOf opens whichever disk is selected, so a failed selection would compare the wrong
      // disk; the test stops instead.
      ASSERT_TRUE(all.image.selectDisk(k));
      EXPECT_EQ(listingOf(shared, all.image), fresh[static_cast<std::size_t>(k)])
          << "disk " << k << ", pass " << pass;
    }
  }
}

}  // namespace
