// Hu-BASIC (S-OS disks of 2D use the same layout): clusters of 16 sectors
// of 256 bytes, counted from LSN 0 across track boundaries; a FAT of 8-bit
// entries (2D) or of 16-bit entries split in halves (2DD, 2HD: the low byte
// at offset o, the high byte at o + 128 of FAT sector g div 256); 32-byte
// directory slots with sizes, addresses and a date.
//
// Directory slot (32 bytes):
//   offset  size  field
//   0        1    type: 0x01 bin, 0x02 bas, 0x04 asc, 0x80 dir; 0x10 hidden,
//                 0x20 verify, 0x40 write-protect; 0x00 deleted, 0xFF unused
//   1       13    name (padded with 0x20 or cut by 0x0D)
//   14       3    extension
//   17       1    password (0x20: none)
//   18       2    size
//   20       2    load address
//   22       2    execution address
//   24       3    date: BCD year, month << 4 | weekday, BCD day
//   27       2    time: BCD hour, BCD minute
//   29       1    first cluster bits 16-23 (normally 0)
//   30       2    first cluster
#include <new>

#include "fs/format.h"

namespace d88image {
namespace fs {

namespace {

constexpr int kSectorSize = 256;
constexpr int kClusterSectors = 16;
constexpr int kSlotSize = 32;
constexpr int kTypeOffset = 0;
constexpr int kNameOffset = 1;
constexpr int kNameLength = 13;
constexpr int kExtOffset = 14;
constexpr int kExtLength = 3;
constexpr int kPasswordOffset = 17;
constexpr int kSizeOffset = 18;
constexpr int kLoadOffset = 20;
constexpr int kExecOffset = 22;
constexpr int kDateOffset = 24;
constexpr int kTimeOffset = 27;
constexpr int kClusterHighOffset = 29;
constexpr int kFirstClusterOffset = 30;

constexpr unsigned kBin = 0x01;
constexpr unsigned kBas = 0x02;
constexpr unsigned kAsc = 0x04;
constexpr unsigned kUndefinedBit = 0x08;
constexpr unsigned kHidden = 0x10;
constexpr unsigned kVerify = 0x20;
constexpr unsigned kWriteProtect = 0x40;
constexpr unsigned kDir = 0x80;

struct Layout {
  const char* variant;
  int sectorsPerTrack;
  int clusters;  // physical
  long fatLsn;
  int fatSectors;
  long directoryLsn;  // 16 sectors
  bool splitFat;
};

constexpr Layout kLayout2d = {"hubasic-2d", 16, 80, 14, 1, 16, false};
constexpr Layout kLayout2dd = {"hubasic-2dd", 16, 160, 14, 2, 16, true};
constexpr Layout kLayout2hd = {"hubasic-2hd", 26, 250, 28, 2, 32, true};
constexpr int kDirectorySectors = 16;

int bcd(unsigned byte) { return static_cast<int>((byte >> 4) * 10 + (byte & 0x0F)); }

class HuBasic final : public Format {
 public:
  const char* name() const override { return "hubasic"; }

  bool detect(SectorSource& disk, char* reason, std::size_t size) override {
    clearResult();
    bytesPerSector = kSectorSize;
    clusterSectors = kClusterSectors;
    if (disk.hasShape(1, 26, kSectorSize)) {
      layout = &kLayout2hd;
    } else if (disk.hasShape(1, 16, kSectorSize)) {
      layout = disk.presentAtLeast(150) ? &kLayout2dd : &kLayout2d;
    } else {
      copyText(reason, size, "track 1 is not 16 or 26 sectors of 256 bytes");
      return false;
    }
    disk.setGeometry(layout->sectorsPerTrack, false);
    unsigned char first[kSectorSize];
    if (disk.readLsn(layout->fatLsn, first, kSectorSize) != SectorStatus::kOk || first[0] != 0x01) {
      copyText(reason, size, "FAT byte 0 is not 0x01");
      return false;
    }
    for (int s = 0; s < kDirectorySectors; ++s) {
      unsigned char sector[kSectorSize];
      if (disk.readLsn(layout->directoryLsn + s, sector, kSectorSize) != SectorStatus::kOk) {
        continue;
      }
      for (int at = 0; at < kSectorSize; at += kSlotSize) {
        const unsigned type = sector[at + kTypeOffset];
        if (type != 0x00 && type != 0xFF && (type & kUndefinedBit) != 0) {
          copyText(reason, size, "a directory entry has type bit 0x08");
          return false;
        }
      }
    }
    readSystemSectors(disk, layout->fatLsn, layout->fatSectors, fat, "FAT");
    char evidence[160];
    formatText(evidence, sizeof evidence,
               "track 1 of %d x 256 sectors, FAT byte 0 is 0x01 at LSN %ld, %d tracks",
               layout->sectorsPerTrack, layout->fatLsn, disk.presentTracks());
    setVariant(layout->variant, evidence);
    return true;
  }

