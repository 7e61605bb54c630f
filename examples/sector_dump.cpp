// sector_dump IMAGE.d88 DISK TRACK: every record of one track of one disk
// (the disk counted from 1, the track index from 0), in the order the file
// stores them, whatever their IDs: its header fields, then its data in hex
// and as characters. The reads stop at the reader's cost budget.
#include <d88image/d88_image.h>

#include <cstdio>
#include <cstdlib>

#include "escaped.h"

using d88image::D88Image;

namespace {

void dump(const unsigned char* data, int length) {
  for (int line = 0; line < length; line += 16) {
    std::printf("  %04x ", line);
    for (int i = line; i < line + 16; ++i) {
      if (i < length) {
        std::printf(" %02x", data[i]);
      } else {
        std::printf("   ");
      }
    }
    std::printf("  |");
    for (int i = line; i < line + 16 && i < length; ++i) {
      std::putchar(data[i] >= 0x20 && data[i] < 0x7F ? data[i] : '.');
    }
    std::printf("|\n");
  }
}

// A whole decimal number of the command line, or -1.
int number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= 0 && value <= 65535 ? static_cast<int>(value) : -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s IMAGE.d88 DISK TRACK\n", argv[0]);
    return 2;
  }
  D88Image image;
  if (!image.open(argv[1])) {
    std::perror(argv[1]);
    return 2;
  }
  const int disk = number(argv[2]);
  const int track = number(argv[3]);
  if (disk < 1 || track < 0) {
    std::fprintf(stderr, "%s: DISK is a number from 1, TRACK from 0\n", argv[0]);
    return 2;
  }
  if (!image.selectDisk(disk - 1)) {
    std::fprintf(stderr, "%s: no disk %d (%d in the file)\n", argv[1], disk, image.diskCount());
    return 2;
  }
  if (!image.hasTrack(track)) {
    std::fprintf(stderr, "%s: disk %d has no track %d\n", argv[1], disk, track);
    return 1;
  }
  std::printf("disk %d \"%s\", track %d at +0x%x\n", disk, escaped(image.diskName()).c_str(), track,
              static_cast<unsigned>(image.trackOffset(track)));
  static unsigned char data[65535];
  for (int k = 0;; ++k) {
    D88Image::SectorRecord record{};
    const D88Image::Result found = image.readTrackRecords(track, k, &record, 1);
    if (found.length == 0) {
      if (found.status == D88Image::Status::kShort) std::printf("(the track is cut short here)\n");
      if (image.budgetReached()) std::printf("(the reads reached their bound)\n");
      break;
    }
    const D88Image::Result read = image.readRecordData(track, k, data, record.dataSize);
    std::printf(
        "record %d: C %d H %d R %d N %d, count %d, density 0x%02x, deleted mark 0x%02x, "
        "status 0x%02x, %d bytes%s\n",
        k, record.c, record.h, record.r, record.n, record.count, record.density, record.deletedMark,
        record.status, record.dataSize,
        read.status == D88Image::Status::kShort ? " (cut short)" : "");
    dump(data, read.length);
  }
  if (image.ioError()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.ioErrorReason());
    return 2;
  }
  return 0;
}
