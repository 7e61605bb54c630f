// Each fault of a chain, an entry or a sector on a crafted disk: its name,
// and the bytes still read (every cluster taken, in full, then the length
// rule); listing notes for the FAT and truncated disks.
#include <functional>

#include "fs_support.h"

namespace {

using d88::Bytes;
using d88image::Fault;
using fst::Listed;

// The first n bytes of b; n must not exceed b.size().
Bytes cut(const Bytes& b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

// One crafted disk and what reading `path` from it must give. `build` is a function, so the image
// is made only when its case runs. `faults` is the exact set expected, not a minimum, and `data`
// includes the zeros that stand for lost sectors.
struct FaultCase {
  const char* name;
  std::function<Bytes()> build;
  const char* path;
  std::uint32_t faults;
  Bytes data;
};

const Bytes kData = fsb::counting(3 * 4096);

std::vector<FaultCase> cases() {
  return {
      {"chain-free",
       [] {
         auto d = fsb::n88Disk("2d");
         // An N88 2D cluster is 8 sectors of 256 bytes, so these 4096 bytes fill clusters 10 and
         // 11. The file is written with a good chain first and the link broken afterwards, since
         // file() sets the FAT itself.
         d.file("F", "", 0x80, {10, 11}, cut(kData, 4096));
         d.setFat(10, 12);  // 12 is free (0xFF)
         return d.disk.build();
       },
       "F", d88image::kFaultChainFree, cut(kData, 2048)},
      {"chain-reserved",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80, {10, 11}, cut(kData, 4096));
         // Cluster 74 starts at LSN 74 * 8 = 592 = 37 * 16, where the directory lies. The chain
         // stops before it, leaving the 2048 bytes of cluster 10.
         d.setFat(10, 74);
         return d.disk.build();
       },
       "F", d88image::kFaultChainReserved, cut(kData, 2048)},
      {"chain-bad-code",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80, {10, 11}, cut(kData, 4096));
         // The end codes count used sectors up from 0xC0, and 0xC8 already means all eight. A
         // cluster with an impossible end code is not taken, so cluster 11 is lost as a whole.
         d.setFat(11, 0xC9);  // past 0xC8 on 2D
         return d.disk.build();
       },
       "F", d88image::kFaultChainBadCode, cut(kData, 2048)},
      {"chain-bad-cluster",
       [] {
         auto d = fsb::fat12Disk();
         d.file("F", "BIN", {2, 3}, cut(kData, 2048));
         // 0xFF7 marks cluster 3 itself as bad, so only the 1024 bytes of cluster 2 are left. The
         // size field still says 2048, which brings the second fault.
         d.setFat(3, 0xFF7);
         return d.disk.build();
       },
       "F.BIN", d88image::kFaultChainBadCluster | d88image::kFaultSizeExceedsChain,
       cut(kData, 1024)},
      {"chain-loop",
       [] {
         auto d = fsb::huDisk("2d");
         d.file(0x01, "F", "", {10, 11}, cut(kData, 8192), 12000);
         // The chain now runs 10, 11, 10. Each cluster is taken once, which gives 8192 bytes
         // against a size field of 12000.
         d.setFat(11, 10);
         return d.disk.build();
       },
       "F", d88image::kFaultChainLoop | d88image::kFaultSizeExceedsChain, cut(kData, 8192)},
      {"chain-out-of-range",
       [] {
         auto d = fsb::fbasicDisk();
         d.file("F", 1, 0x00, 0xFF, {5, 6}, cut(kData, 4096));
         d.setFat(5, 0xA0);  // cluster 160 of 152
         return d.disk.build();
       },
       "F", d88image::kFaultChainOutOfRange, cut(kData, 2048)},
      {"first cluster out of range",
       [] {
         auto d = fsb::fbasicDisk();
         // Here the entry itself points past the last cluster, 151, so no cluster is taken and the
         // data is empty.
         d.slot(fsb::FBasic::entry("F", 1, 0, 0xFF, 170));
         return d.disk.build();
       },
       "F",
       d88image::kFaultChainOutOfRange,
       {}},
      {"cross-linked files",
       [] {
         auto d = fsb::fat12Disk();
         d.file("A", "BIN", {2, 3}, cut(kData, 2048));
         // B writes cluster 3 after A did, but with the same second half of the data, so A's bytes
         // still compare equal and only the sharing is at fault.
         d.file("B", "BIN", {4, 3}, cut(kData, 2048));
         return d.disk.build();
       },
       "A.BIN", d88image::kFaultCrossLinked, cut(kData, 2048)},
      {"cross-linked with the system area",
       [] {
         auto d = fsb::huDisk("2d");
         d.file(0x01, "F", "", {10}, cut(kData, 100), 100);
         // The size field of 100 ends the data inside cluster 10, so no directory bytes reach the
         // result.
         d.setFat(10, 1);  // on into the directory's cluster
         return d.disk.build();
       },
       "F", d88image::kFaultCrossLinked, cut(kData, 100)},
      {"size-exceeds-chain",
       [] {
         auto d = fsb::huDisk("2d");
         d.file(0x01, "F", "", {10}, cut(kData, 4096), 9000);
         return d.disk.build();
       },
       "F", d88image::kFaultSizeExceedsChain, cut(kData, 4096)},
      {"chain-longer-than-size",
       [] {
         auto d = fsb::fat12Disk();
         d.file("F", "BIN", {2, 3}, cut(kData, 2048));
         // Bytes 28 to 31 of a FAT directory entry are its size, little-endian. The new value 100
         // needs one cluster while the chain keeps two.
         d.disk.put(d.rootLsn, 28, {100, 0, 0, 0});
         return d.disk.build();
       },
       "F.BIN", d88image::kFaultChainLongerThanSize, cut(kData, 100)},
      {"bad-attribute",
       [] {
         auto d = fsb::n88Disk("2d");
         // 0x80 alone is a plain binary file; the added 0x04 raises the fault, and the contents
         // are still read.
         d.file("F", "", 0x80 | 0x04, {10}, cut(kData, 256));
         return d.disk.build();
       },
       "F", d88image::kFaultBadAttribute, cut(kData, 256)},
      {"bad-attribute (F-BASIC flag)",
       [] {
         auto d = fsb::fbasicDisk();
         // The ASCII flag is 0x00 or 0xFF in a sound entry, and 0x12 is neither.
         d.file("F", 1, 0x12, 0xFF, {0}, cut(kData, 256));
         return d.disk.build();
       },
       "F", d88image::kFaultBadAttribute, cut(kData, 256)},
      {"missing-sector",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80, {10}, cut(kData, 768));
         auto& track = d.disk.disk.tracks[5];  // cluster 10 = LSN 80 = track 5 R1
         track.erase(track.begin() + 1);       // R2
         return d.disk.build();
       },
       "F", d88image::kFaultMissingSector,
       [] {
         // The lost second sector becomes 256 zeros rather than being left out, so that the third
         // keeps its offset 512.
         Bytes b = cut(kData, 768);
         std::fill(b.begin() + 256, b.begin() + 512, 0);
         return b;
       }()},
      {"short-sector",
       [] {
         auto d = fsb::fat12Disk();
         d.file("F", "BIN", {2}, cut(kData, 700));
         // Cluster 2 starts at dataLsn, so this is the file's second sector. Its 100 remaining
         // bytes follow the 512 of the first, and zeros begin at offset 612.
         d.disk.sector(d.dataLsn + 1).resize(100);
         return d.disk.build();
       },
       "F.BIN", d88image::kFaultShortSector,
       [] {
         Bytes b = cut(kData, 700);
         std::fill(b.begin() + 612, b.end(), 0);
         return b;
       }()},
  };
}