  Link link(std::uint32_t c) const override {
    unsigned code = 0;
    if (layout->splitFat) {
      const std::uint32_t base = (c / 256) * 256;
      const std::uint32_t offset = c % 256;
      code = fat[base + offset] | (static_cast<unsigned>(fat[base + offset + 128]) << 8);
    } else {
      code = fat[c];
    }
    if (code == 0x00) return {LinkKind::kFree, 0, 0};
    if (code >= 0x80 && code <= 0x8F) {
      return {LinkKind::kLast, 0, static_cast<int>(code & 0x0F) + 1};
    }
    if (code >= 0x90 && code <= 0xFF) return {LinkKind::kBadCode, 0, 0};
    return {LinkKind::kNext, code, 0};
  }

  bool inDataArea(std::uint32_t c) const override {
    const auto clusters = static_cast<std::uint32_t>(layout->clusters);
    if (!layout->splitFat) return c < clusters;
    return c < 128 || (c >= 256 && c - 128 < clusters);
  }
  std::uint32_t clusterEnd() const override {
    const auto clusters = static_cast<std::uint32_t>(layout->clusters);
    return layout->splitFat ? clusters + 128 : clusters;
  }
  long clusterLsn(std::uint32_t c) const override {
    const std::uint32_t physical = layout->splitFat && c >= 256 ? c - 128 : c;
    return static_cast<long>(physical) * kClusterSectors;
  }
  long rootFirstLsn() const override { return layout->directoryLsn; }
  int rootSectors() const override { return kDirectorySectors; }
  int slotSize() const override { return kSlotSize; }
  bool systemCluster(std::uint32_t c) const override {
    return c <= static_cast<std::uint32_t>((layout->directoryLsn + kDirectorySectors - 1) /
                                           kClusterSectors);
  }

  Slot parse(const unsigned char* slot, bool /*inRoot*/, FileEntry* entry) const override {
    Slot s{};
    s.nameOffset = kNameOffset;
    s.nameLength = kNameLength;
    s.extOffset = kExtOffset;
    s.extLength = kExtLength;
    s.cutAt0D = true;
    s.firstByteStandsFor = -1;
    const unsigned type = slot[kTypeOffset];
    // No end mark: an unused slot is passed over and the whole directory read.
    if (type == 0xFF) {
      s.kind = SlotKind::kUnused;
      return s;
    }
    s.kind = type == 0x00 ? SlotKind::kDeleted : SlotKind::kLive;
    s.rule = LengthRule::kSizeField;
    if ((type & kBin) != 0) {
      entry->type = "bin";
    } else if ((type & kBas) != 0) {
      entry->type = "bas";
    } else if ((type & kAsc) != 0) {
      entry->type = "asc";
      s.rule = LengthRule::kCutFirst1AOr00;
    } else if ((type & kDir) != 0) {
      entry->type = "dir";
      entry->directory = true;
    } else {
      entry->type = s.kind == SlotKind::kDeleted ? "deleted" : "unknown";
    }
    if ((type & kHidden) != 0) entry->attributes |= kAttributeHidden;
    if ((type & kVerify) != 0) entry->attributes |= kAttributeVerify;
    if ((type & kWriteProtect) != 0) entry->attributes |= kAttributeWriteProtect;
    if (slot[kPasswordOffset] != 0x20) entry->attributes |= kAttributePassword;
    if ((type & kUndefinedBit) != 0) entry->faults |= kFaultBadAttribute;
    entry->sizeField = readLe16(slot + kSizeOffset);
    entry->hasLoad = true;
    entry->load = readLe16(slot + kLoadOffset);
    entry->hasExec = true;
    entry->exec = readLe16(slot + kExecOffset);
    entry->hasDate = true;
    entry->year = bcd(slot[kDateOffset]);
    entry->month = slot[kDateOffset + 1] >> 4;
    entry->day = bcd(slot[kDateOffset + 2]);
    entry->hour = bcd(slot[kTimeOffset]);
    entry->minute = bcd(slot[kTimeOffset + 1]);
    entry->second = 0;
    entry->firstCluster = readLe16(slot + kFirstClusterOffset) |
                          (static_cast<std::uint32_t>(slot[kClusterHighOffset]) << 16);
    return s;
  }

 private:
  const Layout* layout = &kLayout2d;
};

}  // namespace

Format* makeHuBasic() { return new (std::nothrow) HuBasic; }

}  // namespace fs
}  // namespace d88image
