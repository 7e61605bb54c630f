// F-BASIC (FM-7 / FM-77), 2D: 16 sectors of 256 bytes per track; the ID
// sector at track 0 R3; the FAT at track index 2 R1 (entry of cluster c at
// byte 5 + c, clusters 0-151); the directory from track 2 R4 to track 3 R16
// (29 sectors of eight 32-byte slots); cluster c at LSN 64 + 8c.
//
// Directory slot (32 bytes):
//   offset  size  field
//   0        8    name (space padded); 0x00 first: deleted; 0xFF: end
//   8        3    unused
//   11       1    file type: 0 basic, 1 data, 2 machine
//   12       1    ASCII flag: 0x00 binary, 0xFF ascii
//   13       1    random-access flag: 0x00 sequential, 0xFF random
//   14       1    first cluster
#include <new>

#include "fs/format.h"

namespace d88image {
namespace fs {

namespace {

constexpr int kSectorSize = 256;
constexpr int kSectorsPerTrack = 16;
constexpr int kClusterSectors = 8;
// The 1280 sectors of 80 tracks, less the 64 before the data area, make 152 clusters of 8.
constexpr int kClusters = 152;
constexpr long kIdLsn = 2;
constexpr long kFatLsn = 32;
constexpr int kFatEntriesOffset = 5;
constexpr long kDirectoryLsn = 35;
// LSN 35 to 63, so the directory ends right where cluster 0 begins; 29 sectors hold 232 slots.
constexpr int kDirectorySectors = 29;
constexpr long kDataLsn = 64;
constexpr int kSlotSize = 32;
constexpr int kNameOffset = 0;
constexpr int kNameLength = 8;
constexpr int kTypeOffset = 11;
constexpr int kAsciiOffset = 12;
constexpr int kRandomOffset = 13;
constexpr int kFirstClusterOffset = 14;

constexpr unsigned kHighestNumber = 0xBF;
constexpr unsigned kFirstLastCode = 0xC0;
constexpr unsigned kLastLastCode = 0xC7;
constexpr unsigned kReservedCode = 0xFE;
constexpr unsigned kFreeCode = 0xFF;

// A last code carries the number of sectors used in its cluster: 0xC2 gives 0xC2 - 0xC0 + 1 = 3.
// Codes 0x98 to 0xBF come out as links although no such cluster exists; detect and walk_chain each
// test the range themselves. What is left, 0xC8 to 0xFD, is a bad code.
Link classify(unsigned code) {
  if (code <= kHighestNumber) return {LinkKind::kNext, code, 0};
  if (code >= kFirstLastCode && code <= kLastLastCode) {
    return {LinkKind::kLast, 0, static_cast<int>(code - kFirstLastCode) + 1};
  }
  if (code == kReservedCode) return {LinkKind::kReserved, 0, 0};
  if (code == kFreeCode) return {LinkKind::kFree, 0, 0};
  return {LinkKind::kBadCode, 0, 0};
}

class FBasic final : public Format {
 public:
  const char* name() const override { return "fbasic"; }

  bool detect(SectorSource& disk, char* reason, std::size_t size) override {
    clearResult();
    bytesPerSector = kSectorSize;
    clusterSectors = kClusterSectors;
    if (!disk.hasShape(1, kSectorsPerTrack, kSectorSize)) {
      copyText(reason, size, "track 1 is not 16 sectors of 256 bytes");
      return false;
    }
    // LSNs count 16 sectors to a track, which puts LSN 32 at track 2 R1, so the geometry is set
    // before the first read by LSN.
    disk.setGeometry(kSectorsPerTrack, false);
    unsigned char id[kSectorSize];
    // Only a missing sector is refused outright; with any other status the first byte decides.
    if (disk.readLsn(kIdLsn, id, kSectorSize) == SectorStatus::kMissing || id[0] != 'S') {
      copyText(reason, size, "the ID sector (track 0 R3) does not start with \"S\"");
      return false;
    }
    if (disk.probeLsn(kFatLsn, kSectorSize) == SectorStatus::kMissing) {
      copyText(reason, size, "no FAT sector (track 2 R1)");
      return false;
    }
    readSystemSectors(disk, kFatLsn, 1, fat, "FAT");
    int invalid = 0;
    for (int c = 0; c < kClusters; ++c) {
      const Link l = classify(fat[kFatEntriesOffset + c]);
      if (l.kind == LinkKind::kBadCode || (l.kind == LinkKind::kNext && l.next >= kClusters)) {
        ++invalid;
      }
    }
    // Some damage to the FAT is let through: 76 invalid entries of 152 still pass, 77 do not. Free
    // and reserved codes do not count as invalid.
    if (invalid > kClusters / 2) {
      formatText(reason, size, "%d of the 152 FAT entries are invalid codes", invalid);
      return false;
    }
    char evidence[160];
    formatText(evidence, sizeof evidence,
               "track 1 of 16 x 256 sectors, ID sector starts \"S\", %d invalid FAT entries",
               invalid);
    setVariant("fbasic-2d", evidence);
    return true;
  }

