// track_map IMAGE.d88: each disk of the file, read from its header without
// selecting it, and for each track of its table the entry as stored and
// the R of each record in file order; an ID that comes twice is marked *.
// Disks are numbered from 1; a track lists at most kMaxRecords records, and
// the reads stop at the reader's cost budget.
#include <d88image/d88_image.h>

#include <cstdio>
#include <cstring>

#include "escaped.h"

using d88image::D88Image;

namespace {

// The records of one track, fetched a page at a time.
constexpr int kPage = 32;
constexpr int kMaxRecords = 256;

bool sameId(const D88Image::SectorRecord& a, const D88Image::SectorRecord& b) {
  return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n;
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
  for (int disk = 0; disk < image.diskCount() && !image.budgetReached(); ++disk) {
    D88Image::DiskInfo info{};
    image.diskInfo(disk, &info);
    std::printf("disk %d: \"%s\" at %lld, size %d, media 0x%02x, write-protect 0x%02x\n", disk + 1,
                escaped(info.name).c_str(), static_cast<long long>(info.offset), info.size,
                info.media, info.writeProtect);
    if (!image.selectDisk(disk)) continue;
    for (int track = 0; track < D88Image::kTrackCount; ++track) {
      std::int32_t entry = 0;
      if (image.trackTableEntry(track, &entry) != D88Image::Status::kFound || entry == 0) continue;
      std::printf("  track %3d +0x%08x", track, static_cast<unsigned>(entry));
      if (!image.hasTrack(track)) {
        std::printf(" not usable\n");
        continue;
      }
      // The IDs of a track's first records, to mark those that come again.
      D88Image::SectorRecord seen[kPage * 8];
      int records = 0;
      D88Image::Result page{D88Image::Status::kFound, kPage};
      while (page.status == D88Image::Status::kFound && page.length == kPage &&
             records < kMaxRecords) {
        D88Image::SectorRecord got[kPage];
        page = image.readTrackRecords(track, records, got, kPage);
        for (int k = 0; k < page.length; ++k, ++records) {
          bool twice = false;
          for (int j = 0; j < records && j < kPage * 8; ++j)
            twice = twice || sameId(seen[j], got[k]);
          if (records < kPage * 8) seen[records] = got[k];
          std::printf(" %d%s", got[k].r, twice ? "*" : "");
        }
      }
      std::printf(" (%d records%s%s)\n", records,
                  page.status == D88Image::Status::kShort ? ", cut short" : "",
                  records >= kMaxRecords && page.length == kPage ? ", more not listed" : "");
    }
  }
  if (image.ioError()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.ioErrorReason());
    return 2;
  }
  return 0;
}
