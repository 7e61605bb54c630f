// The file systems on a D88 disk, in namespace d88image: N88-BASIC (2D,
// 2DD, 2HD), Hu-BASIC (2D, 2DD, 2HD; S-OS disks of 2D are Hu-BASIC),
// F-BASIC (2D) and MS-DOS FAT12 (with a BPB, or one of the standard
// layouts without one). docs/d88image_fs.3 is its reference.
//
// A FileSystem reads the selected disk of a D88Image through the reader's
// public calls only: every read is charged to the image's cost budget, no
// read leaves the disk, every chain, directory walk and recursion is
// bounded, and nothing is allocated whose size the disk decides (the
// entries live in a table of kMaxEntries made once, without throwing, and
// not cleared up front: an open writes only the part its disk uses).
#ifndef D88IMAGE_FILE_SYSTEM_H
#define D88IMAGE_FILE_SYSTEM_H

#include <cstddef>
#include <cstdint>

#include <d88image/d88_image.h>

namespace d88image {

// Decodes the character that starts `bytes` (`length` >= 1 of them) as code
// page 932: returns how many bytes it takes (1 or 2) and sets *character,
// or 0 when the bytes start no character (a control code, an unassigned or
// user-defined code, a lead byte without its trail).
using CharacterDecoder = int (*)(const char* bytes, std::size_t length, char32_t* character);

// What went wrong with one file (bits of FileEntry::faults).
enum Fault : std::uint32_t {
  kFaultChainFree = 1u << 0,            // "chain-free": a link to a free cluster
  kFaultChainReserved = 1u << 1,        // "chain-reserved": a link to a reserved code
  kFaultChainBadCode = 1u << 2,         // "chain-bad-code": an undefined FAT code
  kFaultChainBadCluster = 1u << 3,      // "chain-bad-cluster": FAT12 0xFF7
  kFaultChainLoop = 1u << 4,            // "chain-loop": the chain comes back to itself
  kFaultChainOutOfRange = 1u << 5,      // "chain-out-of-range": a cluster past the data area
  kFaultCrossLinked = 1u << 6,          // "cross-linked": a cluster of two files / the system
  kFaultSizeExceedsChain = 1u << 7,     // "size-exceeds-chain": the chain holds less
  kFaultChainLongerThanSize = 1u << 8,  // "chain-longer-than-size": FAT12, informational
  kFaultBadAttribute = 1u << 9,         // "bad-attribute": undefined attribute bits
  kFaultDirLoop = 1u << 10,             // "dir-loop": a directory entered before, not again
  kFaultDirTooDeep = 1u << 11,          // "dir-too-deep": below depth 8, not entered
  kFaultMissingSector = 1u << 12,       // "missing-sector": read as zero bytes
  kFaultShortSector = 1u << 13,         // "short-sector": zero-padded
  kFaultBudget = 1u << 14,              // "budget": the image's cost budget ran out
  kFaultReadError = 1u << 15,           // "read-error": the image file could not be read
};
constexpr int kFaultCount = 16;
// The name of fault bit `fault` (one bit), as the listing writes it; "" for
// no single known bit.
const char* faultName(std::uint32_t fault);

// What an entry's attribute bits say (bits of FileEntry::attributes).
enum Attribute : std::uint32_t {
  kAttributeWriteProtect = 1u << 0,  // "write-protect" (N88, Hu-BASIC)
  kAttributeProtected = 1u << 1,     // "protected": N88 SAVE ,P (stored encrypted)
  kAttributeVerify = 1u << 2,        // "verify": read after write (N88, Hu-BASIC)
  kAttributeHidden = 1u << 3,        // "hidden" (Hu-BASIC, FAT12)
  kAttributePassword = 1u << 4,      // "password" (Hu-BASIC)
  kAttributeReadOnly = 1u << 5,      // "read-only" (FAT12)
  kAttributeSystem = 1u << 6,        // "system" (FAT12)
  kAttributeArchive = 1u << 7,       // "archive" (FAT12)
  kAttributeAscii = 1u << 8,         // "ascii": F-BASIC ASCII flag 0xFF
  kAttributeRandom = 1u << 9,        // "random": F-BASIC random-access file
};
constexpr int kAttributeCount = 10;
// The name of attribute bit `attribute` (one bit); "" for no single known bit.
const char* attributeName(std::uint32_t attribute);

// One directory slot in use (live or deleted), as FileSystem lists it.
struct FileEntry {
  static constexpr int kRawNameSize = 16;   // the longest name + ext fields
  static constexpr int kNameTextSize = 72;  // room for any shown name
  static constexpr int kHostNameSize = 88;  // room for any host name and its ~N
  int parent;      // index of the directory entry holding it; -1 in the root
  int depth;       // 0 in the root, 1 in a directory of the root ...
  bool deleted;    // a deleted slot: never read, its chain not walked
  bool directory;  // a sub-directory (Hu-BASIC, FAT12): listed, not read
  // The name field then the extension field, as stored (first byte as
  // stored, also for deleted entries).
  unsigned char rawName[kRawNameSize];
  int rawNameLength;             // name field + extension field
  int rawExtOffset;              // where the extension field starts in rawName
  char name[kNameTextSize];      // display name, decoded, shown as disk names are
  char hostName[kHostNameSize];  // UTF-8 host name, unique in its directory
  const char* type;              // the format's word: "ascii", "bin", "dir", "file" ...
  std::uint32_t attributes;      // Attribute bits
  std::uint32_t faults;          // Fault bits (the sector faults once read)
  std::int64_t sizeField;        // the entry's size field; -1 where the format has none
  std::int64_t length;           // the bytes readFile delivers, by the length rule
  std::uint32_t firstCluster;
  int clusterCount;  // the clusters of its chain as walked
  bool hasLoad;
  unsigned load;  // load address (Hu-BASIC, N88/F-BASIC machine)
  bool hasExec;
  unsigned exec;  // execution address (Hu-BASIC, F-BASIC machine)
  bool hasEnd;
  unsigned end;  // end address (N88 machine)
  bool hasImageLength;
  unsigned imageLength;  // F-BASIC LOADM data length
  // Date and time as stored (Hu-BASIC: BCD decoded, year two digits;
  // FAT12: year 1980 ...); hasDate false where the format keeps none.
  bool hasDate;
  int year, month, day, hour, minute, second;
};

// Receives a file's bytes in order, a piece at a time; returns false to stop.
using DataSink = bool (*)(void* context, const unsigned char* bytes, std::size_t length);

class FileSystem {
 public:
  static constexpr int kMaxEntries = 8192;  // entries listed per disk, at most
  static constexpr int kMaxDepth = 8;       // directories at this depth are not entered
  static constexpr int kMaxNotes = 24;
  static constexpr int kNoteSize = 64;
  static constexpr int kTextSize = 512;

