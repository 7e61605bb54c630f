// The length rule of every file type, the metadata each format keeps, and
// deleted entries listed apart and never read.
#include "fs_support.h"

namespace {

using d88::Bytes;
using fst::Listed;

// The body is taken by value, so the caller's bytes stay as they were and calls can be nested.
Bytes withTail(Bytes body, const Bytes& tail) {
  body.insert(body.end(), tail.begin(), tail.end());
  return body;
}

TEST(LengthRule, N88AsciiEndsAtTheFirst1AOfTheLastSector) {
  struct Case {
    const char* name;
    Bytes data;
    int length;
  };
  // Sector 2 is the last used one; a 0x1A in sector 1 is data.
  const Bytes early = withTail(Bytes(100, 'A'), withTail({0x1A}, Bytes(155, 'B')));
  // Each case is two sectors of 256 bytes. In MID the 0x1A at 100 is passed over and the first one
  // of sector 2, at 256 + 50 = 306, ends the text; the second one there has no effect. NONE has no
  // mark in sector 2 and keeps all 512 bytes. In ATZERO sector 2 starts with the mark and adds
  // nothing.
  const Case cases[] = {
      {"MID", withTail(withTail(early, Bytes(50, 'C')), withTail({0x1A, 'X', 0x1A}, Bytes(203, 0))),
       256 + 50},
      {"NONE", withTail(early, Bytes(256, 'D')), 512},
      {"ATZERO", withTail(early, withTail({0x1A}, Bytes(255, 'E'))), 256},
  };
  auto d = fsb::n88Disk("2d");
  int cluster = 10;
  for (const Case& c : cases) d.file(c.name, "", 0x00, {cluster++}, c.data);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  for (const Case& c : cases) {
    EXPECT_STREQ(listed.at(c.name).type, "ascii");
    const Bytes got = listed.read(c.name);
    EXPECT_EQ(got, Bytes(c.data.begin(), c.data.begin() + c.length)) << c.name;
  }
}

TEST(LengthRule, N88BinaryAndMachineKeepEveryUsedSector) {
  auto d = fsb::n88Disk("2d");
  // The first four bytes are the start and end address, little-endian: 00 C0 is 0xC000 and FF C3
  // is 0xC3FF. They are part of the file and come back in the read. Nine sectors fill cluster 20
  // and one sector of cluster 21.
  Bytes machine = withTail({0x00, 0xC0, 0xFF, 0xC3}, fsb::counting(256 * 9 - 4));
  // With both 0x01 and 0x80 set the type is machine, so 0x01 decides.
  d.file("PROG", "", 0x01 | 0x80 | 0x10, {20, 21}, machine);
  // 300 + 212 = 512 bytes, two full sectors. The trailing 0x1A bytes must all stay, because the
  // end mark counts only in ASCII files.
  d.file("BAS", "", 0x80 | 0x40 | 0x20, {22}, withTail(fsb::counting(300), Bytes(212, 0x1A)));
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  const auto& prog = listed.at("PROG");
  EXPECT_STREQ(prog.type, "machine");
  EXPECT_EQ(prog.attributes, d88image::kAttributeWriteProtect);
  ASSERT_TRUE(prog.hasLoad && prog.hasEnd);
  EXPECT_EQ(prog.load, 0xC000u);
  EXPECT_EQ(prog.end, 0xC3FFu);
  EXPECT_EQ(listed.read("PROG"), machine);
  const auto& bas = listed.at("BAS");
  EXPECT_STREQ(bas.type, "binary");
  EXPECT_EQ(bas.attributes, d88image::kAttributeVerify | d88image::kAttributeProtected);
  EXPECT_EQ(bas.length, 512);
  // An N88 entry stores no size in bytes, and -1 says so; a stored size of 0, as in Hu-BASIC text
  // files, must stay distinct from it.
  EXPECT_EQ(bas.sizeField, -1);
}

TEST(LengthRule, HuBasicSizeFieldAndAsciiCutAt1AOr00) {
  auto d = fsb::huDisk("2d");
  d.file(0x01, "BIN", "", {10}, fsb::counting(700), 700);
  d.file(0x02, "BAS", "", {11}, fsb::counting(4096), 4000);
  const Bytes text = fsb::text(600);
  // Type 0x04 is text with a size field of 0, so the length comes from the data: the text ends at
  // the first 0x1A or 0x00, and the Z behind it must not appear.
  d.file(0x04, "TEXT", "", {12}, withTail(text, {0x1A, 'Z'}), 0);
  d.file(0x04, "SOS", "", {13}, withTail(text, {0x00, 'Z'}), 0);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  EXPECT_EQ(listed.read("BIN"), fsb::counting(700));
  EXPECT_EQ(listed.read("BAS"), fsb::counting(4000));
  EXPECT_EQ(listed.read("TEXT"), text);
  EXPECT_EQ(listed.read("SOS"), text);
  const auto& bin = listed.at("BIN");
  EXPECT_STREQ(bin.type, "bin");
  EXPECT_EQ(bin.faults, 0u) << Listed::faultNames(bin.faults);
  ASSERT_TRUE(bin.hasDate);
  // Hu-BASIC years are given as the two digits stored, whereas FAT12 years come out in full, as
  // 2001 further down.
  EXPECT_EQ(bin.year, 86);
  EXPECT_EQ(bin.month, 4);
  EXPECT_EQ(bin.day, 21);
  EXPECT_EQ(bin.hour, 13);
  EXPECT_EQ(bin.minute, 45);
  EXPECT_EQ(listed.at("TEXT").sizeField, 0);
}

TEST(LengthRule, HuBasicMetadataAndAttributes) {
  auto d = fsb::huDisk("2d");
  Bytes e = fsb::Hu::entry(0x01 | 0x10 | 0x40, "LOADER", "", 10, 5, 0x3000, 0x3010);
  // The name takes bytes 1 to 13 of the entry and the extension 14 to 16, so the password byte
  // follows at 17.
  e[17] = 'P';  // a password
  d.slot(e);
  // slot() writes the directory entry alone, so the chain of cluster 5 has to be ended by hand.
  d.setFat(5, 0x80);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  const auto& f = listed.at("LOADER");
  EXPECT_EQ(f.load, 0x3000u);
  EXPECT_EQ(f.exec, 0x3010u);
  EXPECT_EQ(f.attributes, d88image::kAttributeHidden | d88image::kAttributeWriteProtect |
                              d88image::kAttributePassword);
}

TEST(LengthRule, FBasicCutsAtTheLast1AUnlessRandomAccess) {
  auto d = fsb::fbasicDisk();
  const Bytes body = withTail(fsb::text(300), {0x1A, 'x', 'y'});
  // 303 bytes of body, the mark and 208 zeros make 512, two whole sectors. The 0x1A at offset 300
  // is data because a later one follows at 303.
  const Bytes withLast = withTail(body, withTail({0x1A}, Bytes(256 * 2 - 304, 0)));
  d.file("TEXT", 0, 0xFF, 0x00, {0}, withLast);
  // The fourth argument is the random access flag. With it set, both marks and the zeros after
  // them are kept.
  d.file("RANDOM", 1, 0xFF, 0xFF, {1}, withLast);
  // A LOADM image: 0x00, length, load (big-endian), data, 0xFF 0x00 0x00, exec.
  Bytes loadm = {0x00, 0x00, 0x04, 0x60, 0x00, 1, 2, 3, 4, 0xFF, 0x00, 0x00, 0x60, 0x02, 0x1A};
  d.file("MACHINE", 2, 0x00, 0x00, {18}, loadm);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  EXPECT_EQ(listed.read("TEXT"), Bytes(withLast.begin(), withLast.begin() + 303));
  EXPECT_EQ(listed.read("RANDOM"), withLast);
  EXPECT_EQ(listed.at("RANDOM").attributes, d88image::kAttributeAscii | d88image::kAttributeRandom);
  const auto& m = listed.at("MACHINE");
  EXPECT_STREQ(m.type, "machine");
  // Only the closing 0x1A goes: 14 of the 15 bytes remain, and the exec address 0x6002 is the last
  // two of them.
  EXPECT_EQ(listed.read("MACHINE"), Bytes(loadm.begin(), loadm.end() - 1));
  ASSERT_TRUE(m.hasLoad && m.hasExec && m.hasImageLength);
  EXPECT_EQ(m.imageLength, 4u);
  EXPECT_EQ(m.load, 0x6000u);
  EXPECT_EQ(m.exec, 0x6002u);
}

TEST(LengthRule, Fat12SizeFieldDateAndLabel) {
  auto d = fsb::fat12Disk();
  d.rootSlot(fsb::Fat12::entry("MY DISK", "", 0x08, 0, 0));
  int next = 2;
  for (int length : {1, 511, 512, 1023, 1024, 1025}) {
    std::vector<int> clusters;
    clusters.reserve(2);
    // Rounds up to clusters of 1024 bytes: 1024 needs one and 1025 needs two. The files therefore
    // start at clusters 2 to 7, and F1025 ends in cluster 8.
    for (int k = 0; k < (length + 1023) / 1024; ++k) clusters.push_back(next++);
    d.file("F" + std::to_string(length), "BIN", clusters, fsb::counting(length), 0x21);
  }
  d.setFat(8, 0xFF8);  // every code from 0xFF8 ends a chain
  // Cluster 2 is the whole of F1 and cluster 8 the end of F1025, so both altered codes are met in
  // the reads below.
  d.setFat(2, 0xFFC);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised) << listed->refusal();
  EXPECT_STREQ(listed->label(), "MY DISK");
  for (int length : {1, 511, 512, 1023, 1024, 1025}) {
    const std::string name = "F" + std::to_string(length) + ".BIN";
    std::uint32_t faults = 0;
    EXPECT_EQ(listed.read(name, &faults), fsb::counting(length)) << name;
    EXPECT_EQ(faults, 0u) << name << ": " << Listed::faultNames(faults);
  }
  const auto& f = listed.at("F1.BIN");
  EXPECT_EQ(f.attributes, d88image::kAttributeReadOnly | d88image::kAttributeArchive);
  EXPECT_EQ(f.year, 2001);
  EXPECT_EQ(f.month, 1);
  EXPECT_EQ(f.day, 1);
  EXPECT_EQ(f.hour, 13);
  EXPECT_EQ(f.minute, 32);
}

