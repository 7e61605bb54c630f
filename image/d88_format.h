// The D88 on-disk format, parsed from bytes in memory: no file, no I/O.
//
// A D88 file holds one or more disk images back to back with no gap: the
// first at file offset 0, each next one where the one before it ends (by the
// disk size in that one's header). Multi-byte fields are little-endian.
//
// Disk header, kDiskHeaderSize (0x2B0 = 688) bytes at the start of each disk:
//
//   offset  size  field
//   0x00    16    disk name, 8-bit characters; a NUL ends a shorter name
//   0x10    10    other header bytes (not interpreted)
//   0x1A     1    write protection: 0x00 none, 0x10 protected (as stored)
//   0x1B     1    media type, 0..255: 0x00 2D, 0x10 2DD, 0x20 2HD
//   0x1C     4    disk size: length of this whole disk image, header
//                 included, as a signed 32-bit int
//   0x20   656    track table: kTrackCount (164) entries of 4 bytes, the
//                 offset of the track's first sector record counted from the
//                 start of this disk image; 0 means the track is absent
//
// Sector record: a kSectorHeaderSize (16) byte header, then the data.
//
//   offset  size  field
//   0x00     1    C, cylinder            } the sector ID
//   0x01     1    H, head                }
//   0x02     1    R, record (number)     }
//   0x03     1    N, size code           }
//   0x04     2    number of sectors in this track
//   0x06     1    density, as stored: 0x00 double, 0x40 single
//   0x07     1    deleted-data mark, as stored: 0x00 none, 0x10 deleted data
//   0x08     1    status the dumping tool got from the controller, as stored
//   0x09     5    other record bytes (not interpreted)
//   0x0E     2    data size in bytes: the length of the data that follows
#ifndef D88CUT_IMAGE_D88_FORMAT_H
#define D88CUT_IMAGE_D88_FORMAT_H

#include <cstdint>

namespace d88image {
namespace format {

constexpr int kDiskHeaderSize = 0x2B0;
constexpr int kTrackCount = 164;
constexpr int kNameLength = 16;
constexpr int kSectorHeaderSize = 16;

// Disk header offsets.
constexpr int kNameOffset = 0x00;
constexpr int kWriteProtectOffset = 0x1A;
constexpr int kMediaOffset = 0x1B;
constexpr int kDiskSizeOffset = 0x1C;
constexpr int kTrackTableOffset = 0x20;
constexpr int kTrackEntrySize = 4;

// Sector header offsets.
constexpr int kCylinderOffset = 0x00;
constexpr int kHeadOffset = 0x01;
constexpr int kRecordOffset = 0x02;
constexpr int kSizeCodeOffset = 0x03;
constexpr int kSectorCountOffset = 0x04;
constexpr int kDensityOffset = 0x06;
constexpr int kDeletedMarkOffset = 0x07;
constexpr int kStatusOffset = 0x08;
constexpr int kDataSizeOffset = 0x0E;

// Where a track table can end: the lowest entry from kShortestTrackStart to
// kLatestTableEnd - 1 ends the table at (entry - 0x20) / 4 entries (0x2A0,
// the common 160-entry table). A non-zero entry below kShortestTrackStart
// points inside the disk header: a bad entry, its track absent.
constexpr std::int32_t kShortestTrackStart = 0x2A0;
constexpr std::int32_t kLatestTableEnd = kDiskHeaderSize;
constexpr int kCommonTableEntries = 160;

// The unsigned 16-bit little-endian value at p[0..1].
inline unsigned le16(const unsigned char* p) {
  return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}
// The 32-bit little-endian value at p[0..3], as a signed 32-bit int.
std::int32_t le32(const unsigned char* p);

// A disk header's fields before its track table, as stored.
struct DiskFields {
  char name[kNameLength + 1];  // up to the first NUL, NUL-filled, terminated
  int writeProtect;
  int media;
  std::int32_t size;
};
// A disk header's fields, as stored.
struct DiskHeader : DiskFields {
  std::int32_t entries[kTrackCount];  // all 164, as stored
};

// The fields before the track table of `bytes` (kDiskHeaderSize of them):
// all a scan from header to header needs.
DiskFields parseDiskFields(const unsigned char* bytes);
// The 164 track-table entries of `bytes` (kDiskHeaderSize of them), as
// stored, into entries[0..163].
void parseTrackTable(const unsigned char* bytes, std::int32_t* entries);
// The fields of `bytes` (kDiskHeaderSize of them).
DiskHeader parseDiskHeader(const unsigned char* bytes);

// How many of the 164 entries of `entries` are the table (fewer where an
// entry from kShortestTrackStart up to kLatestTableEnd - 1 ends it).
int tableEntries(const std::int32_t* entries);

// Whether `entry` (one of the table's) points inside the disk header.
inline bool badEntry(std::int32_t entry) { return entry > 0 && entry < kShortestTrackStart; }

// A sector record's header fields, as stored.
struct RecordHeader {
  unsigned char id[4];  // C, H, R, N
  std::uint16_t count;
  std::uint16_t dataSize;
  unsigned char density;
  unsigned char deletedMark;
  unsigned char status;
};

// The fields of `bytes` (kSectorHeaderSize of them). (Inline: a walk
// parses every record header of a track.)
inline RecordHeader parseRecordHeader(const unsigned char* bytes) {
  RecordHeader record{};
  record.id[0] = bytes[kCylinderOffset];
  record.id[1] = bytes[kHeadOffset];
  record.id[2] = bytes[kRecordOffset];
  record.id[3] = bytes[kSizeCodeOffset];
  record.count = static_cast<std::uint16_t>(le16(bytes + kSectorCountOffset));
  record.dataSize = static_cast<std::uint16_t>(le16(bytes + kDataSizeOffset));
  record.density = bytes[kDensityOffset];
  record.deletedMark = bytes[kDeletedMarkOffset];
  record.status = bytes[kStatusOffset];
  return record;
}

}  // namespace format
}  // namespace d88image

#endif  // D88CUT_IMAGE_D88_FORMAT_H
