#include "recognition.h"

#include <cstring>

#include "catalogue.h"
#include "d88cut.h"
#include "labels.h"

namespace {

// Byte 256 of the buffer receives the first byte of sector C 1, H 1, R 3 of
// track index 3; '3' there tells DISK C from DISK A.
constexpr int kDiskCProbeOffset = 256;
constexpr int kDiskCProbeLength = 256;
constexpr unsigned char kDiskCMark = '3';

bool labelIs(const char* label) { return std::memcmp(cutBuffer + 1, label, kLabelLength) == 0; }

}  // namespace

SetDisk recogniseSelectedDisk() {
  image.setSectorRange(kCatalogueFirstSector, kCatalogueLastSector);
  // The label is compared only against bytes of this disk: a first sector
  // that is missing or shorter than the label leaves zeros, never bytes of
  // an earlier disk.
  std::memset(cutBuffer, 0, kLabelLength + 2);
  image.readSector(0, 0, 0, 1, kCatalogueSizeCode, cutBuffer, kLabelLength + 2);
  if (image.ioError()) {
    return SetDisk::kNone;
  }
  if (labelIs(kMainDiskLabel)) {
    cutBuffer[kDiskCProbeOffset] = 0;
    image.readSector(3, 1, 1, 3, kCatalogueSizeCode, cutBuffer + kDiskCProbeOffset,
                     kDiskCProbeLength);
    if (image.ioError()) {
      return SetDisk::kNone;
    }
    return cutBuffer[kDiskCProbeOffset] == kDiskCMark ? SetDisk::kDiskC : SetDisk::kDiskA;
  }
  return labelIs(kToolDiskLabel) ? SetDisk::kDiskB : SetDisk::kNone;
}

const char* setDiskName(SetDisk disk) {
  switch (disk) {
    case SetDisk::kDiskA:
      return "DISK A";
    case SetDisk::kDiskB:
      return "DISK B";
    case SetDisk::kDiskC:
      return "DISK C";
    case SetDisk::kNone:
      break;
  }
  return "none";
}
