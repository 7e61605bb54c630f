// MS-DOS FAT12 (PC-98, FM Towns, MSX-DOS, PC/AT floppies): the BPB of LSN 0
// or, without a usable one, a standard layout chosen by the geometry of
// track 1 and the media byte that starts the FAT.
//
// BPB, in LSN 0:
//   offset  size  field
//   11       2    bytes per sector: 128, 256, 512, 1024 or 2048
//   13       1    sectors per cluster (a power of 2)
//   14       2    reserved sectors (>= 1)
//   16       1    FAT copies (1-4)
//   17       2    root directory entries (> 0)
//   19       2    total sectors (0: the u32 at 32)
//   21       1    media byte (>= 0xF0, or 0x00)
//   22       2    sectors per FAT (> 0)
//   24       2    sectors per track (> 0)
//   26       2    heads (1-2)
//   32       4    total sectors when the field at 19 is 0
//
// Directory entry (32 bytes):
//   offset  size  field
//   0        8    name; 0x00 first: end of the directory; 0xE5: deleted;
//                 0x05: stands for 0xE5
//   8        3    extension
//   11       1    attribute: 0x01 read-only, 0x02 hidden, 0x04 system,
//                 0x08 volume label, 0x10 directory, 0x20 archive;
//                 & 0x3F == 0x0F: a long-name piece
//   22       2    time: hour << 11 | minute << 5 | second / 2
//   24       2    date: (year - 1980) << 9 | month << 5 | day
//   26       2    first cluster
//   28       4    size
#include <cstring>
#include <new>

#include "fs/format.h"

namespace d88image {
namespace fs {

namespace {

constexpr int kBytesPerSectorOffset = 11;
constexpr int kSectorsPerClusterOffset = 13;
constexpr int kReservedOffset = 14;
constexpr int kFatCountOffset = 16;
constexpr int kRootEntriesOffset = 17;
constexpr int kTotalSectorsOffset = 19;
constexpr int kMediaOffset = 21;
constexpr int kSectorsPerFatOffset = 22;
constexpr int kSectorsPerTrackOffset = 24;
constexpr int kHeadsOffset = 26;
constexpr int kBigTotalSectorsOffset = 32;

constexpr int kSlotSize = 32;
constexpr int kNameOffset = 0;
constexpr int kNameLength = 8;
constexpr int kExtOffset = 8;
constexpr int kExtLength = 3;
constexpr int kAttributeOffset = 11;
constexpr int kTimeOffset = 22;
constexpr int kDateOffset = 24;
constexpr int kFirstClusterOffset = 26;
constexpr int kSizeOffset = 28;

constexpr unsigned kReadOnly = 0x01;
constexpr unsigned kHidden = 0x02;
constexpr unsigned kSystem = 0x04;
constexpr unsigned kVolume = 0x08;
constexpr unsigned kDirectory = 0x10;
constexpr unsigned kArchive = 0x20;
constexpr unsigned kUndefinedBits = 0x40 | 0x80;
constexpr unsigned kLongNameMask = 0x3F;
constexpr unsigned kLongName = 0x0F;

// Clusters are numbered from 2, so 4084 of them end at number 4085; a larger count means FAT16,
// whose entries are 16 bits wide.
constexpr long kMaxClusters = 4084;

// The rows of kStandards fill this by position, so a change in the order of the fields must be
// made in every row too.
struct Bpb {
  int bytesPerSector;
  int sectorsPerCluster;
  int reserved;
  int fats;
  int rootEntries;
  long totalSectors;
  int media;
  int sectorsPerFat;
  int sectorsPerTrack;
  int heads;
};

struct Standard {
  const char* variant;
  int minTracks;
  Bpb bpb;
};

// In each row the total is the track count times the sectors per track, as in 154 * 8 = 1232. Rows
// may share a shape: 640k and 320k both have 8 sectors of 512 bytes, and there the media byte
// decides. findStandard takes the first row that matches.
constexpr Standard kStandards[] = {
    {"fat12-pc98-2hd", 154, {1024, 1, 1, 2, 192, 1232, 0xFE, 2, 8, 2}},
    {"fat12-2hd-1.44m", 160, {512, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2}},
    {"fat12-2hd-1.2m", 160, {512, 1, 1, 2, 224, 2400, 0xF9, 7, 15, 2}},
    {"fat12-2dd-720k", 160, {512, 2, 1, 2, 112, 1440, 0xF9, 3, 9, 2}},
    {"fat12-2dd-640k", 160, {512, 2, 1, 2, 112, 1280, 0xFB, 2, 8, 2}},
    {"fat12-1dd-360k", 80, {512, 2, 1, 2, 112, 720, 0xF8, 2, 9, 1}},
    {"fat12-1dd-320k", 80, {512, 2, 1, 2, 112, 640, 0xFA, 1, 8, 1}},
};
// "min tracks" of the table allows for images that leave off a few.
constexpr int kTrackSlack = 4;

// The test for v > 0 is needed because zero passes the bit test; 12 fails it, as 12 & 11 is 8.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class Fat12 final : public Format {
 public:
  const char* name() const override { return "fat12"; }

