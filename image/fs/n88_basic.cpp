// N88-BASIC / N88-DISK BASIC(86): an 8-bit FAT of one byte per cluster, a
// system track holding the directory (16-byte slots), the ID sector and
// three FAT copies. Sector size 256 on every variant.
//
// Directory slot (16 bytes):
//   offset  size  field
//   0        6    name (space padded); 0x00 first: deleted; 0xFF: end
//   6        3    extension
//   9        1    attribute: 0x01 machine, 0x80 binary BASIC (else ASCII),
//                 0x10 write-protect, 0x20 protected, 0x40 verify
//   10       1    first cluster
//   11       5    unused (0xFF)
#include <cstring>
#include <new>

#include "fs/format.h"

namespace d88image {
namespace fs {

namespace {

// Recognises an N88 disk and gives the shared Format interface its answers about clusters, the
// directory and slots. detect must succeed first: it tries the known layouts against the system
// track, keeps the one whose FAT carries the reserved marks, and fills the FAT buffer. From then
// on link reads that buffer, while the geometry methods and the root directory position come from
// the chosen layout. parse depends on no layout, since a slot looks the same on every variant.
constexpr int kSectorSize = 256;
constexpr int kSlotSize = 16;
constexpr int kNameOffset = 0;
constexpr int kNameLength = 6;
constexpr int kExtOffset = 6;
constexpr int kExtLength = 3;
constexpr int kAttributeOffset = 9;
constexpr int kFirstClusterOffset = 10;

constexpr unsigned kMachine = 0x01;
constexpr unsigned kUndefinedBits = 0x02 | 0x04 | 0x08;
constexpr unsigned kWriteProtect = 0x10;
constexpr unsigned kProtected = 0x20;
constexpr unsigned kVerify = 0x40;
constexpr unsigned kBinary = 0x80;

constexpr unsigned kFirstLastCode = 0xC1;
constexpr unsigned kReservedCode = 0xFE;
constexpr unsigned kFreeCode = 0xFF;
constexpr unsigned kHighestNumber = 0xBF;

struct Layout {
  const char* variant;
  int sectorsPerTrack;
  int sectorsPerCluster;
  int clusters;
  int systemTrack;
  int directorySectors;  // R 1..directorySectors of the system track
  int fatR;              // first of the three copies
  int reserved[3];       // -1: none
};

// The reserved clusters include the system track itself: on 2D, clusters 74 and 75 of 8 sectors
// cover LSN 592 to 607, which is track 37 of 16 sectors.
constexpr Layout kLayouts[] = {
    {"n88-2hd", 26, 26, 154, 70, 22, 24, {0, 1, 70}},
    {"n88-2dd", 16, 16, 160, 80, 12, 14, {80, -1, -1}},
    {"n88-2d", 16, 8, 160, 37, 12, 14, {74, 75, -1}},
};

class N88Basic final : public Format {
 public:
  const char* name() const override { return "n88"; }

  bool detect(SectorSource& disk, char* reason, std::size_t size) override {
    clearResult();
    bytesPerSector = kSectorSize;
    const bool twoDdGeometry = disk.presentAtLeast(150) && disk.hasShape(80, 16, kSectorSize);
    for (const Layout& layout : kLayouts) {
      // Both layouts have 16 sectors a track, so the shape of track 37 alone cannot tell them
      // apart.
      if (layout.systemTrack == 37 && twoDdGeometry) continue;  // a 2DD disk is not read as 2D
      if (!disk.hasShape(layout.systemTrack, layout.sectorsPerTrack, kSectorSize)) continue;
      // Must come before readLsn, as the LSN is counted with this layout's sectors per track; a
      // later candidate sets it again.
      disk.setGeometry(layout.sectorsPerTrack, false);
      const long fatLsn = systemLsn(layout, layout.fatR);
      unsigned char copy[kSectorSize];
      if (disk.readLsn(fatLsn, copy, kSectorSize) != SectorStatus::kOk) continue;
      bool marked = true;
      for (int c : layout.reserved) {
        if (c >= 0 && copy[c] != kReservedCode) marked = false;
      }
      if (!marked) continue;
      // Called only once the marks match, so a rejected candidate leaves the layout fields as they
      // were.
      use(layout);
      readSystemSectors(disk, fatLsn, 1, fat, "FAT");
      // The copies lie in consecutive sectors, R14 to R16 on 2D. The first stays in fat as the one
      // link follows; the others are only compared with it.
      for (int k = 1; k < 3; ++k) {
        readSystemSectors(disk, fatLsn + k, 1, copy, "FAT");
        compareCopies(fat, copy, layout.clusters);
      }
      char evidence[160];
      formatText(evidence, sizeof evidence,
                 "track %d of %d x 256 sectors, FAT sector R%d marks the reserved clusters 0xFE",
                 layout.systemTrack, layout.sectorsPerTrack, layout.fatR);
      setVariant(layout.variant, evidence);
      return true;
    }
    copyText(reason, size,
             "no system track of 256-byte sectors whose FAT marks the reserved clusters");
    return false;
  }

