#include "recognition.h"

#include <cstring>

#include "catalogue.h"

namespace {

// Byte 256 of the buffer receives the first byte of sector C 1, H 1, R 3 of
// track index 3; '3' there tells DISK C from DISK A.
constexpr int kDiskCProbeOffset = 256;
constexpr int kDiskCProbeLength = 256;
constexpr unsigned char kDiskCMark = '3';

bool labelIs(const Recognition& found, const char* label) {
  return std::memcmp(found.label, label, kLabelLength) == 0;
}

}  // namespace

Recognition recogniseSelectedDisk(Workspace& work) {
  Recognition found;
  D88Image& image = work.image;
  unsigned char* buffer = work.buffer;
  image.setSectorRange(kCatalogueFirstSector, kCatalogueLastSector);
  // The label is compared only against bytes of this disk: a first sector
  // that is missing or shorter than the label leaves zeros, never bytes of
  // an earlier disk.
  std::memset(buffer, 0, kLabelLength + 2);
  image.readSector(0, 0, 0, 1, kCatalogueSizeCode, buffer, kLabelLength + 2);
  if (image.ioError()) {
    found.readFailed = true;
    return found;
  }
  std::memcpy(found.label, buffer + 1, kLabelLength);
  if (labelIs(found, kMainDiskLabel)) {
    buffer[kDiskCProbeOffset] = 0;
    image.readSector(3, 1, 1, 3, kCatalogueSizeCode, buffer + kDiskCProbeOffset, kDiskCProbeLength);
    if (image.ioError()) {
      found.readFailed = true;
      return found;
    }
    found.disk = buffer[kDiskCProbeOffset] == kDiskCMark ? SetDisk::kDiskC : SetDisk::kDiskA;
  } else if (labelIs(found, kToolDiskLabel)) {
    found.disk = SetDisk::kDiskB;
  }
  return found;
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