  // Tries the BPB first and falls back to a standard layout. `why` carries the outcome between the
  // steps: null means the BPB is used, any other value is the reason it was not, and becomes the
  // first part of the refusal when no standard layout matches either.
  bool detect(SectorSource& disk, char* reason, std::size_t size) override {
    clearResult();
    unsigned char boot[kMaxSectorSize];
    Bpb bpb{};
    // Read by track and R rather than by LSN, because the sectors per track are not known yet.
    const bool read = disk.read(0, 1, boot, kMaxSectorSize) != SectorStatus::kMissing;
    const char* why = read ? validBpb(boot, &bpb) : "no LSN 0 (track 0 R1)";
    bool oneSided = false;
    if (why == nullptr && !agreesWithTrack(disk, bpb, &oneSided)) {
      why = "the BPB disagrees with track 1's sectors";
    }
    const char* variant = "fat12-bpb";
    if (why != nullptr) {
      const Standard* standard = findStandard(disk, &oneSided);
      if (standard == nullptr) {
        const char* const parts[] = {
            why, "; no standard layout matches track 1 and the FAT's media byte"};
        joinText(reason, size, parts, 2);
        return false;
      }
      bpb = standard->bpb;
      variant = standard->variant;
    }
    // Must come before the cluster count and the FAT reads, which use the dataLsn and
    // bytesPerSector it sets.
    use(bpb);
    // For the 720k layout: (1440 - 14) / 2 = 713 clusters, numbered 2 to 714. Sectors too few for
    // a whole cluster at the end are left out by the division.
    const long clusters = (bpb.totalSectors - dataLsn) / bpb.sectorsPerCluster;
    if (clusters > kMaxClusters) {
      formatText(reason, size, "%ld clusters: FAT16, not read", clusters);
      return false;
    }
    disk.setGeometry(bpb.sectorsPerTrack, oneSided);
    highest = static_cast<std::uint32_t>(clusters) + 1;
    // Entries 0 to `highest` take 12 bits each, and the added byte covers the rounding. With 714
    // as the highest, 715 * 3 / 2 + 1 = 1073 bytes, or 3 sectors of 512; the last byte link reads
    // is then 1072.
    const int bytes = static_cast<int>((highest + 1) * 3 / 2 + 1);
    int sectors = (bytes + bytesPerSector - 1) / bytesPerSector;
    // Reading on past the sectors per FAT would take the start of the next copy for entries of
    // this one.
    if (sectors > bpb.sectorsPerFat) sectors = bpb.sectorsPerFat;
    readSystemSectors(disk, bpb.reserved, sectors, fat, "FAT");
    // A FAT shorter than its clusters need (sectors per FAT too small) or
    // cut by the room for it: the entries past it read as free.
    const int held = sectors * bytesPerSector < kFatBytes ? sectors * bytesPerSector : kFatBytes;
    if (held < bytes) std::memset(fat + held, 0, static_cast<std::size_t>(bytes - held));
    // The first copy alone serves link; the others are read only to be compared with it.
    for (int k = 1; k < bpb.fats; ++k) {
      unsigned char copy[kFatBytes];
      readSystemSectors(disk, bpb.reserved + static_cast<long>(k) * bpb.sectorsPerFat, sectors,
                        copy, "FAT");
      // The comparison stops at the last entry in use, so the unused tail of the last FAT sector
      // plays no part.
      compareCopies(fat, copy, bytes < sectors * bytesPerSector ? bytes : sectors * bytesPerSector);
    }
    char evidence[160];
    formatText(evidence, sizeof evidence,
               "%s: %d-byte sectors, %d per track, %d per cluster, media 0x%02X, %ld clusters%s",
               variant == nullptr ? "" : (why == nullptr ? "BPB" : "standard layout"),
               bpb.bytesPerSector, bpb.sectorsPerTrack, bpb.sectorsPerCluster, bpb.media, clusters,
               oneSided ? ", one side stored" : "");
    setVariant(variant, evidence);
    return true;
  }

