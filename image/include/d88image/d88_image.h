// D88Image: a reader of D88 floppy-disk image files, in namespace d88image.
// docs/d88image.3 is its reference: every call, its results and bounds.
//
// A D88 file holds one or more disk images stored back to back with no gap:
// the first starts at file offset 0, each further one where the one before it
// ends (by the disk size in that one's header). All multi-byte fields are
// little-endian and are read with readLe16 / readLe32 at the named offsets
// below, never by laying a struct over the bytes.
//
// Disk header, kDiskHeaderSize (0x2B0 = 688) bytes at the start of each disk:
//
//   offset  size  field
//   0x00    16    disk name, 8-bit characters; a NUL ends a shorter name
//   0x10    10    other header bytes (not interpreted)
//   0x1A     1    write protection: 0x00 none, 0x10 protected (as stored)
//   0x1B     1    media type, 0..255: 0x00 2D, 0x10 2DD, 0x20 2HD
//   0x1C     4    disk size: length of this whole disk image, header
//                 included, as a signed 32-bit int; gives the next disk's
//                 start and bounds the track positions
//   0x20   656    track table: kTrackCount (164) entries of 4 bytes, the
//                 offset of the track's first sector record counted from the
//                 start of this disk image; 0 means the track is absent. The
//                 table ends where tracks begin: an entry that would overlap
//                 a track an entry before it places past its own bytes
//                 (track 0 at 0x2A0, after 160 entries) is absent, and so is
//                 every entry after it
//
// The disks are found by a scan of their headers: the first at offset 0,
// each next one at the start of the one before plus its size field. A size
// field below kDiskHeaderSize (0 to 687, or negative) places no next disk:
// the disk that holds it is the last one. The scan also ends after
// kMaxDisks disks, at a header cut short, and where a start would pass
// INT_MAX.
//
// Sector record, one after another from diskBase + trackPositions[t]: a
// kSectorHeaderSize (16) byte header followed directly by the sector's data.
//
//   offset  size  field
//   0x00     1    C, cylinder            } the sector ID; a sector matches only
//   0x01     1    H, head                } when all four equal the ints asked
//   0x02     1    R, record (number)     } for, so an argument outside 0..255
//   0x03     1    N, size code           } matches nothing
//   0x04     2    number of sectors in this track: 0 ends a lookup at once;
//                 otherwise a walk ends after the record at position count-1,
//                 and after kMaxRecords records whatever the counts say
//   0x06     1    density, as stored: 0x00 double, 0x40 single
//   0x07     1    deleted-data mark, as stored: 0x00 none, 0x10 deleted data
//   0x08     1    status the dumping tool got from the controller, as
//                 stored: 0x00 read fine; 0x10 deleted data, 0xA0 ID CRC
//                 error, 0xB0 data CRC error, 0xE0 no address mark, 0xF0 no
//                 data mark, among others
//   0x09     5    other record bytes (not interpreted)
//   0x0E     2    data size in bytes: the length of the data that follows
//
// The reader passes density, mark and status on (SectorRecord) and reads
// the data the same whatever they say: what to make of a sector marked bad
// is the caller's choice.
//
// A track index t (0..163; on two-sided disks 2 * cylinder + head) is usable
// when a stream is open, trackPositions[t] is above 0 and at most diskSize, and
// the track's file position can be reached by a seek.
//
// Each disk is read as a file of its own: every walk and every read of the
// selected disk stops at diskBase + diskSize, as if the file ended there.
//
// The reader keeps no data of its own beyond each disk's header fields, the
// selected disk's track table, the record fields of the last few tracks
// walked, and the stream's cache of the file's bytes (up to 64 KiB, in place
// of the C library's buffer): every sector's data is read from the stream
// into the caller's buffer. It never reads or writes outside the buffers it
// is given, whatever the bytes of the file.
//
// One object is used by one thread at a time; objects share nothing, so
// threads may each read with their own.
#ifndef D88IMAGE_D88_IMAGE_H
#define D88IMAGE_D88_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace d88image {

