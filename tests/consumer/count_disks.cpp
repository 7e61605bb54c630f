// Prints the number of disks in a D88 file, using the installed reader.
#include <d88_image.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE.d88\n", argv[0]);
    return 2;
  }
  D88Image image;
  if (!image.open(argv[1])) {
    std::fprintf(stderr, "%s: cannot open\n", argv[1]);
    return 1;
  }
  std::printf("%d\n", image.diskCount());
  return 0;
}
