// D88Image: a reader of D88 floppy-disk image files, in namespace d88image.
// docs/d88image.3 is its reference: every call, its results and bounds.
//
// A D88 file holds one or more disk images stored back to back; each begins
// with a kDiskHeaderSize-byte header (name, write protection, media, disk
// size, a table of kTrackCount track offsets), each track is a run of sector
// records (a kSectorHeaderSize-byte header, then the data). The library's
// d88_format.h documents the layout field by field.
//
// A track index t (0..163; on two-sided disks 2 * cylinder + head) is usable
// when a file is open and its table entry is one of the table's, not bad
// (inside the disk header), above 0 and at most diskSize. Every read of the
// selected disk stops at its start plus its size field, as if the file ended
// there. No call throws or allocates but open() and the walks (their record
// lists); data goes straight into the caller's buffer, never outside it.
// One object is used by one thread at a time; objects share nothing.
#ifndef D88IMAGE_D88_IMAGE_H
#define D88IMAGE_D88_IMAGE_H

#include <cstddef>
#include <cstdint>

namespace d88image {

// Which file an open image is: POSIX st_dev / st_ino, Windows volume serial
// number / file index.
struct FileIdentity {
  std::uint64_t volume;
  std::uint64_t file;
};

class TrackIndex;
struct TrackRecord;

// The unsigned 16-bit little-endian value at p[0..1]. (Inline: every
// record header of a walk has two.)
inline unsigned readLe16(const unsigned char* p) {
  return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}
// The 32-bit little-endian value at p[0..3], as a signed 32-bit int.
std::int32_t readLe32(const unsigned char* p);

class D88Image {
 public:
  static constexpr int kMaxDisks = 64;
  static constexpr int kTrackCount = 164;
  static constexpr int kDiskHeaderSize = 0x2B0;
  static constexpr int kSectorHeaderSize = 16;
  static constexpr int kNameLength = 16;
  // How much of each disk's start the scan keeps (see scannedBytes).
  static constexpr int kScannedBytes = kDiskHeaderSize + 48;
  // The sector count field cannot describe more records than this.
  static constexpr long kMaxRecords = 65535;
  // What the reads of one opened file may cost, shared by its disks (see
  // setCostBudget): a real file of 64 disks costs a fraction of it.
  static constexpr std::int64_t kCostBudget = std::int64_t{1} << 30;

  // Disk header offsets.
  static constexpr int kNameOffset = 0x00;
  static constexpr int kWriteProtectOffset = 0x1A;
  static constexpr int kMediaOffset = 0x1B;
  static constexpr int kDiskSizeOffset = 0x1C;
  static constexpr int kTrackTableOffset = 0x20;

  // Sector header offsets.
  static constexpr int kCylinderOffset = 0x00;
  static constexpr int kHeadOffset = 0x01;
  static constexpr int kRecordOffset = 0x02;
  static constexpr int kSizeCodeOffset = 0x03;
  static constexpr int kSectorCountOffset = 0x04;
  static constexpr int kDensityOffset = 0x06;
  static constexpr int kDeletedMarkOffset = 0x07;
  static constexpr int kStatusOffset = 0x08;
  static constexpr int kDataSizeOffset = 0x0E;

  // The fields of one sector record's header, as stored.
  struct SectorRecord {
    int c, h, r, n;   // the sector ID
    int count;        // the number of sectors in the track
    int density;      // 0x06
    int deletedMark;  // 0x07
    int status;       // 0x08
    int dataSize;
  };

  // What a call of the general reader (diskInfo, trackTableEntry,
  // readTrackRecords with a first record, readRecordData) found.
  enum class Status {
    kFound,     // all that was asked for is stored
    kNotFound,  // no such disk, track or record: nothing is stored
    kShort,     // found, but the file, the disk or the cost budget ends inside
                // it: what comes before that end is stored
    kIoError,   // ioError() is set: a read failed (this call or an
                // earlier one not cleared); what was read before is stored
  };
  struct Result {
    Status status;
    int length;  // the bytes or records stored
  };

