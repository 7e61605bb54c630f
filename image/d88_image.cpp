#include <d88image/d88_image.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "d88_stream.h"
#include "d88_track_index.h"

namespace d88image {

std::int32_t readLe32(const unsigned char* p) {
  const std::uint32_t u =
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  // Values of 2^31 and above wrap to negative, without relying on the
  // implementation-defined unsigned-to-signed conversion.
  if (u <= static_cast<std::uint32_t>(INT32_MAX)) {
    return static_cast<std::int32_t>(u);
  }
  return static_cast<std::int32_t>(static_cast<std::int64_t>(u) -
                                   (static_cast<std::int64_t>(1) << 32));
}

// What the header's fixed storage holds.
struct D88Image::Internals {
  D88Stream stream;
  TrackIndexCache indexes;
  TrackIndex listed;
  // Each disk's header fields as the scan read them.
  DiskInfo disks[kMaxDisks] = {};
  // The selected disk's 164 entries as stored, past where the table ends too.
  std::int32_t storedEntries[kTrackCount] = {};
};

namespace {

// The disk name at the start of a header: up to kNameLength bytes, ended by
// the first NUL, the rest of `name` filled with NULs.
void copyName(const unsigned char* diskHeader, char* name) {
  int length = 0;
  while (length < D88Image::kNameLength && diskHeader[D88Image::kNameOffset + length] != 0) {
    name[length] = static_cast<char>(diskHeader[D88Image::kNameOffset + length]);
    ++length;
  }
  std::memset(name + length, 0, static_cast<std::size_t>(D88Image::kNameLength - length));
}

}  // namespace

// The storage is left as it is: the internals are constructed in it (the
// stream's cache is filled before anything reads it).
D88Image::D88Image()  // NOLINT(cppcoreguidelines-pro-type-member-init)
    : internals(new (internalsStorage) Internals),
      stream(internals->stream),
      indexes(internals->indexes),
      listed(internals->listed),
      current(-1),
      count(0),
      firstSector(1),
      lastSector(16),
      diskStarts(),
      diskSize(0),
      diskBase(0),
      trackPositions(),
      tableEntries(0),
      media(-1),
      protect(-1),
      beyondLastDisk(false),
      name() {
  static_assert(sizeof(Internals) <= kInternalsSize,
                "the reader's internals outgrew the storage the header gives them");
  static_assert(alignof(Internals) <= alignof(std::max_align_t),
                "the reader's internals need a stricter alignment than the storage has");
  static_assert(kSectorHeaderSize == D88Stream::kRecordHeaderSize,
                "a record header is the stream's walk unit");
  name[kNameLength] = '\0';
}

// The stream's destructor closes the file.
D88Image::~D88Image() { internals->~Internals(); }

bool D88Image::open(const char* path) {
  stream.close();
  clearDisks();
  if (path == nullptr) {
    return true;
  }
  if (!stream.open(path)) {
    return false;
  }
  if (stream.ioError()) {
    return true;  // a FIFO, a socket or a character device: not read at all
  }

  // The scan reads only headers, each with one positioned read. A disk
  // whose body is cut short still counts once its header is there in full.
  // A size field below the header's own size (0 to 687, or negative) cannot
  // place a next disk: it would give the same header again or send the scan
  // back into disks already found, so that disk is the last. Positions stay
  // within 0..INT_MAX: a size that would carry the next disk's start outside
  // that range ends the scan after the disk that holds it.
  std::int64_t next = 0;
  bool more = true;
  unsigned char diskHeader[kDiskHeaderSize];
  while (count < kMaxDisks) {
    diskStarts[count] = static_cast<int>(next);
    if (stream.readAt(next, diskHeader, kDiskHeaderSize) != kDiskHeaderSize) {
      more = false;
      break;
    }
    const std::int32_t size = readLe32(diskHeader + kDiskSizeOffset);
    DiskInfo& info = internals->disks[count];
    info.offset = next;
    info.size = size;
    info.media = diskHeader[kMediaOffset];
    info.writeProtect = diskHeader[kWriteProtectOffset];
    copyName(diskHeader, info.name);
    info.name[kNameLength] = '\0';
    count += 1;
    next += size;
    if (size < kDiskHeaderSize || next > INT_MAX) {
      more = false;
      break;
    }
  }
  // A file of kMaxDisks disks or more: one more header is looked for, only
  // to tell the caller that some disks were left unread.
  if (more && count == kMaxDisks) {
    beyondLastDisk = stream.readAt(next, diskHeader, kDiskHeaderSize) == kDiskHeaderSize;
  }
  stream.setBudget(kCostBudget);
  // A path that opens but cannot be read as a file at all (a directory, on
  // systems that let one be opened) is no image: report it as not opened.
  if (count == 0 && stream.ioError()) {
    const int reason = stream.ioErrorNumber();
    stream.close();
    errno = reason;
    return false;
  }
  return true;
}

std::int64_t D88Image::fileSize() { return stream.size(); }

void D88Image::clearDisks() {
  count = 0;
  beyondLastDisk = false;
  current = -1;
  clearSelection();
}

void D88Image::clearSelection() {
  stream.setLimit(D88Stream::kNoLimit);
  indexes.clear();
  diskBase = -1;
  current = -1;
  media = -1;
  protect = -1;
  diskSize = 0;
  name[0] = '\0';
}

bool D88Image::selectDisk(int index) {
  if (!stream.isOpen()) {
    return false;
  }
  clearSelection();
  if (index < 0 || index >= count) {
    return false;
  }

  unsigned char diskHeader[kDiskHeaderSize];
  if (stream.readAt(diskStarts[index], diskHeader, kDiskHeaderSize) != kDiskHeaderSize) {
    return false;  // the file has changed since the scan
  }
  diskBase = diskStarts[index];
  // The table ends where tracks begin. Some images put track 0 right after
  // a table of 160 entries (at 0x2A0), so that the last entries of a
  // 164-entry table are the bytes of its first record. An entry that would
  // overlap a track an entry before it places is no entry: it and those
  // after it are absent tracks. In every other header all 164 are read. A
  // track placed at or before its own entry's bytes cannot be where the
  // table ends (the entry saying so would be past the end): it is a bad
  // entry, read as any other, and ends nothing.
  int tracksBegin = kDiskHeaderSize;
  tableEntries = kTrackCount;
  for (int i = 0; i < kTrackCount; ++i) {
    internals->storedEntries[i] = readLe32(diskHeader + kTrackTableOffset + std::ptrdiff_t{4} * i);
  }
  for (int i = 0; i < kTrackCount; ++i) {
    const int at = kTrackTableOffset + 4 * i;
    if (at + 4 > tracksBegin) {
      tableEntries = i;
      break;
    }
    const std::int32_t position = readLe32(diskHeader + at);
    trackPositions[i] = position;
    if (position >= at + 4 && position < tracksBegin) {
      tracksBegin = position;
    }
  }
  for (int i = tableEntries; i < kTrackCount; ++i) {
    trackPositions[i] = 0;
  }
  media = diskHeader[kMediaOffset];
  protect = diskHeader[kWriteProtectOffset];
  diskSize = readLe32(diskHeader + kDiskSizeOffset);
  copyName(diskHeader, name);
  // The disk is read as a file of its own: a track that runs past the
  // disk's size is cut short there, even where the file goes on (with the
  // next disk, or bytes after the last one).
  stream.setLimit(static_cast<std::int64_t>(diskBase) + (diskSize > 0 ? diskSize : 0));
  current = index;
  return true;
}

void D88Image::setSectorRange(int first, int last) {
  firstSector = first;
  lastSector = last;
}

bool D88Image::usableTrack(int track) const {
  // An offset read from an entry of 2^31 or more is negative: it points
  // before the disk and fails the first test.
  return stream.isOpen() && track >= 0 && track < kTrackCount && trackPositions[track] > 0 &&
         trackPositions[track] <= diskSize;
}

std::int64_t D88Image::trackStart(int track) const {
  return static_cast<std::int64_t>(diskBase) + trackPositions[track];
}

namespace {

D88Image::SectorRecord fieldsOf(const TrackRecord& record) {
  D88Image::SectorRecord fields{};
  fields.c = record.id[0];
  fields.h = record.id[1];
  fields.r = record.id[2];
  fields.n = record.id[3];
  fields.count = record.count;
  fields.density = record.density;
  fields.deletedMark = record.deletedMark;
  fields.status = record.status;
  fields.dataSize = record.dataSize;
  return fields;
}

}  // namespace

const TrackRecord* D88Image::findRecord(int track, int c, int h, int r, int n) {
  // An ID part outside 0..255 matches no record: the walk would find nothing.
  const auto isByte = [](int v) { return v >= 0 && v <= 255; };
  if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) {
    return nullptr;
  }
  const unsigned char id[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(h),
                               static_cast<unsigned char>(r), static_cast<unsigned char>(n)};
  if (!usableTrack(track)) {
    return nullptr;
  }
  // The index ends where a walk ends: after the record at position
  // count-1, where a header is cut short, or after kMaxRecords records.
  const std::vector<TrackRecord>& records =
      indexes.find(stream, trackStart(track), kMaxRecords)->records();
  for (const TrackRecord& record : records) {
    if (record.count == 0) {
      return nullptr;
    }
    if (std::memcmp(record.id, id, sizeof id) == 0) {
      return &record;
    }
  }
  return nullptr;
}