  // Does not test c, so callers ask inDataArea first, as walk_chain does; the entries end at byte
  // 5 + 151 = 156 of the sector.
  Link link(std::uint32_t c) const override { return classify(fat[kFatEntriesOffset + c]); }
  bool inDataArea(std::uint32_t c) const override { return c < kClusters; }
  std::uint32_t clusterEnd() const override { return kClusters; }
  long clusterLsn(std::uint32_t c) const override {
    return kDataLsn + static_cast<long>(c) * kClusterSectors;
  }
  long rootFirstLsn() const override { return kDirectoryLsn; }
  int rootSectors() const override { return kDirectorySectors; }
  int slotSize() const override { return kSlotSize; }

  // An end slot returns before the entry is touched. A deleted slot is parsed like a live one,
  // since only the first byte of its name is lost; firstByteUnknown tells the caller so.
  Slot parse(const unsigned char* slot, bool /*inRoot*/, FileEntry* entry) const override {
    Slot s{};
    s.nameOffset = kNameOffset;
    s.nameLength = kNameLength;
    s.extOffset = kNameOffset + kNameLength;
    s.extLength = 0;
    s.firstByteStandsFor = -1;
    if (slot[kNameOffset] == 0xFF) {
      s.kind = SlotKind::kEnd;
      return s;
    }
    s.kind = slot[kNameOffset] == 0x00 ? SlotKind::kDeleted : SlotKind::kLive;
    s.firstByteUnknown = s.kind == SlotKind::kDeleted;
    switch (slot[kTypeOffset]) {
      case 0:
        entry->type = "basic";
        break;
      case 1:
        entry->type = "data";
        break;
      case 2:
        entry->type = "machine";
        s.loadmHeader = true;
        break;
      // An unknown type marks the entry with a fault but does not drop it, so its file can still
      // be listed.
      default:
        entry->type = "unknown";
        entry->faults |= kFaultBadAttribute;
        break;
    }
    const unsigned ascii = slot[kAsciiOffset];
    const unsigned random = slot[kRandomOffset];
    if (ascii == 0xFF) entry->attributes |= kAttributeAscii;
    if (random == 0xFF) entry->attributes |= kAttributeRandom;
    // A flag that is neither 0x00 nor 0xFF sets no attribute, only the fault: an ASCII flag of
    // 0x01 leaves the file without kAttributeAscii.
    if ((ascii != 0x00 && ascii != 0xFF) || (random != 0x00 && random != 0xFF)) {
      entry->faults |= kFaultBadAttribute;
    }
    // Random-access files keep every sector: their records may hold 0x1A.
    s.rule = random == 0xFF ? LengthRule::kAllSectors : LengthRule::kCutLast1A;
    // Taken as it stands, without a range test: a value of 0xA0 is stopped by walk_chain as out of
    // range.
    entry->firstCluster = slot[kFirstClusterOffset];
    return s;
  }
};

}  // namespace

// Null when there is no memory for the object; otherwise the caller gets a heap object to delete.
Format* makeFBasic() { return new (std::nothrow) FBasic; }

}  // namespace fs
}  // namespace d88image
