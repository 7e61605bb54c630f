// Writes the generated disk of each file-system variant (fs_samples.h) as
// DIR/VARIANT.d88: images to try --list and --extract on.
#include <cstdio>
#include <fstream>
#include <string>

#include "fs_samples.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  for (const fsb::Sample& s : fsb::samples()) {
    const std::string path = std::string(argv[1]) + "/" + s.variant + ".d88";
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(static_cast<const void*>(s.image.data())),
              static_cast<std::streamsize>(s.image.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