int D88Image::readSector(int track, int c, int h, int r, int n, unsigned char* buffer,
                         int maxLength) {
  return readData(findRecord(track, c, h, r, n), buffer, maxLength);
}

int D88Image::readData(const TrackRecord* record, unsigned char* buffer, int maxLength) {
  if (record == nullptr) {
    return 0;
  }
  const int length = record->dataSize < maxLength ? record->dataSize : maxLength;
  if (length <= 0 || !stream.skipTo(record->headerAt + kSectorHeaderSize)) {
    return 0;
  }
  return stream.readSome(buffer, length);
}

bool D88Image::findSectorRecord(int track, int c, int h, int r, int n, SectorRecord* record) {
  const TrackRecord* found = findRecord(track, c, h, r, n);
  if (found == nullptr) {
    return false;
  }
  *record = fieldsOf(*found);
  return true;
}

int D88Image::readSectors(int track, int c, int h, int r, int n, unsigned char* buffer,
                          int length) {
  return readSectors(track, c, h, r, n, buffer, length, nullptr, 0);
}

int D88Image::readSectors(int track, int c, int h, int r, int n, unsigned char* buffer, int length,
                          SectorRecord* records, int maxRecords) {
  // 128 << n must be a positive int.
  if (n < 0 || n > 23) {
    return 0;
  }
  const int sectorBytes = 128 << n;
  int done = 0;
  int sectors = 0;
  while (done < length) {
    const int chunk = sectorBytes < length - done ? sectorBytes : length - done;
    const TrackRecord* record = findRecord(track, c, h, r, n);
    if (readData(record, buffer + done, chunk) < chunk) {
      return done;
    }
    if (records != nullptr && sectors < maxRecords) {
      records[sectors] = fieldsOf(*record);
    }
    ++sectors;
    done += chunk;
    // A sector was found, so c and r are 0..255 and track is below 164:
    // none of the steps below can overflow.
    if (r == lastSector) {
      track += 1;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        c += 1;
      }
      r = firstSector;
    } else {
      r += 1;
    }
  }
  return done;
}

