// Writes the demo image: a synthetic DISK B made for trying the tool out.
// Its sectors hold a made-up byte pattern, not any real software.
#include <cstdio>
#include <exception>

#include "d88_builder.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.d88\n", argv[0]);
    return 1;
  }
  try {
    d88::writeFile(argv[1], d88::demoDiskB().build());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