TEST(Deleted, ListedApartWithTheirNameBytesAndNeverRead) {
  auto n88 = fsb::n88Disk("2d");
  n88.file("KEEP", "", 0x80, {10}, fsb::counting(256));
  n88.file("GONE", "", 0x80, {11}, fsb::counting(256));
  // Directory entries are 16 bytes long, so byte 16 of the first directory sector starts the
  // second slot. The lost first letter shows as ?, which a host name writes as %3F, while rawName
  // keeps the 0x00.
  n88.disk.sector(37L * 16)[16] = 0x00;  // the second slot deleted
  Listed listed(n88.disk.build());
  ASSERT_TRUE(listed.recognised);
  EXPECT_EQ(listed->fileCount(), 1);
  EXPECT_EQ(listed->deletedCount(), 1);
  EXPECT_EQ(listed.paths(true), std::vector<std::string>{"%3FONE"});
  const int gone = listed.find("%3FONE", true);
  ASSERT_GE(gone, 0);
  EXPECT_STREQ(listed->entry(gone).name, "?ONE");
  EXPECT_EQ(listed->entry(gone).rawName[0], 0x00);
  int calls = 0;
  // The callback counts its calls and returns true, so it never stops the read itself; a count of
  // 0 means that readFile handed over nothing.
  listed->readFile(
      gone, [](void* c, const unsigned char*, std::size_t) { return ++*static_cast<int*>(c) > 0; },
      &calls);
  EXPECT_EQ(calls, 0);

  auto fat = fsb::fat12Disk();
  fat.file("OLD", "TXT", {2}, fsb::counting(10));
  fat.disk.sector(fat.rootLsn)[0] = 0xE5;
  // The literal is split because A and B are hex digits and would otherwise be taken into the \x05
  // escape.
  fat.file(
      "\x05"
      "AB",
      "TXT", {3}, fsb::counting(10));
  Listed dos(fat.disk.build());
  ASSERT_TRUE(dos.recognised);
  EXPECT_EQ(dos.paths(true), std::vector<std::string>{"%3FLD.TXT"});
  // 0x05 stands for the lead byte 0xE5: E5 41 is one character.
  char32_t kanji = 0;
  ASSERT_EQ(shiftJisCharacter("\xE5\x41", 2, &kanji), 2);
  std::string expected;
  appendUtf8(kanji, &expected);
  EXPECT_EQ(dos.paths(), std::vector<std::string>{expected + "B.TXT"});
}

TEST(FullDisk, EveryDataClusterInOneFile) {
  auto d = fsb::huDisk("2d");
  std::vector<int> clusters;
  // The chain runs from cluster 79 down to 2, so the data is right only if the links are followed
  // and not the disk order.
  for (int c = 79; c >= 2; --c) clusters.push_back(c);
  const Bytes data = fsb::counting(static_cast<int>(clusters.size()) * 4096);
  // The 78 clusters hold 319488 bytes, but the size field has 16 bits and stops at 65535. The read
  // ends there, and the much longer chain is no fault.
  d.file(0x01, "ALL", "", clusters, data, 0xFFFF);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  const auto& all = listed.at("ALL");
  EXPECT_EQ(all.clusterCount, 78);
  EXPECT_EQ(all.length, 0xFFFF);
  EXPECT_EQ(listed.read("ALL"), Bytes(data.begin(), data.begin() + 0xFFFF));
  EXPECT_EQ(all.faults, 0u) << Listed::faultNames(all.faults);
}

}  // namespace