int D88Image::readTrackIds(int track, unsigned char* buffer, int length) {
  if (!usableTrack(track) || length < 4) {
    return 0;
  }
  // A walk of its own, no further than the entries that fit: a caller that
  // asks for a few IDs never makes a long track be read in full.
  const long fit = length / 4;
  listed.build(stream, trackStart(track), fit < kMaxRecords ? fit : kMaxRecords);
  int written = 0;
  for (const TrackRecord& record : listed.records()) {
    std::memcpy(buffer + written, record.id, sizeof record.id);
    written += 4;
  }
  return written;
}

int D88Image::readTrackRecords(int track, SectorRecord* records, int maxRecords) {
  if (!usableTrack(track) || maxRecords <= 0) {
    return 0;
  }
  listed.build(stream, trackStart(track), maxRecords < kMaxRecords ? maxRecords : kMaxRecords);
  int stored = 0;
  for (const TrackRecord& record : listed.records()) {
    records[stored++] = fieldsOf(record);
  }
  return stored;
}

D88Image::Result D88Image::finish(Status status, int length) const {
  // The error is sticky: a call after one that failed says so until the
  // caller clears it, whatever it found itself.
  return {stream.ioError() ? Status::kIoError : status, length};
}

D88Image::Status D88Image::diskInfo(int index, DiskInfo* info) const {
  if (index < 0 || index >= count) {
    return Status::kNotFound;
  }
  *info = internals->disks[index];
  return Status::kFound;
}

