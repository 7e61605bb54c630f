// Writes the benchmark images into a directory: one.d88, the demo DISK B;
// many.d88, 64 disks of 1 MiB each with the DISK B last.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "d88_builder.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  try {
    const std::string dir = argv[1];
    d88::writeFile(dir + "/one.d88", d88::demoDiskB().build());
    std::vector<d88::Bytes> disks(63, d88::paddedDisk(d88::formattedDisk(40), kMiB));
    disks.push_back(d88::paddedDisk(d88::demoDiskB(), kMiB));
    d88::writeFile(dir + "/many.d88", d88::concat(disks));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
