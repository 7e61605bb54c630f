// Writes COUNT images of other software into a directory, each of DISKS
// disks (1 by default) built like the images a collection holds: 80 tracks
// of 16 256-byte sectors, a name of their own, no disk of the set. For
// bench/run's --list benchmarks.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "d88_builder.h"

int main(int argc, char* argv[]) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s DIR COUNT [DISKS]\n", argv[0]);
    return 1;
  }
  try {
    const std::string dir = argv[1];
    const int count = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    const int disks = argc == 4 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 1;
    d88::Disk disk = d88::formattedDisk(40);
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "GAME %04d", i);
      disk.name = name;
      d88::findSector(disk, 0, 1)->data[1] = static_cast<std::uint8_t>(i);  // no two alike
      std::snprintf(name, sizeof name, "/game%04d.d88", i);
      d88::writeFile(dir + name, d88::concat(std::vector<d88::Bytes>(
                                     static_cast<std::size_t>(disks), disk.build())));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