  // One disk's header fields, as the scan read them.
  struct DiskInfo {
    std::int64_t offset;  // of the disk's header in the file
    int size;             // the disk size field, as stored (signed)
    int media;            // 0x1B
    int writeProtect;     // 0x1A
    char name[kNameLength + 1];
  };

  // Closed, allocating nothing.
  D88Image() noexcept;
  ~D88Image();
  D88Image(const D88Image&) = delete;
  D88Image& operator=(const D88Image&) = delete;
  // Take `other`'s file, disks, selection and kept walks over; `other` is
  // left closed. Reads go on where they were.
  D88Image(D88Image&& other) noexcept;
  D88Image& operator=(D88Image&& other) noexcept;

  // Closes any file open, then with a path (UTF-8 on Windows, bytes as they
  // are elsewhere) opens it and scans it for up to kMaxDisks disk headers;
  // false (errno says why) when it cannot be opened or read at all. A FIFO,
  // socket or character device opens without waiting but is never read: no
  // disks, the I/O error ESPIPE. A null path only closes (true).
  bool open(const char* path);
  // Closes the file and clears the disk list and the selection.
  void close();
  // Which file is open (whatever its path names by now); false when none is.
  bool identity(FileIdentity* out) const;

  int diskCount() const { return count; }
  // Whether the file holds a further whole disk header after the
  // kMaxDisks disks it read.
  bool moreDisks() const { return beyondLastDisk; }
  // The file's length in bytes; 0, with the I/O error set, when the system
  // cannot tell.
  std::int64_t fileSize();
  // Up to `length` bytes of the file at `offset`, any disk, outside the budget: the count read.
  int readBytes(std::int64_t offset, unsigned char* buffer, int length);
  int currentDisk() const { return current; }
  // The header fields of disk `index` (0-based, in file order), without
  // selecting it: kFound, or kNotFound (and *info untouched) outside
  // 0..diskCount()-1.
  Status diskInfo(int index, DiskInfo* info) const;
  // Up to `length` of the first kScannedBytes bytes of disk `index` as the
  // scan read them, without a read: its header and the bytes after it that
  // the file held (where track 0 comes right after the header, its first
  // record's header and the start of that record's data). Returns the count
  // stored: kDiskHeaderSize at least, 0 outside 0..diskCount()-1.
  int scannedBytes(int index, unsigned char* buffer, int length) const;

  // Makes disk `index` (0-based, in file order) the selected disk: loads its
  // header and track table. False without a stream (nothing changes), or
  // with the selection reset when the index is out of range or the header
  // can no longer be read in full.
  bool selectDisk(int index);

  // The sector numbers R that begin and end a track, used by readSectors.
  // Stored as given.
  void setSectorRange(int first, int last);
  // Whether each disk selected from now on is to be read whole (a listing
  // walks all its tracks): selectDisk then reads as much of it as the cache
  // holds in one read, where it reads about a track's worth otherwise, and
  // open() takes a cache as long as the file (up to 2 MiB) on the heap.
  // Off in a new object; open() and close() leave it as it is.
  void readWholeDisks(bool whole);

