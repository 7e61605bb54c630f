// marked_sectors IMAGE.d88: every record whose deleted-data mark or
// status byte says the dumping tool saw something wrong, with where it is.
// Disks are numbered from 1. At most kMaxLines are listed, then a count;
// the reads stop at the reader's cost budget, as any loop over a file should.
// Exit status 0 when there are none, 1 when there are, 2 on an error.
#include <d88image/d88_image.h>

#include <cstdio>

using d88image::D88Image;

namespace {

constexpr int kMaxLines = 1000;

const char* statusName(int status) {
  switch (status) {
    case 0x00:
      return "read fine";
    case 0x10:
      return "deleted data";
    case 0xA0:
      return "ID CRC error";
    case 0xB0:
      return "data CRC error";
    case 0xE0:
      return "no address mark";
    case 0xF0:
      return "no data mark";
    default:
      return "other";
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE.d88\n", argv[0]);
    return 2;
  }
  D88Image image;
  if (!image.open(argv[1])) {
    std::perror(argv[1]);
    return 2;
  }
  int marked = 0;
  for (int disk = 0; disk < image.diskCount() && !image.budgetReached(); ++disk) {
    if (!image.selectDisk(disk)) continue;
    for (int track = 0; track < D88Image::kTrackCount; ++track) {
      D88Image::SectorRecord record{};
      for (int k = 0; image.readTrackRecords(track, k, &record, 1).length == 1; ++k) {
        if (record.deletedMark == 0 && record.status == 0) continue;
        if (++marked > kMaxLines) continue;
        std::printf(
            "disk %d track %d record %d: C %d H %d R %d N %d, deleted mark 0x%02x, "
            "status 0x%02x (%s)\n",
            disk + 1, track, k, record.c, record.h, record.r, record.n, record.deletedMark,
            record.status, statusName(record.status));
      }
    }
  }
  if (image.ioError()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.ioErrorReason());
    return 2;
  }
  if (marked > kMaxLines) std::printf("(%d more not listed)\n", marked - kMaxLines);
  if (image.budgetReached()) std::printf("(the reads reached their bound: not all was read)\n");
  std::printf("%d marked sector%s\n", marked, marked == 1 ? "" : "s");
  return marked > 0 ? 1 : 0;
}
