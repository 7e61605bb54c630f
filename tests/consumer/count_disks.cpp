// Prints the number of disks in a D88 file, using the installed reader. It
// has a readLe16 of its own, as many programs that read binary files do:
// the reader's, in namespace d88image, does not clash with it.
#include <d88image/d88_image.h>

#include <cstdio>

static unsigned readLe16(const unsigned char* p) { return p[0] | (p[1] << 8u); }

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE.d88\n", argv[0]);
    return 2;
  }
  d88image::D88Image image;
  if (!image.open(argv[1])) {
    std::fprintf(stderr, "%s: cannot open\n", argv[1]);
    return 1;
  }
  // The first disk's size field read here by hand agrees with the reader's.
  d88image::D88Image::DiskInfo info{};
  unsigned char field[2] = {};
  std::FILE* file = std::fopen(argv[1], "rb");
  const bool read = file != nullptr && std::fseek(file, 0x1C, SEEK_SET) == 0 &&
                    std::fread(field, 1, 2, file) == 2;
  if (file != nullptr) std::fclose(file);
  if (image.diskInfo(0, &info) == d88image::D88Image::Status::kFound &&
      (!read || readLe16(field) != (static_cast<unsigned>(info.size) & 0xFFFFu))) {
    std::fprintf(stderr, "%s: the size field disagrees\n", argv[1]);
    return 1;
  }
  std::printf("%d\n", image.diskCount());
  return 0;
}