  Link link(std::uint32_t c) const override {
    const unsigned code = fat[c];
    // The number is not checked against the cluster count here: on a disk of 160 clusters, 0xA0 to
    // 0xBF still come back as kNext, and inDataArea is what tells them apart.
    if (code <= kHighestNumber) return {LinkKind::kNext, code, 0};
    // The low part counts the sectors used in the last cluster, so the upper bound follows the
    // cluster size: 0xC1 to 0xC8 with 8 sectors, 0xC1 to 0xDA with 26. 0xC0 would mean none and
    // ends as a bad code.
    if (code >= kFirstLastCode && code < kFirstLastCode + static_cast<unsigned>(clusterSectors)) {
      return {LinkKind::kLast, 0, static_cast<int>(code - 0xC0)};
    }
    if (code == kReservedCode) return {LinkKind::kReserved, 0, 0};
    if (code == kFreeCode) return {LinkKind::kFree, 0, 0};
    return {LinkKind::kBadCode, 0, 0};
  }
  bool inDataArea(std::uint32_t c) const override { return c < static_cast<unsigned>(clusters); }
  std::uint32_t clusterEnd() const override { return static_cast<std::uint32_t>(clusters); }
  long clusterLsn(std::uint32_t c) const override { return static_cast<long>(c) * clusterSectors; }
  long rootFirstLsn() const override { return systemLsn(*layout, 1); }
  int rootSectors() const override { return layout->directorySectors; }
  int slotSize() const override { return kSlotSize; }

  Slot parse(const unsigned char* slot, bool /*inRoot*/, FileEntry* entry) const override {
    Slot s{};
    s.nameOffset = kNameOffset;
    s.nameLength = kNameLength;
    s.extOffset = kExtOffset;
    s.extLength = kExtLength;
    // Zero or more would make nameEntry overwrite the first character of the name.
    s.firstByteStandsFor = -1;
    if (slot[kNameOffset] == 0xFF) {
      s.kind = SlotKind::kEnd;
      return s;
    }
    s.kind = slot[kNameOffset] == 0x00 ? SlotKind::kDeleted : SlotKind::kLive;
    // The deletion mark has replaced the first character, so nameEntry shows "?" there.
    s.firstByteUnknown = s.kind == SlotKind::kDeleted;
    const unsigned attribute = slot[kAttributeOffset];
    entry->firstCluster = slot[kFirstClusterOffset];
    // The machine bit is tested first and wins: 0x81 is "machine", not "binary".
    if ((attribute & kMachine) != 0) {
      entry->type = "machine";
      s.rule = LengthRule::kAllSectors;
      s.machineHeader = true;
    } else if ((attribute & kBinary) != 0) {
      entry->type = "binary";
      s.rule = LengthRule::kAllSectors;
    } else {
      entry->type = "ascii";
      s.rule = LengthRule::kCutFirst1A;
    }
    if ((attribute & kWriteProtect) != 0) entry->attributes |= kAttributeWriteProtect;
    if ((attribute & kProtected) != 0) entry->attributes |= kAttributeProtected;
    if ((attribute & kVerify) != 0) entry->attributes |= kAttributeVerify;
    if ((attribute & kUndefinedBits) != 0) entry->faults |= kFaultBadAttribute;
    return s;
  }

 private:
  // r counts from 1, hence the less one: R14 of track 37 is 37 * 16 + 13 = 605.
  static long systemLsn(const Layout& layout, int r) {
    return static_cast<long>(layout.systemTrack) * layout.sectorsPerTrack + r - 1;
  }
  void use(const Layout& chosen) {
    layout = &chosen;
    clusterSectors = chosen.sectorsPerCluster;
    clusters = chosen.clusters;
  }

  const Layout* layout = &kLayouts[2];
  // Zero until use runs, so inDataArea accepts no cluster before a successful detect.
  int clusters = 0;
};

}  // namespace

// Returns null when memory runs out, instead of throwing.
Format* makeN88Basic() { return new (std::nothrow) N88Basic; }

}  // namespace fs
}  // namespace d88image