  // Two entries share three bytes. With 03 40 00 from byte 3, cluster 2 reads the pair 0x4003 and
  // keeps the low 12 bits, 0x003; cluster 3 reads 0x0040 from byte 4 and shifts it down to 0x004.
  // c is not tested here, so it must be below clusterEnd().
  Link link(std::uint32_t c) const override {
    const std::uint32_t at = c * 3 / 2;
    const unsigned pair = fat[at] | (static_cast<unsigned>(fat[at + 1]) << 8);
    const unsigned code = (c & 1) != 0 ? pair >> 4 : pair & 0xFFF;
    if (code == 0x000) return {LinkKind::kFree, 0, 0};
    if (code == 0x001 || (code >= 0xFF0 && code <= 0xFF6)) return {LinkKind::kReserved, 0, 0};
    if (code == 0xFF7) return {LinkKind::kBadCluster, 0, 0};
    // The code says nothing of how much of the last cluster is used, so all its sectors count; the
    // directory's size field gives the length.
    if (code >= 0xFF8) return {LinkKind::kLast, 0, clusterSectors};
    return {LinkKind::kNext, code, 0};
  }
  bool inDataArea(std::uint32_t c) const override { return c >= 2 && c <= highest; }
  // One past the highest number, not the count of clusters: 715 for 713 clusters. Arrays indexed
  // by cluster number need this many entries.
  std::uint32_t clusterEnd() const override { return highest + 1; }
  // Needs c >= 2, as c - 2 is unsigned and would wrap. On the 720k layout cluster 3 starts at 14 +
  // 1 * 2 = 16.
  long clusterLsn(std::uint32_t c) const override {
    return dataLsn + static_cast<long>(c - 2) * clusterSectors;
  }
  long rootFirstLsn() const override { return rootLsn; }
  int rootSectors() const override { return rootCount; }
  int slotSize() const override { return kSlotSize; }
  bool dosSizes() const override { return true; }