TEST(Faults, EachNamedAndTheDataAsTheRulesSay) {
  for (const FaultCase& c : cases()) {
    SCOPED_TRACE(c.name);
    Listed listed(c.build());
    ASSERT_TRUE(listed.recognised) << listed->refusal();
    std::uint32_t faults = 0;
    const Bytes got = listed.read(c.path, &faults);
    // Comparing the names instead of the bits makes a failure readable. The size is checked on its
    // own for the same reason, before the bytes.
    EXPECT_EQ(Listed::faultNames(faults), Listed::faultNames(c.faults));
    EXPECT_EQ(got.size(), c.data.size());
    EXPECT_EQ(got, c.data);
  }
}

TEST(Faults, CrossLinksMarkEveryHolderButNotDeletedOnes) {
  auto d = fsb::fat12Disk();
  d.file("A", "BIN", {2, 3}, cut(kData, 2048));
  d.file("B", "BIN", {4, 3}, cut(kData, 2048));
  d.file("C", "BIN", {5}, cut(kData, 100));
  // A first name byte of 0xE5 marks the entry as deleted. It still names cluster 5, which belongs
  // to C, so C would be cross-linked if deleted entries counted as holders.
  d.rootSlot(
      fsb::Fat12::entry("\xE5"
                        "OLD",
                        "BIN", 0, 5, 100));
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  EXPECT_EQ(listed.at("A.BIN").faults, d88image::kFaultCrossLinked);
  EXPECT_EQ(listed.at("B.BIN").faults, d88image::kFaultCrossLinked);
  EXPECT_EQ(listed.at("C.BIN").faults, 0u);
}

TEST(Faults, FaultNamesAreUniqueAndComplete) {
  std::vector<std::string> names;
  for (int b = 0; b < d88image::kFaultCount; ++b) {
    const std::string n = d88image::faultName(1u << b);
    EXPECT_FALSE(n.empty()) << b;
    EXPECT_EQ(std::count(names.begin(), names.end(), n), 0) << n;
    names.push_back(n);
  }
  // 3 is two fault bits at once; a name exists only for a single bit, and other masks give an
  // empty string.
  EXPECT_STREQ(d88image::faultName(3), "");
}