// The reader's workings (the stream, the track index), defined in the
// library's own sources only.
class D88Stream;
class TrackIndex;
class TrackIndexCache;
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
  // The sector count field cannot describe more records than this.
  static constexpr long kMaxRecords = 65535;
  // What the reads of one opened file may cost, shared by its disks (see
  // setCostBudget): 1 GiB read, or fewer bytes and some seeks. The
  // whole of a real file of 64 disks, read track by track, costs a fraction
  // of it; a crafted one meets it in well under a second of CPU.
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
    kIoError,   // ioError() is set: a seek or read failed (this call or an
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

  D88Image();
  ~D88Image();
  D88Image(const D88Image&) = delete;
  D88Image& operator=(const D88Image&) = delete;
  D88Image(D88Image&&) = delete;
  D88Image& operator=(D88Image&&) = delete;

  // Closes any stream already open. With a path (UTF-8 on Windows, bytes as
  // they are elsewhere): opens the file ("rb"), clears the disk list and the
  // selection and scans the file for up to kMaxDisks disk headers; false
  // when the file cannot be opened or cannot be read at all (then only the
  // old stream is gone, and errno tells why). The open never waits: a
  // FIFO, a socket or a character device is opened but not read, no disks
  // and the I/O error ESPIPE set (ioError()). With a null path: clears the
  // disk list and the selection; always true.
  bool open(const char* path);
  // The open file (for fstat of its descriptor: which file the image is,
  // whatever its path names by now); null when none is open. Not for
  // reading or seeking.
  std::FILE* openFile() const;

  int diskCount() const { return count; }
  // Whether the file holds a further whole disk header after the
  // kMaxDisks disks it read.
  bool moreDisks() const { return beyondLastDisk; }
  // The file's length in bytes, -1 if the system cannot tell.
  std::int64_t fileSize();
  int currentDisk() const { return current; }
  // The header fields of disk `index` (0-based, in file order), without
  // selecting it: kFound, or kNotFound (and *info untouched) outside
  // 0..diskCount()-1.
  Status diskInfo(int index, DiskInfo* info) const;

  // Makes disk `index` (0-based, in file order) the selected disk: loads its
  // header and track table. False without a stream (nothing changes), or
  // with the selection reset when the index is out of range or the header
  // can no longer be read in full.
  bool selectDisk(int index);

  // The sector numbers R that begin and end a track, used by readSectors.
  // Stored as given.
  void setSectorRange(int first, int last);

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
  // The selected disk's track-table entry `track` as read (0 for an absent
  // track, and for entries past where the table ends); 0 outside 0..163.
  int trackOffset(int track) const {
    return track >= 0 && track < kTrackCount ? trackPositions[track] : 0;
  }
  // How many of the 164 entries the selected disk's table holds (fewer
  // where tracks begin inside the header); 0 without a selection.
  int trackTableEntries() const { return current >= 0 ? tableEntries : 0; }
  // The selected disk's track-table entry `track` as stored, read as
  // readLe32 reads it, also past where the table ends: kFound, or kNotFound
  // (and *entry untouched) without a selection or outside 0..163.
  Status trackTableEntry(int track, std::int32_t* entry) const;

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

  // Whether the reads of this file have cost kCostBudget (or the budget
  // set since it was opened): nothing more is then fetched from the file
  // (a walk still steps through the record headers the cache holds, and the
  // disk headers are read apart), and the caller may say that it stopped at
  // the bound.
  bool budgetReached() const;
  // Sets the budget of the file open now to `units` more from here on; a
  // caller that reads more than a file's worth may want another bound. Its
  // units: each byte a read asks for costs 1, each seek that moves the
  // stream 16,384, each record header a walk looks at 32.
  void setCostBudget(std::int64_t units);

  // Whether a seek or read failed since the last clear (the image could not
  // be read, as against ending early), and the system's words for the first
  // such failure. A failed read delivers fewer bytes as the end of the file
  // does; only this tells the two apart.
  bool ioError() const;
  const char* ioErrorReason() const;
  void clearIoError();

 private:
  void clearDisks();
  void clearSelection();
  bool usableTrack(int track) const;
  // The record readSector reads for (c, h, r, n), null if none; valid
  // until the next walk.
  const TrackRecord* findRecord(int track, int c, int h, int r, int n);
  // Reads the data of `record` (null: nothing), at most maxLength bytes.
  int readData(const TrackRecord* record, unsigned char* buffer, int maxLength);
  std::int64_t trackStart(int track) const;
  Result finish(Status status, int length) const;

  // The stream, the track indexes, each disk's header fields and the
  // selected disk's table as stored live in storage of a fixed size inside
  // the object, not behind a pointer to the heap (a pimpl): the tool's one
  // static reader costs no allocation when it starts, a caller may put one
  // anywhere, and the workings can change (as long as they fit, which
  // d88_image.cpp checks at compile time) without a change to this header.
  // Only the kept walks' record lists grow on the heap, as they did.
  // stream, indexes and listed refer into the storage.
  struct Internals;
  static constexpr std::size_t kInternalsSize = 81920;
  alignas(std::max_align_t) unsigned char internalsStorage[kInternalsSize];
  Internals* internals;
  D88Stream& stream;
  TrackIndexCache& indexes;  // of the selected disk
  // The walk of readTrackIds and readTrackRecords, of their own (no further
  // than asked) and kept only so that its records' room is not made anew
  // for every track listed.
  TrackIndex& listed;
  int current;
  int count;
  int firstSector;
  int lastSector;
  // Three kinds of place, named apart: a field's offset inside its header
  // (k...Offset), a file offset (diskStarts, diskBase, a record's
  // headerAt), and a track's position counted from its disk's start
  // (trackPositions).
  int diskStarts[kMaxDisks];
  int diskSize;
  int diskBase;
  int trackPositions[kTrackCount];
  int tableEntries;
  int media;
  int protect;
  bool beyondLastDisk;
  char name[kNameLength + 1];
};

}  // namespace d88image

#endif  // D88IMAGE_D88_IMAGE_H