  FileSystem();
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  FileSystem(FileSystem&&) = delete;
  FileSystem& operator=(FileSystem&&) = delete;

  // Detects the file system of `image`'s selected disk (FAT12, F-BASIC,
  // N88-BASIC, Hu-BASIC, the first that accepts) and lists it; names are
  // decoded with `decoder`. False when none accepts (refusal() says why),
  // without a selected disk, or when the entry table cannot be made. The
  // image must outlive the use of this object; a new open starts afresh.
  bool open(D88Image& image, CharacterDecoder decoder);
  // "no file system recognised: fat12: R | fbasic: R | n88: R | hubasic: R"
  // after a failed open; "" otherwise.
  const char* refusal() const { return refusalText; }
  // Each reader's refusal alone, in detection order (fat12, fbasic, n88,
  // hubasic), after a failed open: "" where it did not run.
  const char* readerRefusal(int reader) const;
  static constexpr int kReaderCount = 4;
  // "fat12", "fbasic", "n88", "hubasic" for reader 0..3; "" otherwise.
  static const char* readerName(int reader);

  bool isOpen() const { return opened; }
  const char* name() const;      // "n88", "hubasic", "fbasic", "fat12"; "" when not open
  const char* variant() const;   // "n88-2d", "fat12-bpb", "fat12-pc98-2hd" ...
  const char* evidence() const;  // what detection saw
  const char* label() const;     // FAT12 volume label (trailing blanks cut), else ""
  int sectorSize() const;

  // The entries: every directory's slots in order, the root first, then
  // each sub-directory's as met (a directory's files follow all its slots).
  int entryCount() const { return entries; }
  const FileEntry& entry(int index) const;  // index in 0..entryCount()-1
  int fileCount() const;                    // live entries that are not directories, every depth
  int deletedCount() const;                 // deleted entries, every depth
  // Listing notes: "fat-copies-differ (copy 1 used)", "truncated-track T",
  // "missing-sector in the FAT" ..., "too-many-entries".
  int noteCount() const { return notes; }
  const char* note(int index) const;  // index in 0..noteCount()-1
  // Whether a FAT or directory sector was missing or short.
  bool systemSectorFault() const { return systemFault; }

  // The entry's host path, "DIR/SUB/NAME" from its directories' host names,
  // into buffer (NUL-terminated); false if it does not fit or no such entry.
  bool hostPath(int index, char* buffer, std::size_t size) const;
  // The same with display names ("DIR/NAME" as the listing shows it).
  bool displayPath(int index, char* buffer, std::size_t size) const;

  // Sends the bytes of live file `index` (not a directory) to sink, entry(index).length
  // of them, in pieces of at most one sector; missing sectors as zeros. Returns the
  // faults of the file (its listing faults and the sector faults met now,
  // also stored in the entry); kFaultBudget / kFaultReadError when the image
  // could not give the bytes (fewer were sent). A sink that returns false
  // stops the read.
  std::uint32_t readFile(int index, DataSink sink, void* context);

  struct State;  // the readers and tables, made once per object

 private:
  bool opened = false;
  int entries = 0;
  int notes = 0;
  bool systemFault = false;
  State* state = nullptr;
  char refusalText[kTextSize] = {};
};

}  // namespace d88image

#endif  // D88IMAGE_FILE_SYSTEM_H
