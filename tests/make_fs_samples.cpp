// Writes the generated disk of each file-system variant (fs_samples.h) as
// DIR/VARIANT.d88: images to try --list and --extract on. With --hostile,
// crafted worst cases for the bounds on time and memory instead:
//
//   fat12-loop.d88  FAT12, 4,000 root entries, every one a file of size
//                   0xFFFFFFFF on one chain through every cluster that
//                   loops back to its start: each file walks and reads the
//                   whole disk, all of them cross-linked.
//   hu-dirs.d88     Hu-BASIC 2HD whose every directory slot is a
//                   sub-directory starting at cluster 3, whose chain runs
//                   through every cluster: directories of directories, each
//                   cluster entered once.
//   n88-noend.d88   N88-BASIC 2D whose directory has no end mark, every slot
//                   a file on one chain of every cluster.
//   hu-records.d88  64 disks whose data tracks hold 65,000 records before
//                   their sectors (fs_samples.h, costlyHuDisk): the reads'
//                   bound ends the listing and the extraction.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fs_samples.h"

namespace {

bool write(const std::string& path, const d88::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(static_cast<const void*>(bytes.data())),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
  return static_cast<bool>(out);
}

d88::Bytes fat12Loop() {
  fsb::Fat12Params p;
  p.sectorsPerCluster = 1;
  p.rootEntries = 4000;
  p.totalSectors = 2880;
  p.media = 0xF0;
  p.sectorsPerFat = 9;
  p.sectorsPerTrack = 18;
  auto d = fsb::fat12Disk(p);
  const int clusters = static_cast<int>(p.totalSectors - d.dataLsn) + 1;
  for (int c = 2; c <= clusters; ++c) d.setFat(c, c < clusters ? c + 1 : 2);
  for (int k = 0; k < p.rootEntries; ++k) {
    d.rootSlot(fsb::Fat12::entry("F" + std::to_string(k), "BIN", 0x20, 2, 0xFFFFFFFFu));
  }
  return d.disk.build();
}

d88::Bytes huDirs() {
  auto d = fsb::huDisk("2hd");
  // Every cluster from 3 on, one chain to the last; each of its sectors'
  // slots a directory starting at 3 again.
  for (int g = 3; g < 250; ++g) {
    const int number = g < 128 ? g : g + 128;
    const int next = g + 1 < 128 ? g + 1 : g + 1 + 128;
    d.setFat(number, g + 1 < 250 ? static_cast<unsigned>(next) : 0x8Fu);
  }
  const d88::Bytes dir = fsb::Hu::entry(0x80, "D", "", 0, 3);
  for (long lsn = 48; lsn < 250L * 16; ++lsn) {
    for (int slot = 0; slot < 8; ++slot) d.disk.put(lsn, slot * 32, dir);
  }
  for (int slot = 0; slot < 128; ++slot) d.slot(dir);
  return d.disk.build();
}

d88::Bytes n88NoEnd() {
  auto d = fsb::n88Disk("2d");
  for (int c = 0; c < 160; ++c) {
    if (c == 74 || c == 75) continue;
    const int next = c + 1 == 74 ? 76 : c + 1;
    d.setFat(c, c + 1 < 160 ? static_cast<unsigned>(next) : 0xC8u);
  }
  for (int k = 0; k < 12 * 16; ++k) {
    d.slot(d88::Bytes{'F', static_cast<std::uint8_t>('A' + k % 26),
                      static_cast<std::uint8_t>('A' + k / 26), ' ', ' ', ' ', 'B', 'I', 'N', 0x80,
                      0, 0, 0, 0, 0, 0});
  }
  return d.disk.build();
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool hostile = argc == 3 && std::strcmp(argv[1], "--hostile") == 0;
  if (argc != 2 && !hostile) {
    std::fprintf(stderr, "usage: %s [--hostile] DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[argc - 1];
  bool written = true;
  if (hostile) {
    written = write(dir + "/fat12-loop.d88", fat12Loop()) && written;
    written = write(dir + "/hu-dirs.d88", huDirs()) && written;
    written = write(dir + "/n88-noend.d88", n88NoEnd()) && written;
    written = write(dir + "/hu-records.d88",
                    d88::concat(std::vector<d88::Bytes>(64, fsb::costlyHuDisk()))) &&
              written;
  } else {
    for (const fsb::Sample& s : fsb::samples()) {
      written = write(dir + "/" + s.variant + ".d88", s.image) && written;
    }
  }
  return written ? 0 : 1;
}
