#include "recognition.h"

#include <cstdint>
#include <cstring>

#include "catalogue.h"

namespace {

// Byte 256 of the buffer receives the first byte of sector C 1, H 1, R 3 of
// track index 3; '3' there tells DISK C from DISK A.
constexpr int kDiskCProbeOffset = 256;
constexpr int kDiskCProbeLength = 256;
constexpr unsigned char kDiskCMark = '3';

// The lowest offset at which a usable track can begin: right after a track
// table of 160 entries.
constexpr std::int64_t kTrackAfterShortTable = 0x2A0;

// Whether the kLabelLength bytes at `bytes` are `label`.
bool labelIs(const unsigned char* bytes, const char* label) {
  return std::memcmp(bytes, label, kLabelLength) == 0;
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
  std::memcpy(found.label, buffer + kLabelOffset, kLabelLength);
  if (labelIs(found.label, kMainDiskLabel)) {
    buffer[kDiskCProbeOffset] = 0;
    image.readSector(3, 1, 1, 3, kCatalogueSizeCode, buffer + kDiskCProbeOffset, kDiskCProbeLength);
    if (image.ioError()) {
      found.readFailed = true;
      return found;
    }
    found.disk = buffer[kDiskCProbeOffset] == kDiskCMark ? SetDisk::kDiskC : SetDisk::kDiskA;
  } else if (labelIs(found.label, kToolDiskLabel)) {
    found.disk = SetDisk::kDiskB;
  }
  return found;
}

bool scanShowsNoSetDisk(const D88Image& image, int index) {
  unsigned char start[D88Image::kScannedBytes];
  const int got = image.scannedBytes(index, start, D88Image::kScannedBytes);
  if (got < D88Image::kDiskHeaderSize) return false;
  // Track 0 is usable (its entry, always one of the table's, lies past the
  // header's track table and within the disk), and its first record's
  // header and the label's bytes lie within the disk and what the scan
  // read: that record is the one recognition's readSector finds, unless its
  // count field of 0 ends the lookup (left to recognition).
  const std::int64_t size = d88image::readLe32(start + D88Image::kDiskSizeOffset);
  const std::int64_t track = d88image::readLe32(start + D88Image::kTrackTableOffset);
  const std::int64_t labelEnd = track + D88Image::kSectorHeaderSize + kLabelOffset + kLabelLength;
  if (track < kTrackAfterShortTable || labelEnd > got || labelEnd > size) return false;
  const unsigned char* record = start + track;
  const unsigned char* data = record + D88Image::kSectorHeaderSize;
  const bool theLabelsSector =
      record[D88Image::kCylinderOffset] == 0 && record[D88Image::kHeadOffset] == 0 &&
      record[D88Image::kRecordOffset] == 1 &&
      record[D88Image::kSizeCodeOffset] == kCatalogueSizeCode &&
      d88image::readLe16(record + D88Image::kSectorCountOffset) != 0 &&
      d88image::readLe16(record + D88Image::kDataSizeOffset) >= kLabelOffset + kLabelLength;
  return theLabelsSector && !labelIs(data + kLabelOffset, kMainDiskLabel) &&
         !labelIs(data + kLabelOffset, kToolDiskLabel);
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
