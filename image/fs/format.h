// The one interface every file-system reader gives the listing: detection
// with a named refusal, the FAT as links, the clusters' sectors, the
// directory slots and the length rule of each file type.
#ifndef D88IMAGE_FS_FORMAT_H
#define D88IMAGE_FS_FORMAT_H

#include <cstddef>
#include <cstdint>

#include <d88image/file_system.h>

#include "fs/sector_source.h"

namespace d88image {
namespace fs {

// The largest cluster number any reader uses, plus one (FAT12: 4085 + 2).
constexpr std::uint32_t kClusterLimit = 4096;
// The largest sector any reader uses (a FAT12 BPB allows 2048).
constexpr int kMaxSectorSize = 2048;
// Room for a FAT copy: FAT12 needs 4096 × 1.5 bytes.
constexpr int kFatBytes = 6144 + kMaxSectorSize;

// What one FAT entry says about the cluster after it.
enum class LinkKind { kNext, kLast, kFree, kReserved, kBadCode, kBadCluster };
struct Link {
  LinkKind kind;
  std::uint32_t next;  // kNext: the cluster number named
  int usedSectors;     // kLast: the sectors of the last cluster in use
};

// How a file's length follows from its used sectors.
enum class LengthRule {
  kSizeField,       // the size field, at most what the sectors hold
  kAllSectors,      // every used sector
  kCutFirst1A,      // N88 ASCII: cut at the first 0x1A of the last sector
  kCutFirst1AOr00,  // Hu-BASIC ASCII: cut at the first 0x1A or 0x00 of the last sector
  kCutLast1A,       // F-BASIC: cut at the last 0x1A of the last sector
};

// One directory slot, as a reader parses it.
enum class SlotKind { kEnd, kUnused, kSkip, kLive, kDeleted, kLabel };
struct Slot {
  SlotKind kind;
  // Bytes of the name and extension fields, inside the slot.
  int nameOffset, nameLength, extOffset, extLength;
  bool cutAt0D;            // Hu-BASIC: the name ends at its first 0x0D
  bool firstByteUnknown;   // deleted: the first name byte was overwritten
  int firstByteStandsFor;  // FAT12 0x05 stands for 0xE5; -1 otherwise
  LengthRule rule;
  bool machineHeader;  // N88 machine: load/end at +0/+2 of the data
  bool loadmHeader;    // F-BASIC machine: a LOADM image
};

// fat and noteText are left uninitialised: see them.
class Format {  // NOLINT(cppcoreguidelines-pro-type-member-init)
 public:
  Format() = default;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  virtual ~Format() = default;
  Format(const Format&) = delete;
  Format& operator=(const Format&) = delete;
  Format(Format&&) = delete;
  Format& operator=(Format&&) = delete;

  // "n88", "hubasic", "fbasic", "fat12".
  virtual const char* name() const = 0;
  // Whether the disk holds this file system; sets the variant, the
  // evidence and the geometry on `disk`, or writes the refusal to reason.
  // Reads the FAT (copy 1) into fat and adds notes (copies differing, sector
  // faults) through note().
  virtual bool detect(SectorSource& disk, char* reason, std::size_t size) = 0;
  // The FAT entry of cluster number c (c in the data area).
  virtual Link link(std::uint32_t c) const = 0;
  // Whether c is a cluster number of the data area.
  virtual bool inDataArea(std::uint32_t c) const = 0;
  // One past the largest cluster number of the data area (at most
  // kClusterLimit): the room the listing's per-cluster tables need.
  virtual std::uint32_t clusterEnd() const = 0;
  // The first logical sector of cluster c; every cluster has
  // sectorsPerCluster() consecutive logical sectors.
  virtual long clusterLsn(std::uint32_t c) const = 0;
  // The root directory's logical sectors: count and first (consecutive).
  virtual long rootFirstLsn() const = 0;
  virtual int rootSectors() const = 0;
  virtual int slotSize() const = 0;
  // Parses slot bytes into the entry's format fields (type, attributes,
  // faults, sizes, metadata, first cluster) and the slot's name layout.
  virtual Slot parse(const unsigned char* slot, bool inRoot, FileEntry* entry) const = 0;
  // Whether cluster c belongs to the system area (Hu-BASIC: IPL, FAT,
  // directory), for cross-links and directories placed there.
  virtual bool systemCluster(std::uint32_t c) const { return static_cast<void>(c), false; }
  // FAT12's sizes: size 0 at cluster 0 is an empty file without a chain,
  // and a chain longer than the size needs is noted.
  virtual bool dosSizes() const { return false; }

  const char* variant() const { return variantText; }
  const char* evidence() const { return evidenceText; }
  int sectorSize() const { return bytesPerSector; }
  int sectorsPerCluster() const { return clusterSectors; }
  // Listing notes the detection left ("fat-copies-differ (copy 1 used)" ...).
  int noteCount() const { return notes; }
  const char* note(int i) const { return noteText[i]; }
  bool systemFault() const { return systemSectorFault; }

 protected:
  static constexpr int kFormatNotes = 4;
  // Forgets the last detection's variant, evidence and notes (the FAT is
  // left as it was: each reader writes every byte of it link() reads).
  void clearResult();
  void setVariant(const char* variant, const char* evidence);
  void addNote(const char* text);
  // Reads `count` logical sectors from `lsn` into fat (at most kFatBytes);
  // notes a sector fault of `what`.
  void readSystemSectors(SectorSource& disk, long lsn, int count, unsigned char* into,
                         const char* what);
  // Compares FAT copies over `bytes` bytes; notes a difference.
  void compareCopies(const unsigned char* first, const unsigned char* other, int bytes);

  // The geometry and FAT copy 1 each reader fills in and reads; fat is
  // written by a successful detect before any read of it, so it is left
  // uninitialised until then.
  // NOLINTBEGIN(cppcoreguidelines-non-private-member-variables-in-classes)
  int bytesPerSector = 256;
  int clusterSectors = 1;
  unsigned char fat[kFatBytes];
  // NOLINTEND(cppcoreguidelines-non-private-member-variables-in-classes)

 private:
  char variantText[32] = {};
  char evidenceText[160] = {};
  char noteText[kFormatNotes][FileSystem::kNoteSize];  // [0, notes) written
  int notes = 0;
  bool systemSectorFault = false;
  bool copiesNoted = false;
};

// The readers, one per file system, each in a file of its own; made
// without value-initialisation (their FAT is not cleared up front).
Format* makeFat12();
Format* makeFBasic();
Format* makeN88Basic();
Format* makeHuBasic();

// Writes printf-style text into a fixed buffer (always NUL-terminated).
void formatText(char* buffer, std::size_t size, const char* format, ...);
// Copies text into a fixed buffer, cut to fit (always NUL-terminated):
// formatText(buffer, size, "%s", text) without the printf machinery.
void copyText(char* buffer, std::size_t size, const char* text);
// The same with `count` texts one after the other.
void joinText(char* buffer, std::size_t size, const char* const* texts, int count);

}  // namespace fs
}  // namespace d88image

#endif  // D88IMAGE_FS_FORMAT_H
