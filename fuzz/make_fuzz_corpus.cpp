// Writes the fuzzers' seed corpus with the fixture builders: small DISK A, B
// and C images holding only the sectors the tool reads, several disks in a
// file, cut-short and odd-sized files; small disks of each file system. Reader seeds carry the
// harness's 24 parameter bytes in front of the image.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "d88_builder.h"
#include "fs_builder.h"

namespace {

using d88::Bytes;
using d88::Disk;

// Keeps only the listed sectors (track index -> R first..last) of `disk`.
Disk keep(Disk disk, const std::map<int, std::pair<int, int>>& ranges) {
  Disk kept = disk;
  kept.tracks.clear();
  for (const auto& [track, range] : ranges) {
    for (const d88::Sector& s : disk.tracks[track]) {
      if (s.r >= range.first && s.r <= range.second) kept.tracks[track].push_back(s);
    }
  }
  return kept;
}

Bytes truncated(Bytes bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

// Keeps only the track indexes first..last of `disk`.
Disk keepTracks(Disk disk, int first, int last) {
  Disk kept = disk;
  kept.tracks.clear();
  for (int t = first; t <= last; ++t) kept.tracks[t] = disk.tracks[t];
  return kept;
}

// Small disks of each file system, with a few files, a deleted entry, a
// sub-directory and a fragmented chain, holding only the tracks they use.
std::map<std::string, Bytes> fileSystemSeeds() {
  std::map<std::string, Bytes> seeds;
  {
    auto d = fsb::n88Disk("2d");
    d.file("TEXT", "ASC", 0x00, {2, 0}, fsb::text(2100));
    d.file("PROG", "BIN", 0x01, {1}, fsb::counting(300));
    d.slot(Bytes(16, 0x00));
    Disk disk = keepTracks(d.disk.disk, 0, 1);
    disk.tracks[37] = d.disk.disk.tracks[37];
    seeds["n88-2d.d88"] = disk.build();
  }
  Disk hu;
  {
    auto d = fsb::huDisk("2d");
    d.file(0x01, "GAME", "Bin", {2}, fsb::counting(1000), 1000);
    d.file(0x04, "TEXT", "Asc", {3}, fsb::text(500), 0);
    d.file(0x80, "SUB", "", {4}, Bytes(4096, 0xFF), 0);
    d.slotAt(64, 0, fsb::Hu::entry(0x02, "INNER", "Bas", 300, 5));
    d.setFat(5, 0x81);
    hu = keepTracks(d.disk.disk, 0, 5);
    seeds["hubasic-2d.d88"] = hu.build();
  }
  {
    auto d = fsb::fbasicDisk();
    d.file("BASIC", 0, 0x00, 0x00, {0}, fsb::counting(700));
    d.file("RANDOM", 1, 0xFF, 0xFF, {1, 2}, fsb::text(3000));
    seeds["fbasic-2d.d88"] = keepTracks(d.disk.disk, 0, 5).build();
  }
  Disk fat;
  {
    auto d = fsb::fat12Disk({512, 1, 1, 2, 16, 40, 0xF9, 1, 10, 1, true, false});
    d.rootSlot(fsb::Fat12::entry("LABEL", "", 0x08, 0, 0));
    d.file("A", "BIN", {2, 5, 3}, fsb::counting(1300));
    d.file("GONE", "TXT", {4}, fsb::counting(10));
    d.disk.sector(d.rootLsn)[std::size_t{2} * 32] = 0xE5;
    d.rootSlot(fsb::Fat12::entry("DIR", "", 0x10, 6, 0));
    d.setFat(6, 0xFFF);
    d.dirSlot(6, 0, fsb::Fat12::entry(".", "", 0x10, 6, 0));
    d.dirSlot(6, 1, fsb::Fat12::entry("..", "", 0x10, 0, 0));
    d.dirSlot(6, 2, fsb::Fat12::entry("IN", "TXT", 0x20, 7, 20));
    d.setFat(7, 0xFFF);
    fat = d.disk.disk;
    seeds["fat12-bpb.d88"] = fat.build();
  }
  seeds["hubasic-then-fat12.d88"] = d88::concat({hu.build(), fat.build()});
  return seeds;
}

// The reader harness's parameters: sector range 1..16; readSector of C 0,
// H 0, R 1, N 1 on track 0 (288 bytes); a run from track `runTrack`, R 1,
// N 1 of 1,024 bytes; the IDs of track 0 into 64 bytes.
Bytes readerParams(int runTrack) {
  const int c = runTrack / 2;
  const int h = runTrack % 2;
  Bytes p = {1,
             16,
             0,
             0,
             0,
             1,
             1,
             0x40,
             0x01,
             static_cast<std::uint8_t>(runTrack),
             static_cast<std::uint8_t>(c),
             static_cast<std::uint8_t>(h),
             1,
             1,
             0x20,
             0x04,
             0,
             0x60,
             0x00};
  p.resize(24, 0);
  return p;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 1;
  }
  try {
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    fs::create_directories(root / "tool");
    fs::create_directories(root / "reader");
    fs::create_directories(root / "fs");

    const Disk b = keep(d88::demoDiskB(), {{0, {1, 1}}, {9, {5, 8}}, {10, {1, 16}}, {11, {1, 8}}});
    const Disk bTail =
        keep(d88::demoDiskB(), {{0, {1, 1}}, {53, {13, 15}}, {67, {9, 15}}, {66, {13, 16}}});
    const Disk c = keep(d88::demoDiskC(), {{0, {1, 1}}, {3, {3, 3}}, {18, {1, 16}}, {19, {1, 4}}});
    const Disk a = keep(d88::demoDiskA(), {{0, {1, 1}}, {3, {3, 3}}});
    const Disk plain = keep(d88::formattedDisk(2, 4), {{0, {1, 2}}, {1, {1, 2}}});
    Disk zeroSize = plain;
    zeroSize.sizeField = 0;
    Disk odd = keep(d88::formattedDisk(1, 3), {{0, {1, 3}}});
    odd.tracks[0][1].countField = 0xFFFF;
    odd.tracks[0][2].dataSizeField = 1;
    odd.tracks[0][2].n = 7;
    // Sectors of MA000 and MA001 marked as the dumping tool records faults.
    Disk marked = b;
    for (d88::Sector& s : marked.tracks[10]) {
      s.status = static_cast<std::uint8_t>(s.r % 2 == 0 ? 0xB0 : 0x00);
      s.deletedMark = static_cast<std::uint8_t>(s.r == 13 ? 0x10 : 0x00);
    }

    const std::map<std::string, Bytes> tool = {
        {"disk-b.d88", b.build()},
        {"disk-b-tail.d88", bTail.build()},
        {"disk-c.d88", c.build()},
        {"disk-a.d88", a.build()},
        {"b-third.d88", d88::concat({plain.build(), Disk().build(), b.build()})},
        {"b-then-c.d88", d88::concat({keep(b, {{0, {1, 1}}, {9, {5, 8}}}).build(), c.build()})},
        {"b-cut-short.d88", truncated(b.build(), 688 + 272 * 3 + 100)},
        {"zero-size.d88", zeroSize.build()},
        {"odd-fields.d88", odd.build()},
        {"header-only.d88", Bytes(688, 0)},
        {"short-header.d88", Bytes(687, 0x20)},
        {"marked.d88", marked.build()},
        {"back-and-padding.d88", d88::concat({plain.build(), Bytes(2000, 0)})},
    };
    for (const auto& [name, bytes] : tool) d88::writeFile((root / "tool" / name).string(), bytes);

    const std::map<std::string, Bytes> reader = {
        {"disk-b.bin", d88::concat({readerParams(10), b.build()})},
        {"disk-c.bin", d88::concat({readerParams(18), c.build()})},
        {"two-disks.bin", d88::concat({readerParams(1), plain.build(), a.build()})},
        {"zero-size.bin", d88::concat({readerParams(0), zeroSize.build()})},
        {"odd-fields.bin", d88::concat({readerParams(0), odd.build()})},
        {"cut-short.bin", d88::concat({readerParams(10), truncated(b.build(), 1500)})},
        {"marked.bin", d88::concat({readerParams(10), marked.build()})},
    };
    for (const auto& [name, bytes] : reader) {
      d88::writeFile((root / "reader" / name).string(), bytes);
    }
    for (const auto& [name, bytes] : fileSystemSeeds()) {
      d88::writeFile((root / "fs" / name).string(), bytes);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
