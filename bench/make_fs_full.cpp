// Writes a full 2D disk of each file system into DIR, for bench/run's
// fslist and fsextract (bench/fs_disks.h): n88-full.d88,
// hubasic-full.d88, fbasic-full.d88 and fat12-full.d88.
#include <cstdio>
#include <fstream>
#include <string>

#include "fs_disks.h"

namespace {

bool write(const std::string& path, const d88::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(static_cast<const void*>(bytes.data())),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  bool written = true;
  for (const fsdisks::System system : fsdisks::kSystems) {
    const std::string path = std::string(argv[1]) + "/" + fsdisks::systemName(system) + "-full.d88";
    written = write(path, fsdisks::fullDisk(system)) && written;
  }
  return written ? 0 : 1;
}
