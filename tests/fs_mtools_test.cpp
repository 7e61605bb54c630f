// FAT12 against mtools: for each generated image whose names are legal 8.3
// names, `mdir -/ -b -a` on a raw dump of the logical sectors names the
// same entries in the same order, and `mcopy -n` gives the same bytes.
// Skipped when mtools is not installed.
#include <cstdio>
#include <sstream>

#include "fs_support.h"

namespace {

using d88::Bytes;
using fst::Listed;

bool haveMtools() { return d88::onPath("mdir") && d88::onPath("mcopy"); }

// Runs an mtools program with the configuration `rc`; its standard output.
std::string run(const d88::ScratchDir& dir, const std::string& rc, const std::string& program,
                const std::vector<std::string>& args) {
  // mtools takes the file named by MTOOLSRC as configuration, so the test's settings come from its
  // scratch directory.
  d88::RunOptions options;
  options.environment = {{"MTOOLSRC", rc}};
  return d88::runProgram(dir.path(), program, args, options).out;
}

// The logical sectors in order; without a BPB the standard one is written
// into the dump's LSN 0, so that mtools knows the layout too.
Bytes rawDump(fsb::Fat12& d) {
  // Sector n must lie at offset n * bytesPerSector, since mtools finds everything by position. An
  // LSN that the image does not hold is therefore written as zeros and not skipped.
  Bytes dump;
  for (long lsn = 0; lsn < d.p.totalSectors; ++lsn) {
    Bytes s;
    try {
      s = d.disk.sector(lsn);
    } catch (const std::exception&) {
      s.assign(static_cast<std::size_t>(d.p.bytesPerSector), 0);
    }
    dump.insert(dump.end(), s.begin(), s.end());
  }
  // Only the dump is changed. The disk that is listed keeps no BPB, so its layout has to be
  // recognised without one.
  if (!d.p.writeBpb) {
    // Stores a 16-bit value low byte first: 1232 = 0x04D0 becomes D0 04.
    auto le16 = [&](std::size_t at, int v) {
      dump[at] = static_cast<std::uint8_t>(v & 0xFF);
      dump[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    dump[0] = 0xEB, dump[1] = 0x3C, dump[2] = 0x90;
    le16(11, d.p.bytesPerSector);
    dump[13] = static_cast<std::uint8_t>(d.p.sectorsPerCluster);
    le16(14, d.p.reserved);
    dump[16] = static_cast<std::uint8_t>(d.p.fats);
    le16(17, d.p.rootEntries);
    le16(19, d.p.totalSectors);
    dump[21] = static_cast<std::uint8_t>(d.p.media);
    le16(22, d.p.sectorsPerFat);
    le16(24, d.p.sectorsPerTrack);
    le16(26, d.p.heads);
  }
  return dump;
}

// The disk is kept in its editable form because both sides of the comparison are made from it: the
// image that is listed and the raw dump for mtools.
struct Image {
  const char* name;
  fsb::Fat12 disk;
};

std::vector<Image> images() {
  std::vector<Image> out;
  {
    auto d = fsb::fat12Disk();
    d.rootSlot(fsb::Fat12::entry("VOLUME", "", 0x08, 0, 0));
    // The chain jumps forwards and backwards, and its last cluster holds 3500 - 3 * 1024 = 428
    // bytes.
    d.file("FRAG", "BIN", {20, 4, 300, 5}, fsb::counting(3500));
    d.file("EMPTY", "TXT", {}, {});
    d.file("ONE", "", {6}, fsb::counting(1));
    d.file("EXACT", "DAT", {7, 8}, fsb::counting(2048));
    d.file("GONE", "TXT", {9}, fsb::counting(10));
    // Entries are 32 bytes long and GONE is the sixth after VOLUME, FRAG, EMPTY, ONE and EXACT, so
    // it starts at 5 * 32. Adding or removing a file above it moves this offset.
    d.disk.sector(d.rootLsn)[std::size_t{5} * 32] = 0xE5;
    // 0x27 sets read-only, hidden, system and archive together; mdir shows hidden entries only
    // with -a.
    d.file("HIDDEN", "SYS", {10}, fsb::counting(700), 0x27);
    // SUB at cluster 11 holds IN.TXT (12) and DEEPER (13) holding LAST.BIN (14, 15).
    d.rootSlot(fsb::Fat12::entry("SUB", "", 0x10, 11, 0));
    d.setFat(11, 0xFFF);
    d.dirSlot(11, 0, fsb::Fat12::entry(".", "", 0x10, 11, 0));
    d.dirSlot(11, 1, fsb::Fat12::entry("..", "", 0x10, 0, 0));
    d.dirSlot(11, 2, fsb::Fat12::entry("IN", "TXT", 0x20, 12, 600));
    d.setFat(12, 0xFFF);
    d.disk.write(d.layout.clusterLsn(12), fsb::text(600));
    d.dirSlot(11, 3, fsb::Fat12::entry("DEEPER", "", 0x10, 13, 0));
    d.setFat(13, 0xFFF);
    d.dirSlot(13, 0, fsb::Fat12::entry(".", "", 0x10, 13, 0));
    d.dirSlot(13, 1, fsb::Fat12::entry("..", "", 0x10, 11, 0));
    // LAST starts in the higher cluster: 15 holds its first 1024 bytes and 14 the other 476.
    d.dirSlot(13, 2, fsb::Fat12::entry("LAST", "BIN", 0x20, 15, 1500));
    d.setFat(15, 14);
    d.setFat(14, 0xFFF);
    Bytes last = fsb::counting(1500, 7);
    d.disk.write(d.layout.clusterLsn(15), Bytes(last.begin(), last.begin() + 1024));
    d.disk.write(d.layout.clusterLsn(14), Bytes(last.begin() + 1024, last.end()));
    d.file("AFTER", "SUB", {16}, fsb::counting(5));
    out.push_back({"720k with a BPB", d});
  }
  {
    fsb::Fat12Params p{1024, 1, 1, 2, 192, 1232, 0xFE, 2, 8, 2, false, false};
    auto d = fsb::fat12Disk(p);
    d.file("PC98", "BIN", {2, 40, 3}, fsb::counting(2100));
    d.file("README", "DOC", {41}, fsb::text(900));
    out.push_back({"PC-98 2HD without a BPB", d});
  }
  {
    fsb::Fat12Params p{1024, 1, 1, 2, 224, 1232, 0xFE, 2, 8, 2, true, false};
    auto d = fsb::fat12Disk(p);
    for (int i = 0; i < 30; ++i) {
      // The sizes run from 1025 to 1025 + 34 * 29 = 2011, so each file needs exactly its two
      // clusters, and the last pair is 60 and 61.
      d.file("F" + std::to_string(i), "DAT", {2 + 2 * i, 3 + 2 * i},
             fsb::counting(1025 + 34 * i, i));
    }
    out.push_back({"1024-byte sectors with a BPB, 30 files", d});
  }
  {
    // One head with 9 sectors per track makes 720 / 9 = 80 tracks. The final flag leaves the odd
    // track numbers out of the image.
    fsb::Fat12Params p{512, 2, 1, 2, 112, 720, 0xF8, 2, 9, 1, false, true};
    auto d = fsb::fat12Disk(p);
    d.file("SIDE", "ONE", {2, 100}, fsb::counting(1500));
    out.push_back({"one-sided 360k, odd tracks not stored", d});
  }
  return out;
}

TEST(Mtools, ListingsAndBytesAgree) {
  if (!haveMtools()) GTEST_SKIP() << "mtools (mdir, mcopy) not installed";
  d88::ScratchDir dir;
  // The check is switched off so that mtools accepts the unusual layouts, and code page 932 makes
  // it decode names as the listing does.
  const std::string rc = dir.put("mtoolsrc", [] {
    const std::string t = "mtools_skip_check=1\ndefault_codepage=932\n";
    return Bytes(t.begin(), t.end());
  }());
  for (Image& image : images()) {
    SCOPED_TRACE(image.name);
    Listed listed(image.disk.disk.build());
    ASSERT_TRUE(listed.recognised) << listed->refusal();
    const std::string dump = dir.put("dump.img", rawDump(image.disk));
    std::istringstream lines(run(dir, rc, "mdir", {"-/", "-b", "-a", "-i", dump, "::"}));
    std::vector<std::string> theirs;
    for (std::string line; std::getline(lines, line);) {
      // Only lines that begin with the image's own prefix are entries, and the prefix is cut off
      // to leave the path.
      if (line.rfind("::/", 0) == 0) theirs.push_back(line.substr(3));
    }
    std::vector<std::string> ours;
    char path[1024];
    for (int i = 0; i < listed->entryCount(); ++i) {
      const auto& e = listed->entry(i);
      if (e.deleted) continue;
      ASSERT_TRUE(listed->displayPath(i, path, sizeof path));
      // mdir ends a directory's path with a slash in this form of listing, so ours gets one before
      // the lists are compared, order included.
      ours.push_back(std::string(path) + (e.directory ? "/" : ""));
    }
    EXPECT_EQ(ours, theirs);
    for (int i = 0; i < listed->entryCount(); ++i) {
      const auto& e = listed->entry(i);
      if (e.deleted || e.directory) continue;
      ASSERT_TRUE(listed->displayPath(i, path, sizeof path));
      const std::string out = (dir.path() / "out.bin").string();
      // The output name is used again for each file. Removing it first keeps the bytes of the file
      // before from passing for a copy that failed.
      std::remove(out.c_str());
      const std::string from = std::string("::/") + path;
      run(dir, rc, "mcopy", {"-n", "-i", dump, from, out});
      const Bytes mine = listed.read(path);
      EXPECT_EQ(mine, d88::readFile(out)) << path;
      EXPECT_EQ(e.faults, 0u) << path << ": " << Listed::faultNames(e.faults);
    }
  }
}

}  // namespace