  const char* diskName() const { return name; }
  int mediaType() const { return media; }
  // The selected disk's write-protection byte; -1 without a selection.
  int writeProtect() const { return protect; }
  // The selected disk's file offset and its disk size field; -1 and 0
  // without a selection.
  std::int64_t diskOffset() const { return diskBase; }
  int diskSizeField() const { return diskSize; }
  // Whether track index `track` of the selected disk is usable.
  bool hasTrack(int track) const { return usableTrack(track); }
  // The selected disk's track-table entry `track` as read: 0 for an absent
  // track, a bad entry, an entry past where the table ends, outside 0..163
  // and without a selection.
  int trackOffset(int track) const;
  // How many of the 164 entries the selected disk's table holds (fewer where
  // an entry from 0x2A0 to 0x2AF places a track inside the header's last
  // bytes: 160 for 0x2A0); 0 without a selection.
  int trackTableEntries() const { return current >= 0 ? tableEntries : 0; }
  // Whether entry `track` of the selected disk's table is a bad entry: one
  // of the table's, non-zero and below 0x2A0 (inside the disk header); its
  // track is absent. False without a selection and outside 0..163.
  bool badTrackEntry(int track) const;
  // The selected disk's track-table entry `track` as stored, read as
  // readLe32 reads it, also past where the table ends: kFound, or kNotFound
  // (and *entry untouched) without a selection or outside 0..163.
  Status trackTableEntry(int track, std::int32_t* entry) const;
  // The selected disk's track table, counted in one pass: the usable tracks
  // (hasTrack), the bad entries (badTrackEntry) and the tracks whose offset
  // (trackOffset) lies past the disk's size or reads as negative. All 0
  // without a selection.
  struct TrackCounts {
    int usable;
    int bad;
    int pastSize;
  };
  TrackCounts trackCounts() const;

  // Reads the data of sector (c, h, r, n) in track index `track`, at most
  // maxLength bytes, into buffer. Returns the bytes delivered: the sector's
  // data size or maxLength if smaller, fewer where the file ends inside the
  // data; 0 when the sector is not found.
  int readSector(int track, int c, int h, int r, int n, unsigned char* buffer, int maxLength);

  // Reads `length` bytes of consecutive sectors of size code n starting at
  // sector (c, h, r, n) of track index `track`: after lastSector the run goes
  // on at firstSector of the next track index, on the other head (and the
  // next cylinder after head 1). Every sector must deliver a full chunk;
  // the run ends before the first one that does not. Returns the bytes read.
  int readSectors(int track, int c, int h, int r, int n, unsigned char* buffer, int length);

  // As above; also stores the record of each sector the run read (its
  // chunk delivered) in records[0..], as many as maxRecords allows: the
  // run read ceil(result / (128 << n)) sectors.
  int readSectors(int track, int c, int h, int r, int n, unsigned char* buffer, int length,
                  SectorRecord* records, int maxRecords);

  // Writes C, H, R, N of each record of the track, four bytes per record,
  // into buffer as long as a whole entry fits in `length`. Returns the bytes
  // written.
  int readTrackIds(int track, unsigned char* buffer, int length);

  // The records of the track as readTrackIds walks them (at most
  // maxRecords, and kMaxRecords), and in *sizeCode the size code N they all
  // carry, -1 where they differ or there is none: a track's shape without
  // its IDs. Returns how many there are.
  int readTrackShape(int track, int maxRecords, int* sizeCode);
  // readTrackShape of every track 0..kTrackCount-1 in one call, into
  // shapes[track]: whether it is usable (hasTrack), its records (0 for a
  // track that is not) and its size code (-1 where they differ or there is
  // none). For a listing of every track: the walks share their setup.
  struct TrackShape {
    bool usable;
    int records;
    int sizeCode;
  };
  void readTrackShapes(int maxRecords, TrackShape* shapes);

  // The records of the track, in order, as readTrackIds walks them: at most
  // maxRecords (and kMaxRecords), walked no further. Returns how many were
  // stored; the call below says more.
  int readTrackRecords(int track, SectorRecord* records, int maxRecords);

  // The records of the track from position `first` (0-based, in file
  // order) on, at most maxRecords, into records[0..]. The walk is the one
  // readSector's lookups use, kept for the next calls. kFound: the records
  // up to where the track ends (after the record at position count-1, or
  // after kMaxRecords) or as many as fit; kShort: the walk met a header cut
  // short (by the file, the disk or the budget) and the records before it
  // are stored; kNotFound: no usable track, or `first` outside the records.
  Result readTrackRecords(int track, int first, SectorRecord* records, int maxRecords);

