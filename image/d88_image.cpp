#include <d88image/d88_image.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "d88_format.h"
#include "d88_source.h"
#include "d88_track_index.h"

namespace d88image {

static_assert(D88Image::kDiskHeaderSize == format::kDiskHeaderSize &&
                  D88Image::kTrackCount == format::kTrackCount &&
                  D88Image::kNameLength == format::kNameLength &&
                  D88Image::kSectorHeaderSize == format::kSectorHeaderSize &&
                  D88Image::kSectorHeaderSize == ByteSource::kRecordHeaderSize,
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

// What the object's fixed storage holds.
struct D88Image::Internals {
  ByteSource source;
  TrackIndexCache indexes;  // of the selected disk
  // The walk of readTrackIds and readTrackRecords, of their own (no further
  // than asked), kept only so that its records' room is not made anew for
  // every track listed.
  TrackIndex listed;
  DiskInfo disks[kMaxDisks] = {};  // each disk's header fields, as the scan read them
  // The selected disk's 164 entries as stored, past where the table ends too.
  std::int32_t storedEntries[kTrackCount] = {};
};

// The storage holds the Internals the constructor placed in it.
D88Image::Internals& D88Image::in() noexcept {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  return *std::launder(reinterpret_cast<Internals*>(internalsStorage));
}
const D88Image::Internals& D88Image::in() const noexcept {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  return *std::launder(reinterpret_cast<const Internals*>(internalsStorage));
}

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
  if (!source.open(path, &reason)) {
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
  std::int64_t next = 0;
  bool more = true;
  unsigned char bytes[kDiskHeaderSize];
  while (count < kMaxDisks) {
    if (source.readDirect(next, bytes, kDiskHeaderSize) != kDiskHeaderSize) {
      more = false;
      break;
    }
    const format::DiskHeader header = format::parseDiskHeader(bytes);
    DiskInfo& info = in().disks[count];
    info.offset = next;
    info.size = header.size;
    info.media = header.media;
    info.writeProtect = header.writeProtect;
    std::memcpy(info.name, header.name, sizeof info.name);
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
  const std::int64_t at = in().disks[index].offset;
  unsigned char bytes[kDiskHeaderSize];
  if (in().source.readDirect(at, bytes, kDiskHeaderSize) != kDiskHeaderSize) {
    return false;  // the file has changed since the scan
  }
  const format::DiskHeader header = format::parseDiskHeader(bytes);
  std::memcpy(in().storedEntries, header.entries, sizeof header.entries);
  tableEntries = format::tableEntries(header.entries);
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
  return true;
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

bool D88Image::badTrackEntry(int track) const {
  return current >= 0 && track >= 0 && track < tableEntries &&
         format::badEntry(in().storedEntries[track]);
}

bool D88Image::usableTrack(int track) const {
  // An offset read from an entry of 2^31 or more is negative: it points
  // before the disk.
  const int position = trackOffset(track);
  return in().source.isOpen() && position > 0 && position <= diskSize;
}

std::int64_t D88Image::trackStart(int track) const { return diskBase + trackOffset(track); }

namespace {

D88Image::SectorRecord fieldsOf(const TrackRecord& record) {
  D88Image::SectorRecord fields{};
  fields.c = record.fields.id[0];
  fields.h = record.fields.id[1];
  fields.r = record.fields.id[2];
  fields.n = record.fields.id[3];
  fields.count = record.fields.count;
  fields.density = record.fields.density;
  fields.deletedMark = record.fields.deletedMark;
  fields.status = record.fields.status;
  fields.dataSize = record.fields.dataSize;
  return fields;
}

}  // namespace

const TrackIndex* D88Image::walkOf(int track, bool* kept) {
  ByteSource& source = in().source;
  const TrackIndex* walk = in().indexes.find(source, trackStart(track), kMaxRecords, kept);
  // A kept walk answers only within the budget, so that loops over tracks
  // that all point at one long track end at the bound as fresh walks do.
  return *kept && source.budgetReached() ? nullptr : walk;
}

const TrackRecord* D88Image::findRecord(int track, int c, int h, int r, int n) {
  // An ID part outside 0..255 matches no record: the walk would find nothing.
  const auto isByte = [](int v) { return v >= 0 && v <= 255; };
  if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n) || !usableTrack(track)) {
    return nullptr;
  }
  const unsigned char id[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(h),
                               static_cast<unsigned char>(r), static_cast<unsigned char>(n)};
  bool kept = false;
  const TrackIndex* walk = walkOf(track, &kept);
  if (walk == nullptr) {
    return nullptr;
  }
  // The index ends where a walk ends: after the record at position
  // count-1, where a header is cut short, or after kMaxRecords records.
  const TrackRecord* found = nullptr;
  std::size_t looked = 0;
  for (; looked < walk->size(); ++looked) {
    const TrackRecord& record = walk->records()[looked];
    if (record.fields.count == 0) {
      ++looked;
      break;
    }
    if (std::memcmp(record.fields.id, id, sizeof id) == 0) {
      found = &record;
      ++looked;
      break;
    }
  }
  if (kept) {
    in().source.charge(static_cast<std::int64_t>(looked) * ByteSource::kRecordCost);
  }
  return found;
}

int D88Image::readSector(int track, int c, int h, int r, int n, unsigned char* buffer,
                         int maxLength) {
  return readData(findRecord(track, c, h, r, n), buffer, maxLength);
}

int D88Image::readData(const TrackRecord* record, unsigned char* buffer, int maxLength) {
  if (record == nullptr) {
    return 0;
  }
  const int length = record->fields.dataSize < maxLength ? record->fields.dataSize : maxLength;
  return in().source.read(record->headerAt + kSectorHeaderSize, buffer, length);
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
  TrackIndex& listed = in().listed;
  listed.build(in().source, trackStart(track), fit < kMaxRecords ? fit : kMaxRecords);
  int written = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    std::memcpy(buffer + written, listed.records()[i].fields.id, 4);
    written += 4;
  }
  return written;
}

int D88Image::readTrackRecords(int track, SectorRecord* records, int maxRecords) {
  if (!usableTrack(track) || maxRecords <= 0) {
    return 0;
  }
  TrackIndex& listed = in().listed;
  listed.build(in().source, trackStart(track), maxRecords < kMaxRecords ? maxRecords : kMaxRecords);
  int stored = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    records[stored++] = fieldsOf(listed.records()[i]);
  }
  return stored;
}

