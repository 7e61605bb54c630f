#include "d88cut.h"

#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "cut_file.h"
#include "labels.h"
#include "messages.h"

D88Image image;
unsigned char cutBuffer[kCutBufferSize];

namespace {

constexpr int kSectorSizeCode = 1;  // 256-byte sectors

// Byte 256 of the buffer receives the first byte of sector C 1, H 1, R 3 of
// track index 3; '3' there tells DISK C from DISK A.
constexpr int kDiskCProbeOffset = 256;
constexpr int kDiskCProbeLength = 256;
constexpr unsigned char kDiskCMark = '3';

bool labelIs(const char* label) { return std::memcmp(cutBuffer + 1, label, kLabelLength) == 0; }

template <int kCount>
void cutNamed(const NamedCut (&cuts)[kCount]) {
  for (const NamedCut& cut : cuts) {
    cutFile(cut.name, cut.track, cut.c, cut.h, cut.r, cut.n, cut.skip, cut.length);
  }
}

void cutRuns(const RunTable& table) {
  for (int k = 0; table.rows[k].firstSector != 0; ++k) {
    const CutRun& row = table.rows[k];
    char name[16];
    std::snprintf(name, sizeof name, table.nameFormat, k);
    cutFile(name, row.track, row.track >> 1, row.track & 1, row.firstSector, kCatalogueSizeCode, 0,
            row.length);
  }
}

}  // namespace

int runD88cut(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, kUsageMessage, argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut");
    return 1;
  }
  if (!image.open(argv[1])) {
    std::fputs(kOpenErrorMessage, stderr);
    return 1;
  }

  resetCutFailures();
  const int disks = image.diskCount();
  for (int i = 0; i < disks; ++i) {
    image.selectDisk(i);
    image.setSectorRange(kCatalogueFirstSector, kCatalogueLastSector);
    // The label is compared only against bytes of this disk: a first sector
    // that is missing or shorter than the label leaves zeros, never bytes
    // of an earlier disk.
    std::memset(cutBuffer, 0, kLabelLength + 2);
    image.readSector(0, 0, 0, 1, kSectorSizeCode, cutBuffer, kLabelLength + 2);
    if (labelIs(kMainDiskLabel)) {
      cutBuffer[kDiskCProbeOffset] = 0;
      image.readSector(3, 1, 1, 3, kSectorSizeCode, cutBuffer + kDiskCProbeOffset,
                       kDiskCProbeLength);
      if (cutBuffer[kDiskCProbeOffset] == kDiskCMark) {
        std::fputs(kDiskCMessage, stdout);
        cutNamed(kDiskCCuts);
      } else {
        std::fputs(kDiskAMessage, stdout);
      }
      break;
    }
    if (labelIs(kToolDiskLabel)) {
      std::fputs(kDiskBMessage, stdout);
      cutNamed(kDiskBCuts);
      for (const RunTable& table : kDiskBRunTables) {
        cutRuns(table);
      }
      break;
    }
  }
  return cutFailures() == 0 ? 0 : 1;
}
