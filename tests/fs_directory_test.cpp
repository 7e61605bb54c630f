// Sub-directories of Hu-BASIC and FAT12: listed recursively under their
// directory's host name, each directory cluster entered once, depth bounded.
#include "fs_support.h"

namespace {

using d88::Bytes;
using fst::Listed;

TEST(Directories, HuBasicSubDirectoriesListedUnderTheirNames) {
  auto d = fsb::huDisk("2d");
  d.slot(fsb::Hu::entry(0x80, "SUB", "", 0, 10));
  d.file(0x01, "TOP", "", {13}, fsb::counting(10), 10);
  // Cluster 10 is filled with 0xFF first, because the two slots below are written into the same
  // cluster and a later fill would wipe them. The layout is a copy whose setFat goes through d, so
  // the link lands in this disk's FAT.
  fsb::placeChain(
      d.disk,
      [&] {
        fsb::Layout l = d.layout;
        l.setFat = [&](int g, unsigned code) { d.setFat(g, code); };
        return l;
      }(),
      {10}, Bytes(4096, 0xFF));
  // A Hu-BASIC cluster is 16 sectors of 256 bytes, so cluster 10 starts at LSN 160 and cluster 11,
  // holding FILE, at LSN 176.
  d.slotAt(160, 0, fsb::Hu::entry(0x01, "FILE", "Bin", 5, 11));
  d.slotAt(160, 1, fsb::Hu::entry(0x80, "SUB", "", 0, 1));  // the system area
  d.setFat(11, 0x80);
  d.disk.put(176, 0, {'h', 'e', 'l', 'l', 'o'});
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  // The root's entries come before those of SUB. SUB/SUB is listed as an entry, but nothing is
  // listed below it.
  EXPECT_EQ(listed.paths(), (std::vector<std::string>{"SUB", "TOP", "SUB/FILE.Bin", "SUB/SUB"}));
  EXPECT_EQ(listed.read("SUB/FILE.Bin"), (Bytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_TRUE(listed.at("SUB").directory);
  EXPECT_STREQ(listed.at("SUB").type, "dir");
  EXPECT_EQ(listed.at("SUB/FILE.Bin").depth, 1);
  EXPECT_EQ(listed.at("SUB/SUB").faults & d88image::kFaultDirLoop, d88image::kFaultDirLoop);
  EXPECT_EQ(listed->fileCount(), 2);
  char shown[256];
  ASSERT_TRUE(listed->displayPath(listed.find("SUB/FILE.Bin"), shown, sizeof shown));
  EXPECT_STREQ(shown, "SUB/FILE.Bin");
}

fsb::Fat12 nested(int levels) {
  auto d = fsb::fat12Disk();
  // D1 at cluster 10 in the root, each Dk holding D(k+1) at cluster 10+k.
  d.rootSlot(fsb::Fat12::entry("D1", "", 0x10, 10, 0));
  for (int k = 1; k <= levels; ++k) {
    const int c = 9 + k;
    d.setFat(c, 0xFFF);
    d.dirSlot(c, 0, fsb::Fat12::entry(".", "", 0x10, static_cast<unsigned>(c), 0));
    // The parent of D1 is the root, which FAT writes as cluster 0. For k = 3 the directory is
    // cluster 12 and its parent 11.
    d.dirSlot(c, 1,
              fsb::Fat12::entry("..", "", 0x10, k == 1 ? 0 : static_cast<unsigned>(c - 1), 0));
    if (k < levels) {
      d.dirSlot(c, 2,
                fsb::Fat12::entry("D" + std::to_string(k + 1), "", 0x10,
                                  static_cast<unsigned>(c + 1), 0));
    }
  }
  return d;
}

// D1 has depth 0, so D8 has depth 7 and seven parents. It is the last one listed and alone carries
// the fault; D9 and D10 exist on the disk but never appear.
TEST(Directories, Fat12DepthEightIsListedButNotEntered) {
  auto d = nested(10);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  const auto paths = listed.paths();
  ASSERT_EQ(paths.size(), 8u);
  EXPECT_EQ(paths.back(), "D1/D2/D3/D4/D5/D6/D7/D8");
  for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
    EXPECT_EQ(listed.at(paths[i]).faults, 0u) << paths[i];
  }
  EXPECT_EQ(listed.at(paths.back()).faults, d88image::kFaultDirTooDeep);
}

TEST(Directories, Fat12DirectoryLoopsAreListedNotEntered) {
  auto d = nested(2);
  // With two levels D2 is cluster 11 and has only its dot entries, so slots 2 and 3 are free for
  // these.
  d.dirSlot(11, 2, fsb::Fat12::entry("BACK", "", 0x10, 10, 0));  // D2/BACK -> D1
  d.dirSlot(11, 3, fsb::Fat12::entry("ZERO", "", 0x10, 0, 0));   // below cluster 2
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  EXPECT_EQ(listed.paths(), (std::vector<std::string>{"D1", "D1/D2", "D1/D2/BACK", "D1/D2/ZERO"}));
  EXPECT_NE(listed.at("D1/D2/BACK").faults & d88image::kFaultDirLoop, 0u);
  EXPECT_NE(listed.at("D1/D2/ZERO").faults & d88image::kFaultDirLoop, 0u);
}

}  // namespace
