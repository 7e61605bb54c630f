// Writes COUNT one-disk images of the file systems into DIR, for bench/run's
// fscollection: DIR/fs0000.d88 ..., N88-BASIC, Hu-BASIC, F-BASIC and FAT12
// in turn, each a varied disk of bench/fs_disks.h (60 to 95% of it in
// files of varied lengths and names, bytes of their own).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "fs_disks.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR COUNT\n", argv[0]);
    return 2;
  }
  try {
    const std::string dir = argv[1];
    const int count = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/fs%04d.d88", i);
      const fsdisks::System system = fsdisks::kSystems[i % 4];
      d88::writeFile(dir + name, fsdisks::variedDisk(system, i + 1));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