  // The data of the record at position `record` of the track (as
  // readTrackRecords numbers them, whatever its ID: duplicate IDs and
  // count fields of 0 included), at most maxLength bytes. kFound: its data
  // size or maxLength bytes, whichever is smaller; kShort: fewer, where the
  // file, the disk or the budget ends inside the data (none for the record
  // whose header it cuts); kNotFound: no such record.
  Result readRecordData(int track, int record, unsigned char* buffer, int maxLength);

  // The record of sector (c, h, r, n) in track index `track`, found as
  // readSector finds it; false (and *record untouched) when it is not found.
  bool findSectorRecord(int track, int c, int h, int r, int n, SectorRecord* record);

  // Whether the reads of this file have cost kCostBudget (or the budget set
  // since): every read and walk then finds nothing more, as at the end of the
  // file (the disk headers are read apart from it).
  bool budgetReached() const;
  // Sets the budget of the file open now to `units` more from here on, and
  // forgets the walks the old one cut short. Costs: each byte a read asks for
  // 1, each byte the cache reads 1, each cache fill that jumps 16,384, each
  // record header a walk looks at 32, also when a kept walk answers.
  void setCostBudget(std::int64_t units);

  // Whether a read failed (or room for a walk's records could not be had:
  // ENOMEM) since the last clear, and the system's words for the first such
  // failure. A failed read delivers fewer bytes as the end of the file does;
  // only this tells the two apart.
  bool ioError() const;
  const char* ioErrorReason() const;
  void clearIoError();

 private:
  struct Internals;
  Internals& in() noexcept;
  const Internals& in() const noexcept;
  void clearDisks();
  void clearSelection();
  void takeOver(D88Image& other) noexcept;
  bool usableTrack(int track) const;
  // The walk of the usable track `track`, kept or made now; *kept: whether a
  // kept one answers (the caller charges what it looks at). Null when the
  // budget is spent.
  const TrackIndex* walkOf(int track, bool* kept);
  // The record readSector reads for (c, h, r, n), null if none; valid
  // until the next walk. *walked (where given): the walk it was looked up
  // in, if one was.
  const TrackRecord* findRecord(int track, int c, int h, int r, int n,
                                const TrackIndex** walked = nullptr);
  // The record for (c, h, r, n), each 0..255, in `walk` (kept: charged as
  // a kept walk's answer is).
  const TrackRecord* lookUp(const TrackIndex& walk, bool kept, int c, int h, int r, int n);
  // Reads the data of `record` (null: nothing), at most maxLength bytes.
  int readData(const TrackRecord* record, unsigned char* buffer, int maxLength);
  // What a read at `offset` reads ahead: the rest of the disk that holds
  // it when disks are read whole (readWholeDisks), else a first fill's worth.
  int readAheadFrom(std::int64_t offset) const;
  std::int64_t trackStart(int track) const;
  Result finish(Status status, int length) const;

  // The workings (the byte source and its cache, the disk headers the scan
  // read, the kept walks, each disk's header fields, the selected disk's
  // table as stored) live in storage of a
  // fixed size inside the object, not behind a pointer: no allocation of the
  // reader's own, and the move operations move them into the new object's
  // storage. Nothing in the object points into the object.
  static constexpr std::size_t kInternalsSize = 180224;
  alignas(std::max_align_t) unsigned char internalsStorage[kInternalsSize];
  int current;
  int count;
  int firstSector;
  int lastSector;
  int diskSize;           // the selected disk's size field, 0 without a selection
  std::int64_t diskBase;  // the selected disk's file offset, -1 without one
  int tableEntries;
  int media;
  int protect;
  bool beyondLastDisk;
  char name[kNameLength + 1];
};

}  // namespace d88image

#endif  // D88IMAGE_D88_IMAGE_H