D88Image::Status D88Image::trackTableEntry(int track, std::int32_t* entry) const {
  if (current < 0 || track < 0 || track >= kTrackCount) {
    return Status::kNotFound;
  }
  *entry = internals->storedEntries[track];
  return Status::kFound;
}

D88Image::Result D88Image::readTrackRecords(int track, int first, SectorRecord* records,
                                            int maxRecords) {
  if (!usableTrack(track) || first < 0) {
    return finish(Status::kNotFound, 0);
  }
  // The cached walk, as the lookups by ID use it: the caller pages through
  // a long track without walking it again.
  const TrackIndex* walk = indexes.find(stream, trackStart(track), kMaxRecords);
  const std::vector<TrackRecord>& found = walk->records();
  const long walked = static_cast<long>(found.size());
  if (first > walked || (first == walked && walk->complete())) {
    return finish(Status::kNotFound, 0);
  }
  const long left = walked - first;
  const int stored = maxRecords <= 0 ? 0 : static_cast<int>(left < maxRecords ? left : maxRecords);
  for (int k = 0; k < stored; ++k) {
    records[k] = fieldsOf(found[static_cast<std::size_t>(first) + static_cast<std::size_t>(k)]);
  }
  // Short only where the page reaches the end of a walk that was cut short.
  const bool whole = walk->complete() || first + stored < walked;
  return finish(whole ? Status::kFound : Status::kShort, stored);
}

D88Image::Result D88Image::readRecordData(int track, int record, unsigned char* buffer,
                                          int maxLength) {
  if (!usableTrack(track) || record < 0) {
    return finish(Status::kNotFound, 0);
  }
  const TrackIndex* walk = indexes.find(stream, trackStart(track), kMaxRecords);
  const std::vector<TrackRecord>& found = walk->records();
  if (static_cast<std::size_t>(record) >= found.size()) {
    // The record right after a walk cut short is the one whose header the
    // file, the disk or the budget cut: short, not absent.
    const bool cut = static_cast<std::size_t>(record) == found.size() && !walk->complete();
    return finish(cut ? Status::kShort : Status::kNotFound, 0);
  }
  const TrackRecord& at = found[static_cast<std::size_t>(record)];
  const int asked = maxLength <= 0 ? 0 : (at.dataSize < maxLength ? at.dataSize : maxLength);
  const int got = asked > 0 ? readData(&at, buffer, asked) : 0;
  return finish(got == asked ? Status::kFound : Status::kShort, got);
}

bool D88Image::budgetReached() const { return stream.budgetReached(); }
void D88Image::setCostBudget(std::int64_t units) { stream.setBudget(units); }
std::FILE* D88Image::openFile() const { return stream.openFile(); }
bool D88Image::ioError() const { return stream.ioError(); }
const char* D88Image::ioErrorReason() const { return stream.ioErrorReason(); }
void D88Image::clearIoError() { stream.clearIoError(); }

}  // namespace d88image
