// D88Image: the file, the scan for its disks, the selection and the track
// table (the reads are in d88_image_reads.cpp).
#include <d88image/d88_image.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "d88_format.h"
#include "d88_image_internals.h"

namespace d88image {

static_assert(D88Image::kDiskHeaderSize == format::kDiskHeaderSize &&
                  D88Image::kTrackCount == format::kTrackCount &&
                  D88Image::kNameLength == format::kNameLength &&
                  D88Image::kSectorHeaderSize == format::kSectorHeaderSize &&
                  D88Image::kSectorHeaderSize == ByteSource::kRecordHeaderSize &&
                  D88Image::kScannedBytes == ByteSource::kKeptSize &&
                  D88Image::kMaxDisks == ByteSource::kKeptCount,
              "the public sizes are the format's");
static_assert(D88Image::kNameOffset == format::kNameOffset &&
                  D88Image::kWriteProtectOffset == format::kWriteProtectOffset &&
                  D88Image::kMediaOffset == format::kMediaOffset &&
                  D88Image::kDiskSizeOffset == format::kDiskSizeOffset &&
                  D88Image::kTrackTableOffset == format::kTrackTableOffset,
              "the public disk header offsets are the format's");
static_assert(D88Image::kCylinderOffset == format::kCylinderOffset &&
                  D88Image::kHeadOffset == format::kHeadOffset &&
                  D88Image::kRecordOffset == format::kRecordOffset &&
                  D88Image::kSizeCodeOffset == format::kSizeCodeOffset &&
                  D88Image::kSectorCountOffset == format::kSectorCountOffset &&
                  D88Image::kDensityOffset == format::kDensityOffset &&
                  D88Image::kDeletedMarkOffset == format::kDeletedMarkOffset &&
                  D88Image::kStatusOffset == format::kStatusOffset &&
                  D88Image::kDataSizeOffset == format::kDataSizeOffset,
              "the public record header offsets are the format's");

std::int32_t readLe32(const unsigned char* p) { return format::le32(p); }

namespace {

// The counts of trackCounts() over the `entries` that the table holds, in
// one pass without a branch over all 164 slots (those past the table's end
// masked out) so that it vectorizes: an entry is usable as selectDisk finds
// it (at 0x2A0 or after, within the disk's size), bad (inside the header),
// or past the disk's size (negative, or neither 0 nor bad and beyond it).
D88Image::TrackCounts countTable(const std::int32_t* entries, int tableEntries, int diskSize) {
  D88Image::TrackCounts counts{0, 0, 0};
  for (int track = 0; track < D88Image::kTrackCount; ++track) {
    const std::int32_t entry = entries[track];
    const int inTable = track < tableEntries ? 1 : 0;
    const int placed = entry >= format::kShortestTrackStart ? 1 : 0;
    const int withinSize = entry <= diskSize ? 1 : 0;
    counts.usable += inTable & placed & withinSize;
    counts.bad += inTable & (format::badEntry(entry) ? 1 : 0);
    counts.pastSize += inTable & ((entry < 0 ? 1 : 0) | (placed & (withinSize ^ 1)));
  }
  return counts;
}

}  // namespace

// The storage is left as it is: the internals are constructed in it (the
// source's cache is filled before anything reads it).
D88Image::D88Image() noexcept  // NOLINT(cppcoreguidelines-pro-type-member-init)
    : current(-1),
      count(0),
      firstSector(1),
      lastSector(16),
      diskSize(0),
      diskBase(-1),
      tableEntries(0),
      media(-1),
      protect(-1),
      beyondLastDisk(false),
      name() {
  static_assert(sizeof(Internals) <= kInternalsSize,
                "the reader's internals outgrew the storage the header gives them");
  static_assert(alignof(Internals) <= alignof(std::max_align_t),
                "the reader's internals need a stricter alignment than the storage has");
  new (internalsStorage) Internals;
}

// The source's destructor closes the file.
D88Image::~D88Image() { in().~Internals(); }

D88Image::D88Image(D88Image&& other) noexcept : D88Image() { takeOver(other); }

D88Image& D88Image::operator=(D88Image&& other) noexcept {
  if (this != &other) {
    takeOver(other);
  }
  return *this;
}

void D88Image::takeOver(D88Image& other) noexcept {
  in() = std::move(other.in());
  current = other.current;
  count = other.count;
  firstSector = other.firstSector;
  lastSector = other.lastSector;
  diskSize = other.diskSize;
  diskBase = other.diskBase;
  tableEntries = other.tableEntries;
  media = other.media;
  protect = other.protect;
  beyondLastDisk = other.beyondLastDisk;
  std::memcpy(name, other.name, sizeof name);
  other.close();
  // The track slots went with the walks: the object left keeps its
  // setting, and its own slots with it (where the room can be had).
  other.in().indexes.keepEveryTrack(other.in().wholeDisks);
}

void D88Image::close() {
  in().source.close();
  in().listed = TrackIndex();
  clearDisks();
}

bool D88Image::identity(FileIdentity* out) const { return in().source.identity(out); }

bool D88Image::open(const char* path) {
  close();
  if (path == nullptr) {
    return true;
  }
  ByteSource& source = in().source;
  int reason = 0;
  if (!source.open(path, in().wholeDisks, &reason)) {
    errno = reason;
    return false;
  }
  if (source.ioError()) {
    return true;  // a FIFO, a socket or a character device: not read at all
  }

  // The scan reads only headers, each with one positioned read. A disk
  // whose body is cut short still counts once its header is there in full.
  // A size field below the header's own size (0 to 687, or negative) cannot
  // place a next disk: it would give the same header again or send the scan
  // back into disks already found, so that disk is the last. Positions stay
  // within 0..INT_MAX: a size that would carry the next disk's start outside
  // that range ends the scan after the disk that holds it.
  // A file to be read whole that the heap cache holds whole (a file of one
  // disk) is read whole in the first of them, and the headers come from
  // there. A longer one is scanned header by header and each disk read
  // whole as it is selected: a first read of all the cache holds would
  // touch pages of it (each a page fault, costly) that its disks of one
  // size never need.
  // Each read takes the bytes after the header too, where the file holds
  // them (scannedBytes); a header cut short ends the scan, an error met
  // after the header only what is kept of the disk's start.
  std::int64_t next = 0;
  bool more = true;
  unsigned char bytes[kScannedBytes];
  while (count < kMaxDisks) {
    const int got =
        in().wholeDisks && next == 0 && source.fileEnd() <= ByteSource::kLargestCache
            ? source.readHeader(0, bytes, kScannedBytes, ByteSource::kLargestCache, kDiskHeaderSize)
            : source.readCachedOrDirect(next, bytes, kScannedBytes, kDiskHeaderSize);
    if (got < kDiskHeaderSize) {
      more = false;
      break;
    }
    const format::DiskFields header = format::parseDiskFields(bytes);
    source.keep(next, bytes, got);
    count += 1;
    next += header.size;
    if (header.size < kDiskHeaderSize || next > INT_MAX) {
      more = false;
      break;
    }
  }
  // A file of kMaxDisks disks or more: one more header is looked for, only
  // to tell the caller that some disks were left unread.
  if (more && count == kMaxDisks) {
    beyondLastDisk = source.readDirect(next, bytes, kDiskHeaderSize) == kDiskHeaderSize;
  }
  source.setBudget(kCostBudget);
  // A path that opens but cannot be read as a file at all (a directory, on
  // systems that let one be opened) is no image: report it as not opened.
  if (count == 0 && source.ioError()) {
    reason = source.ioErrorNumber();
    close();
    errno = reason;
    return false;
  }
  return true;
}

int D88Image::readAheadFrom(std::int64_t offset) const {
  // Each disk's start and size field from the scan's kept read of it.
  std::int64_t start = 0;
  int kept = 0;
  for (int i = 0; in().wholeDisks && i < count; ++i) {
    const unsigned char* header = in().source.keptRead(i, &start, &kept);
    const std::int32_t size = readLe32(header + kDiskSizeOffset);
    if (offset >= start && offset - start < size) {
      return static_cast<int>(start + size - offset);
    }
  }
  return ByteSource::kFirstFill;
}

int D88Image::readBytes(std::int64_t offset, unsigned char* buffer, int length) {
  return in().source.readBytes(offset, buffer, length, readAheadFrom(offset));
}

std::int64_t D88Image::fileSize() {
  std::int64_t size = 0;
  return in().source.size(&size) ? size : 0;
}

void D88Image::clearDisks() {
  count = 0;
  beyondLastDisk = false;
  clearSelection();
}

void D88Image::clearSelection() {
  in().source.setLimit(ByteSource::kNoLimit);
  in().indexes.clear();
  if (current >= 0) {
    // Without a selection no track is usable (all false from the start,
    // and made so again here when a selection ends).
    std::memset(in().usable, 0, sizeof in().usable);
  }
  diskBase = -1;
  current = -1;
  media = -1;
  protect = -1;
  diskSize = 0;
  tableEntries = 0;
  name[0] = '\0';
}

bool D88Image::selectDisk(int index) {
  if (!in().source.isOpen()) {
    return false;
  }
  clearSelection();
  if (index < 0 || index >= count) {
    return false;
  }
  std::int64_t at = 0;
  int kept = 0;
  in().source.keptRead(index, &at, &kept);
  unsigned char bytes[kDiskHeaderSize];
  if (in().source.readHeader(at, bytes, kDiskHeaderSize, readAheadFrom(at)) != kDiskHeaderSize) {
    return false;  // the file has changed since the scan
  }
  const format::DiskFields header = format::parseDiskFields(bytes);
  format::parseTrackTable(bytes, in().storedEntries);
  tableEntries = format::tableEntries(in().storedEntries);
  diskBase = at;
  media = header.media;
  protect = header.writeProtect;
  diskSize = header.size;
  std::memcpy(name, header.name, sizeof name);
  // The disk is read as a file of its own: a track that runs past the
  // disk's size is cut short there, even where the file goes on (with the
  // next disk, or bytes after the last one).
  in().source.setLimit(diskBase + (diskSize > 0 ? diskSize : 0));
  current = index;
  // A track is usable where its entry lies within the table and places it
  // past the header (an entry inside the header is bad; one of 2^31 or
  // more reads as negative, before the disk) and within the disk's size.
  Internals& own = in();
  std::int32_t last = 0;
  bool rising = true;
  for (int track = 0; track < tableEntries; ++track) {
    const std::int32_t entry = own.storedEntries[track];
    const bool usable = entry >= format::kShortestTrackStart && entry <= diskSize;
    own.usable[track] = usable;
    rising = rising && (!usable || entry > last);
    last = usable ? entry : last;
  }
  own.startsRise = rising;
  own.counts = countTable(own.storedEntries, tableEntries, diskSize);
  return true;
}

void D88Image::readWholeDisks(bool whole) {
  in().wholeDisks = whole;
  // A disk read whole is read across all its tracks: each keeps its walk
  // (where the room for their slots can be had).
  in().indexes.keepEveryTrack(whole);
}

void D88Image::setSectorRange(int first, int last) {
  firstSector = first;
  lastSector = last;
}

int D88Image::trackOffset(int track) const {
  if (current < 0 || track < 0 || track >= tableEntries) {
    return 0;
  }
  const std::int32_t entry = in().storedEntries[track];
  return format::badEntry(entry) ? 0 : entry;
}

bool D88Image::usableTrack(int track) const {
  return track >= 0 && track < kTrackCount && in().usable[track];
}

std::int64_t D88Image::trackStart(int track) const { return diskBase + trackOffset(track); }
D88Image::Status D88Image::diskInfo(int index, DiskInfo* info) const {
  if (index < 0 || index >= count) {
    return Status::kNotFound;
  }
  std::int64_t offset = 0;
  int length = 0;
  const unsigned char* bytes = in().source.keptRead(index, &offset, &length);
  const format::DiskFields fields = format::parseDiskFields(bytes);
  info->offset = offset;
  info->size = fields.size;
  info->media = fields.media;
  info->writeProtect = fields.writeProtect;
  std::memcpy(info->name, fields.name, sizeof info->name);
  return Status::kFound;
}

int D88Image::scannedBytes(int index, unsigned char* buffer, int length) const {
  std::int64_t offset = 0;
  int kept = 0;
  const unsigned char* bytes =
      index >= 0 && index < count ? in().source.keptRead(index, &offset, &kept) : nullptr;
  if (bytes == nullptr || length <= 0) {
    return 0;
  }
  const int stored = length < kept ? length : kept;
  std::memcpy(buffer, bytes, static_cast<std::size_t>(stored));
  return stored;
}

bool D88Image::badTrackEntry(int track) const {
  return current >= 0 && track >= 0 && track < tableEntries &&
         format::badEntry(in().storedEntries[track]);
}

D88Image::TrackCounts D88Image::trackCounts() const {
  return current >= 0 ? in().counts : TrackCounts{0, 0, 0};
}

D88Image::Status D88Image::trackTableEntry(int track, std::int32_t* entry) const {
  if (current < 0 || track < 0 || track >= kTrackCount) {
    return Status::kNotFound;
  }
  *entry = in().storedEntries[track];
  return Status::kFound;
}

bool D88Image::budgetReached() const { return in().source.budgetReached(); }
void D88Image::setCostBudget(std::int64_t units) {
  in().source.setBudget(units);
  in().indexes.dropCutShort();
}
bool D88Image::ioError() const { return in().source.ioError(); }
const char* D88Image::ioErrorReason() const { return in().source.ioErrorReason(); }
void D88Image::clearIoError() { in().source.clearIoError(); }

}  // namespace d88image
