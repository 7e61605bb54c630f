// Writes the demo image: a synthetic DISK B made for trying the tool out,
// or, given a kind, another image made the same way (the web page's test
// uses them). Their sectors hold a made-up byte pattern, not any real
// software; the file-system kinds hold made-up files.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "d88_builder.h"
#include "fs_builder.h"

namespace {

d88::Disk otherProgramsDisk() {
  d88::Disk disk = d88::formattedDisk(40);
  disk.name = "OTHER SOFTWARE";
  d88::setLabel(disk, "SOME OTHER DISK  ");
  return disk;
}

// A DISK B with two sectors gone: VIZIVE's first (track 9, R 5), so that
// file is not written, and one in the middle of MA001 (track 11, R 3), so
// it is written short.
d88::Bytes damagedDiskB() {
  d88::Disk disk = d88::demoDiskB();
  for (const auto& [track, r] : {std::pair{9, 5}, std::pair{11, 3}}) {
    auto& sectors = disk.tracks[track];
    for (auto it = sectors.begin(); it != sectors.end(); ++it) {
      if (it->r == r) {
        sectors.erase(it);
        break;
      }
    }
  }
  return disk.build();
}

// Shorter than a disk header.
d88::Bytes notAnImage() {
  const std::string line = "This is a text file, not a D88 image.\n";
  d88::Bytes bytes;
  for (int i = 0; i < 3; ++i) bytes.insert(bytes.end(), line.begin(), line.end());
  return bytes;
}

// A Hu-BASIC 2D disk: a fragmented binary, an ASCII text, a name in
// half-width katakana, one with a byte no host name may hold, a file in a
// sub-directory, a deleted entry, and a binary whose size field says more
// than its chain holds (the fault size-exceeds-chain).
d88::Disk huBasicDisk() {
  fsb::Hu d = fsb::huDisk("2d");
  d.disk.disk.name = "HU-BASIC FILES";
  d.file(0x01, "GAME", "Bin", {3, 7, 5}, fsb::counting(9000), 9000);
  fsb::Bytes text = fsb::text(700);
  text.push_back(0x1A);
  d.file(0x04, "README", "Asc", {4}, text, 0);
  d.file(0x02, "\xB9\xDE\xB0\xD1", "Bas", {6}, fsb::counting(300, 9), 300);
  d.file(0x01, "A:B", "", {8}, fsb::counting(17, 3), 17);
  d.slot(fsb::Hu::entry(0x00, "GONE", "Bin", 10, 9));
  // SUB at cluster 10 holds IN.Bin (cluster 11, 5 bytes).
  d.slot(fsb::Hu::entry(0x80, "SUB", "", 0, 10));
  fsb::Layout layout = d.layout;
  layout.setFat = [&d](int g, unsigned code) { d.setFat(g, code); };
  fsb::placeChain(d.disk, layout, {10}, fsb::Bytes(4096, 0xFF));
  d.slotAt(d.layout.clusterLsn(10), 0, fsb::Hu::entry(0x01, "IN", "Bin", 5, 11));
  fsb::placeChain(d.disk, layout, {11}, {'h', 'e', 'l', 'l', 'o'});
  d.file(0x01, "LONG", "Bin", {12}, fsb::counting(256, 1), 5000);
  return d.disk.disk;
}

// A 720 KB FAT12 disk with a BPB: a fragmented file, an empty one, a
// hidden one, a deleted entry, a sub-directory holding a text.
d88::Disk fat12Disk() {
  fsb::Fat12 d = fsb::fat12Disk();
  d.disk.disk.name = "FAT12 FILES";
  d.disk.disk.media = 0x10;  // 2DD
  d.rootSlot(fsb::Fat12::entry("FILES", "", 0x08, 0, 0));
  d.file("FRAG", "BIN", {20, 4, 300, 5}, fsb::counting(3500));
  d.file("EMPTY", "TXT", {}, {});
  d.file("GONE", "TXT", {9}, fsb::counting(10));
  d.disk.sector(d.rootLsn)[std::size_t{3} * 32] = 0xE5;
  d.file("HIDDEN", "SYS", {10}, fsb::counting(700), 0x27);
  d.rootSlot(fsb::Fat12::entry("DOCS", "", 0x10, 11, 0));
  d.setFat(11, 0xFFF);
  d.dirSlot(11, 0, fsb::Fat12::entry(".", "", 0x10, 11, 0));
  d.dirSlot(11, 1, fsb::Fat12::entry("..", "", 0x10, 0, 0));
  d.dirSlot(11, 2, fsb::Fat12::entry("NOTES", "TXT", 0x20, 12, 600, 0x6C00, 0x2A21));
  d.setFat(12, 0xFFF);
  d.disk.write(d.layout.clusterLsn(12), fsb::text(600));
  return d.disk.disk;
}

// The DISK B as the first of a disk of `size` bytes whose size field says
// so: only the DISK B's bytes are made here; the file is then extended to
// `size` with zeros (sparse where the file system can), so that a large
// image costs neither memory nor disk.
d88::Bytes sparseDiskB(std::uintmax_t size) {
  d88::Disk disk = d88::demoDiskB();
  disk.sizeField = static_cast<std::int64_t>(size);
  return disk.build();
}

constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;

struct Kind {
  const char* name = nullptr;
  d88::Bytes (*make)() = nullptr;
  // The file's size when larger than what make() returns: the rest zeros.
  std::uintmax_t extendTo = 0;
};

const Kind kKinds[] = {
    {"disk-b", [] { return d88::demoDiskB().build(); }},
    {"disk-c", [] { return d88::demoDiskC().build(); }},
    {"disk-a", [] { return d88::demoDiskA().build(); }},
    {"other", [] { return otherProgramsDisk().build(); }},
    // Another program's disk, then the DISK B: the second disk is the one.
    {"b-second",
     [] {
       return d88::concat({otherProgramsDisk().build(), d88::demoDiskB().build()});
     }},
    {"damaged-b", damagedDiskB},
    {"not-d88", notAnImage},
    // The DISK B as the first of a 100 MiB disk (its size field says so).
    {"large-b", [] { return d88::paddedDisk(d88::demoDiskB(), std::size_t{100} << 20); }},
    // The same at 500 MiB, its padding zeros in a sparse file.
    {"large-b-500", [] { return sparseDiskB(500 * kMiB); }, 500 * kMiB},
    {"hubasic", [] { return huBasicDisk().build(); }},
    {"fat12", [] { return fat12Disk().build(); }},
    // Both, in one file: their files go into disk-1/ and disk-2/.
    {"fs-pair",
     [] {
       return d88::concat({huBasicDisk().build(), fat12Disk().build()});
     }},
};

// The usage, to `stream`.
void usage(std::FILE* stream, const char* program) {
  std::fprintf(stream,
               "Usage: %s [KIND] OUTPUT.d88\n"
               "Writes a synthetic D88 image (made-up bytes) to OUTPUT.d88, replacing it.\n"
               "KIND (disk-b when not given):",
               program);
  for (const Kind& k : kKinds) std::fprintf(stream, " %s", k.name);
  std::fprintf(stream, "\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* program = argc > 0 ? argv[0] : "make_demo_image";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout, program);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  const char* kind = argc == 3 ? argv[1] : "disk-b";
  const Kind* found = nullptr;
  for (const Kind& k : kKinds) {
    if (std::strcmp(k.name, kind) == 0) found = &k;
  }
  // An option is no output name: "--help" among others, or any other, is
  // a usage error rather than a file of that name.
  bool option = false;
  for (int i = 1; i < argc; ++i) option = option || argv[i][0] == '-';
  if ((argc != 2 && argc != 3) || found == nullptr || option) {
    usage(stderr, program);
    return 1;
  }
  try {
    d88::writeFile(argv[argc - 1], found->make());
    if (found->extendTo != 0) std::filesystem::resize_file(argv[argc - 1], found->extendTo);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