  // The order of the tests matters: each slot kind that is no file returns before the entry is
  // written, and only live and deleted slots reach the fields below.
  Slot parse(const unsigned char* slot, bool inRoot, FileEntry* entry) const override {
    Slot s{};
    s.nameOffset = kNameOffset;
    s.nameLength = kNameLength;
    s.extOffset = kExtOffset;
    s.extLength = kExtLength;
    s.firstByteStandsFor = -1;
    s.rule = LengthRule::kSizeField;
    const unsigned first = slot[kNameOffset];
    const unsigned attribute = slot[kAttributeOffset];
    if (first == 0x00) {
      s.kind = SlotKind::kEnd;
      return s;
    }
    // Must precede the label test: 0x0F contains the volume bit, so a long-name piece would pass
    // for a label. Coming before the 0xE5 test, it skips deleted pieces too.
    if ((attribute & kLongNameMask) == kLongName) {
      s.kind = SlotKind::kSkip;
      return s;
    }
    // A slot with both the volume and the directory bit is no label and goes on as a directory.
    if ((attribute & kVolume) != 0 && (attribute & kDirectory) == 0) {
      s.kind = SlotKind::kLabel;
      return s;
    }
    // These two name the directory itself and its parent; followed as subdirectories they would
    // lead back up the tree. All 11 bytes are compared, so another name that starts with a dot is
    // kept.
    if (!inRoot && first == '.' &&
        (std::memcmp(slot, ".          ", 11) == 0 || std::memcmp(slot, "..         ", 11) == 0)) {
      s.kind = SlotKind::kSkip;
      return s;
    }
    s.kind = first == 0xE5 ? SlotKind::kDeleted : SlotKind::kLive;
    s.firstByteUnknown = first == 0xE5;
    if (first == 0x05) s.firstByteStandsFor = 0xE5;
    entry->directory = (attribute & kDirectory) != 0;
    entry->type = entry->directory ? "dir" : "file";
    if ((attribute & kReadOnly) != 0) entry->attributes |= kAttributeReadOnly;
    if ((attribute & kHidden) != 0) entry->attributes |= kAttributeHidden;
    if ((attribute & kSystem) != 0) entry->attributes |= kAttributeSystem;
    if ((attribute & kArchive) != 0) entry->attributes |= kAttributeArchive;
    if ((attribute & kUndefinedBits) != 0) entry->faults |= kFaultBadAttribute;
    const unsigned time = readLe16(slot + kTimeOffset);
    const unsigned date = readLe16(slot + kDateOffset);
    // Set even when both fields are zero, which decode to 1980 with month 0 and day 0; no range is
    // tested here. A time of 0x6C50 gives hour 13, minute 34 and second 16 * 2 = 32.
    entry->hasDate = true;
    entry->year = 1980 + static_cast<int>(date >> 9);
    entry->month = static_cast<int>((date >> 5) & 0x0F);
    entry->day = static_cast<int>(date & 0x1F);
    entry->hour = static_cast<int>(time >> 11);
    entry->minute = static_cast<int>((time >> 5) & 0x3F);
    entry->second = static_cast<int>(time & 0x1F) * 2;
    entry->firstCluster = readLe16(slot + kFirstClusterOffset);
    entry->sizeField = static_cast<std::uint32_t>(readLe32(slot + kSizeOffset));
    return s;
  }

 private:
  // Returns null for a usable BPB, else the reason. The fields are filled before they are tested,
  // so *bpb holds rejected values after a failure, and detect must replace it before use.
  static const char* validBpb(const unsigned char* boot, Bpb* bpb) {
    bpb->bytesPerSector = static_cast<int>(readLe16(boot + kBytesPerSectorOffset));
    bpb->sectorsPerCluster = boot[kSectorsPerClusterOffset];
    bpb->reserved = static_cast<int>(readLe16(boot + kReservedOffset));
    bpb->fats = boot[kFatCountOffset];
    bpb->rootEntries = static_cast<int>(readLe16(boot + kRootEntriesOffset));
    bpb->totalSectors = readLe16(boot + kTotalSectorsOffset);
    if (bpb->totalSectors == 0) {
      bpb->totalSectors = static_cast<std::uint32_t>(readLe32(boot + kBigTotalSectorsOffset));
    }
    bpb->media = boot[kMediaOffset];
    bpb->sectorsPerFat = static_cast<int>(readLe16(boot + kSectorsPerFatOffset));
    bpb->sectorsPerTrack = static_cast<int>(readLe16(boot + kSectorsPerTrackOffset));
    bpb->heads = static_cast<int>(readLe16(boot + kHeadsOffset));
    // Tested before the division by b below, which a zero would break.
    const int b = bpb->bytesPerSector;
    if (b != 128 && b != 256 && b != 512 && b != 1024 && b != 2048) {
      return "no BPB (bytes per sector)";
    }
    if (!powerOfTwo(bpb->sectorsPerCluster)) return "no BPB (sectors per cluster)";
    if (bpb->reserved < 1) return "no BPB (reserved sectors)";
    if (bpb->fats < 1 || bpb->fats > 4) return "no BPB (FAT count)";
    if (bpb->rootEntries == 0) return "no BPB (root entries)";
    if (bpb->media < 0xF0 && bpb->media != 0x00) return "no BPB (media byte)";
    if (bpb->sectorsPerFat == 0) return "no BPB (sectors per FAT)";
    if (bpb->sectorsPerTrack == 0 || bpb->sectorsPerTrack > 255) {
      return "no BPB (sectors per track)";
    }
    if (bpb->heads < 1 || bpb->heads > 2) return "no BPB (heads)";
    // Reserved sectors, all FAT copies and the root directory rounded up to whole sectors. For the
    // PC-98 layout: 1 + 2 * 2 + 192 * 32 / 1024 = 11 sectors. At least one sector must remain for
    // data.
    const long system = bpb->reserved + static_cast<long>(bpb->fats) * bpb->sectorsPerFat +
                        (static_cast<long>(bpb->rootEntries) * kSlotSize + b - 1) / b;
    if (system >= bpb->totalSectors) return "no BPB (system area not below the total)";
    return nullptr;
  }