TEST(Notes, FatCopiesDifferAndSystemSectorsMissing) {
  auto d = fsb::n88Disk("2d");
  d.file("F", "", 0x80, {10}, cut(kData, 256));
  // Byte 10 of the sector is the FAT entry of F's only cluster. Were copy 2 used, the chain would
  // go on to cluster 0x33 = 51 and the read below would differ.
  d.disk.sector(37 * 16 + 14)[10] = 0x33;  // copy 2 differs
  Listed copies(d.disk.build());
  ASSERT_TRUE(copies.recognised);
  ASSERT_EQ(copies->noteCount(), 1);
  EXPECT_STREQ(copies->note(0), "fat-copies-differ (copy 1 used)");
  EXPECT_EQ(copies.read("F"), cut(kData, 256));  // copy 1 used
  EXPECT_FALSE(copies->systemSectorFault());

  auto hu = fsb::huDisk("2d");
  hu.file(0x01, "F", "", {10}, cut(kData, 100), 100);
  auto& track1 = hu.disk.disk.tracks[1];
  // Track 1 begins at LSN 16, so index 3 is LSN 19. F's entry is in the first directory sector and
  // is not touched.
  track1[3].data.resize(10);  // directory LSN 19 short
  Listed dirShort(hu.disk.build());
  ASSERT_TRUE(dirShort.recognised);
  EXPECT_TRUE(dirShort->systemSectorFault());
  ASSERT_EQ(dirShort->noteCount(), 1);
  EXPECT_STREQ(dirShort->note(0), "short-sector in the directory");
}

TEST(Faults, TheCostBudgetStopsARead) {
  auto d = fsb::huDisk("2d");
  d.file(0x01, "BIG", "", {10, 11, 12}, cut(kData, std::size_t{3} * 4096), 3 * 4096);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  // The budget is set after the listing is made, so it is the read that runs into it. How many
  // bytes arrive is left open: there must be fewer than 12288, and they must be a true beginning
  // of the file.
  listed.image.setCostBudget(std::int64_t{2} * 4096);  // the bytes of two of its three clusters
  std::uint32_t faults = 0;
  const Bytes got = listed.read("BIG", &faults);
  EXPECT_NE(faults & d88image::kFaultBudget, 0u) << Listed::faultNames(faults);
  EXPECT_LT(got.size(), kData.size());
  EXPECT_EQ(got, cut(kData, got.size()));  // what came is right
}

TEST(TruncatedDisk, TracksCutShortAreNotedAndTheirSectorsMissing) {
  auto d = fsb::huDisk("2d");
  d.file(0x01, "EARLY", "", {2}, cut(kData, 4096), 4096);
  d.file(0x01, "LATE", "", {70}, cut(kData, 4096), 4096);
  Bytes image = d.disk.build();
  // Cluster 70 starts at LSN 1120 = track 70: cut the file inside it.
  const std::size_t track70 = 0x2B0 + static_cast<std::size_t>(70) * 16 * (16 + 256);
  // 0x2B0 is the size of the image header, and each stored sector has 16 header bytes before its
  // 256 of data. The cut leaves three whole sectors of track 70 and half of the fourth's header,
  // so 3 * 256 = 768 bytes of LATE survive.
  image.resize(track70 + std::size_t{3} * (16 + 256) + 8);
  Listed listed(image);
  ASSERT_TRUE(listed.recognised) << listed->refusal();
  EXPECT_EQ(listed.read("EARLY"), cut(kData, 4096));
  std::uint32_t faults = 0;
  const Bytes late = listed.read("LATE", &faults);
  // The length comes from the size field, not from the sectors found, so it stays 4096.
  EXPECT_EQ(late.size(), 4096u);
  EXPECT_EQ(Listed::faultNames(faults), "missing-sector");
  EXPECT_EQ(cut(late, 768), cut(kData, 768));
  bool noted = false;
  for (int i = 0; i < listed->noteCount(); ++i) {
    noted = noted || std::string(listed->note(i)) == "truncated-track 70";
  }
  EXPECT_TRUE(noted);
}

TEST(TruncatedDisk, EveryCutOfASmallDiskListsWithoutHarm) {
  // 40 sectors of 512 bytes with one sector per cluster, so 1000 bytes take clusters 2 and 3.
  auto d = fsb::fat12Disk({512, 1, 1, 2, 16, 40, 0xF9, 1, 10, 1, true, false});
  d.file("A", "BIN", {2, 3}, cut(kData, 1000));
  const Bytes whole = d.disk.build();
  // A stored sector takes 16 + 512 = 528 bytes, so steps of 97 cut each one in at least five
  // places, in headers as well as in data.
  for (std::size_t n = 0; n < whole.size(); n += 97) {
    Listed listed(cut(whole, n));
    // A cut may cost the disk its recognition or the file its entry, and both are accepted. Where
    // A.BIN is still found, its read must stay within the size field.
    if (!listed.recognised) continue;
    const int i = listed.find("A.BIN");
    if (i < 0) continue;
    const Bytes got = listed.read("A.BIN");
    EXPECT_LE(got.size(), 1000u) << n;
  }
}

}  // namespace