D88Image::Result D88Image::finish(Status status, int length) const {
  // The error is sticky: a call after one that failed says so until the
  // caller clears it, whatever it found itself.
  return {in().source.ioError() ? Status::kIoError : status, length};
}

D88Image::Status D88Image::diskInfo(int index, DiskInfo* info) const {
  if (index < 0 || index >= count) {
    return Status::kNotFound;
  }
  *info = in().disks[index];
  return Status::kFound;
}

D88Image::Status D88Image::trackTableEntry(int track, std::int32_t* entry) const {
  if (current < 0 || track < 0 || track >= kTrackCount) {
    return Status::kNotFound;
  }
  *entry = in().storedEntries[track];
  return Status::kFound;
}

D88Image::Result D88Image::readTrackRecords(int track, int first, SectorRecord* records,
                                            int maxRecords) {
  if (!usableTrack(track) || first < 0) {
    return finish(Status::kNotFound, 0);
  }
  // The kept walk, as the lookups by ID use it: the caller pages through a
  // long track without walking it again, each page charged for its records.
  bool kept = false;
  const TrackIndex* walk = walkOf(track, &kept);
  if (walk == nullptr) {
    return finish(Status::kShort, 0);  // the budget is spent
  }
  const long walked = static_cast<long>(walk->size());
  if (first > walked || (first == walked && walk->complete())) {
    return finish(Status::kNotFound, 0);
  }
  const long left = walked - first;
  const int stored = maxRecords <= 0 ? 0 : static_cast<int>(left < maxRecords ? left : maxRecords);
  for (int k = 0; k < stored; ++k) {
    records[k] =
        fieldsOf(walk->records()[static_cast<std::size_t>(first) + static_cast<std::size_t>(k)]);
  }
  if (kept) {
    in().source.charge(std::int64_t{stored > 0 ? stored : 1} * ByteSource::kRecordCost);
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
  bool kept = false;
  const TrackIndex* walk = walkOf(track, &kept);
  if (walk == nullptr) {
    return finish(Status::kShort, 0);  // the budget is spent
  }
  if (kept) {
    in().source.charge(ByteSource::kRecordCost);
  }
  if (static_cast<std::size_t>(record) >= walk->size()) {
    // The record right after a walk cut short is the one whose header the
    // file, the disk or the budget cut: short, not absent.
    const bool cut = static_cast<std::size_t>(record) == walk->size() && !walk->complete();
    return finish(cut ? Status::kShort : Status::kNotFound, 0);
  }
  const TrackRecord& at = walk->records()[static_cast<std::size_t>(record)];
  const int asked =
      maxLength <= 0 ? 0 : (at.fields.dataSize < maxLength ? at.fields.dataSize : maxLength);
  const int got = asked > 0 ? readData(&at, buffer, asked) : 0;
  return finish(got == asked ? Status::kFound : Status::kShort, got);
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