  // Track 1 (track 2 when a one-sided image leaves the odd entries empty)
  // must hold the BPB's sectors.
  static bool agreesWithTrack(SectorSource& disk, const Bpb& bpb, bool* oneSided) {
    *oneSided = false;
    if (disk.hasShape(1, bpb.sectorsPerTrack, bpb.bytesPerSector)) return true;
    // Only a one-head layout may use track 2 in place of track 1, and only when track 1 has no
    // records at all; a track 1 of another shape is a mismatch.
    if (bpb.heads == 1 && disk.recordCount(1) == 0 &&
        disk.hasShape(2, bpb.sectorsPerTrack, bpb.bytesPerSector)) {
      *oneSided = true;
      return true;
    }
    return false;
  }

  static const Standard* findStandard(SectorSource& disk, bool* oneSided) {
    for (const Standard& standard : kStandards) {
      if (!agreesWithTrack(disk, standard.bpb, oneSided)) continue;
      // With the odd entries empty, each stored track stands for two entries of the track count.
      const int stored = *oneSided ? disk.presentTracks() * 2 : disk.presentTracks();
      if (stored < standard.minTracks - kTrackSlack) continue;
      // Set for each candidate, since the LSN read below depends on it. A candidate that fails
      // leaves its geometry behind; detect sets it again once a layout is chosen.
      disk.setGeometry(standard.bpb.sectorsPerTrack, *oneSided);
      unsigned char first[kMaxSectorSize];
      // LSN 1 is the first FAT sector because every row has one reserved sector. Anything but kOk
      // rules the row out, a stricter test than the one detect makes of LSN 0.
      if (disk.readLsn(1, first, standard.bpb.bytesPerSector) != SectorStatus::kOk) continue;
      if (first[0] == standard.bpb.media && first[1] == 0xFF && first[2] == 0xFF) return &standard;
    }
    return nullptr;
  }

  // The root count needs bytesPerSector, and dataLsn needs both root values, so the order stays.
  // For 720k: the root is at 1 + 2 * 3 = 7 and takes 112 * 32 / 512 = 7 sectors, so data starts at
  // 14.
  void use(const Bpb& bpb) {
    bytesPerSector = bpb.bytesPerSector;
    clusterSectors = bpb.sectorsPerCluster;
    rootLsn = bpb.reserved + static_cast<long>(bpb.fats) * bpb.sectorsPerFat;
    rootCount = (bpb.rootEntries * kSlotSize + bytesPerSector - 1) / bytesPerSector;
    dataLsn = rootLsn + rootCount;
  }

  long rootLsn = 0;
  int rootCount = 0;
  long dataLsn = 0;
  // Zero until detect sets it, so that inDataArea refuses every cluster before then.
  std::uint32_t highest = 0;
};

}  // namespace

Format* makeFat12() { return new (std::nothrow) Fat12; }

}  // namespace fs
}  // namespace d88image
