// D88Image's sector and record reads: the lookups by ID over the kept walks,
// the runs of sectors, the listings and the records by position.
#include <cstring>

#include "d88_image_internals.h"

namespace d88image {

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

// The shape of a track laid out as nearly every real one is, where the
// cache holds it and the budget pays for it: the first header's count of
// records, each header giving that count, the first's size code and its
// data size, so that the records lie end to end. The walk would visit just
// those records and end at the last, as its count says; here the headers
// are tested against the first's in a loop without a branch. False (and
// nothing charged) for any other track, which is walked.
bool regularShape(ByteSource& source, std::int64_t start, long maxRecords,
                  D88Image::TrackShape* shape) {
  source.hold(start);  // as the walk holds it
  std::int64_t bytes = 0;
  std::int64_t paid = 0;
  const unsigned char* run = source.cachedRun(start, &bytes, &paid);
  if (run == nullptr || bytes < format::kSectorHeaderSize) {
    return false;
  }
  const unsigned count = format::le16(run + format::kSectorCountOffset);
  const unsigned size = format::le16(run + format::kDataSizeOffset);
  const unsigned n = run[format::kSizeCodeOffset];
  const std::int64_t stride = format::kSectorHeaderSize + std::int64_t{size};
  if (count == 0 || std::int64_t{count} > maxRecords || std::int64_t{count} > paid ||
      std::int64_t{count - 1} * stride > bytes - format::kSectorHeaderSize) {
    return false;
  }
  // Each header's two halves against the first's, through masks of the
  // bytes compared (N, the count, the data size), made from bytes so that
  // they hold on a host of either byte order.
  constexpr unsigned char kFrontMask[8] = {0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};
  constexpr unsigned char kBackMask[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  static_assert(format::kSizeCodeOffset == 3 && format::kSectorCountOffset == 4 &&
                    format::kDataSizeOffset == 14,
                "the masks' bytes are N, the count and the data size");
  std::uint64_t frontMask = 0;
  std::uint64_t backMask = 0;
  std::uint64_t front = 0;
  std::uint64_t back = 0;
  std::memcpy(&frontMask, kFrontMask, 8);
  std::memcpy(&backMask, kBackMask, 8);
  std::memcpy(&front, run, 8);
  std::memcpy(&back, run + 8, 8);
  std::uint64_t frontDiffer = 0;
  std::uint64_t backDiffer = 0;
  const std::int64_t end = std::int64_t{count} * stride;  // past the last header
  for (std::int64_t at = 0; at != end; at += stride) {
    std::uint64_t headerFront = 0;
    std::uint64_t headerBack = 0;
    std::memcpy(&headerFront, run + at, 8);
    std::memcpy(&headerBack, run + at + 8, 8);
    frontDiffer |= headerFront ^ front;
    backDiffer |= headerBack ^ back;
  }
  if (((frontDiffer & frontMask) | (backDiffer & backMask)) != 0) {
    return false;
  }
  source.charge(std::int64_t{count} * ByteSource::kRecordCost);
  *shape = {true, static_cast<int>(count), static_cast<int>(n)};
  return true;
}

// The walk of readTrackIds, keeping only what a track's shape needs: its
// records, and the size code they all carry (-1 where they differ or there
// are none). The bits any N has and those every N has are the same where
// all N are one.
D88Image::TrackShape walkShape(ByteSource& source, std::int64_t start, long maxRecords) {
  D88Image::TrackShape regular{};
  if (regularShape(source, start, maxRecords, &regular)) {
    return regular;
  }
  int records = 0;
  unsigned any = 0;
  unsigned every = 0xFF;
  walkTrack(source, start, maxRecords,
            [&records, &any, &every](std::int64_t, const unsigned char* header) {
              const unsigned n = header[format::kSizeCodeOffset];
              any |= n;
              every &= n;
              ++records;
              return true;
            });
  return {true, records, records > 0 && any == every ? static_cast<int>(any) : -1};
}

}  // namespace

const TrackIndex* D88Image::walkOf(int track, bool* kept) {
  ByteSource& source = in().source;
  const TrackIndex* walk =
      in().indexes.find(source, trackStart(track), kMaxRecords, track, !in().startsRise, kept);
  // A kept walk answers only within the budget, so that loops over tracks
  // that all point at one long track end at the bound as fresh walks do.
  return *kept && source.budgetReached() ? nullptr : walk;
}

const TrackRecord* D88Image::findRecord(int track, int c, int h, int r, int n,
                                        const TrackIndex** walked) {
  // An ID part outside 0..255 matches no record: the walk would find nothing.
  const auto isByte = [](int v) { return v >= 0 && v <= 255; };
  if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n) || !usableTrack(track)) {
    return nullptr;
  }
  bool kept = false;
  const TrackIndex* walk = walkOf(track, &kept);
  if (walk == nullptr) {
    return nullptr;
  }
  if (walked != nullptr) {
    *walked = walk;
  }
  return lookUp(*walk, kept, c, h, r, n);
}

const TrackRecord* D88Image::lookUp(const TrackIndex& walk, bool kept, int c, int h, int r, int n) {
  const unsigned char id[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(h),
                               static_cast<unsigned char>(r), static_cast<unsigned char>(n)};
  // The index ends where a walk ends: after the record at position
  // count-1, where a header is cut short, or after kMaxRecords records; a
  // record whose count field is 0 ends the lookup.
  std::size_t looked = 0;
  const std::size_t at = walk.find(id, &looked);
  if (kept) {
    in().source.charge(static_cast<std::int64_t>(looked) * ByteSource::kRecordCost);
  }
  return at < walk.size() ? walk.records() + at : nullptr;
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
  // The walk of the track the last sector was found in: the next sector of
  // that track is looked up in it, as in the kept walk it is (within the
  // budget, charged alike), without finding it again. After an I/O error
  // the walk is found again, as it is not kept then.
  const TrackIndex* walk = nullptr;
  int walkedTrack = -1;
  while (done < length) {
    const int chunk = sectorBytes < length - done ? sectorBytes : length - done;
    const TrackRecord* record = nullptr;
    if (walk != nullptr && track == walkedTrack && !in().source.ioError()) {
      if (r > 255 || in().source.budgetReached()) {
        return done;
      }
      record = lookUp(*walk, true, c, h, r, n);
    } else {
      record = findRecord(track, c, h, r, n, &walk);
      walkedTrack = record != nullptr ? track : -1;
    }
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
  // The ID (C, H, R, N) is a record header's first four bytes.
  static_assert(format::kCylinderOffset == 0 && format::kHeadOffset == 1 &&
                    format::kRecordOffset == 2 && format::kSizeCodeOffset == 3,
                "the ID is C, H, R, N in a row");
  const long fit = length / 4;
  int written = 0;
  walkTrack(in().source, trackStart(track), fit < kMaxRecords ? fit : kMaxRecords,
            [&written, buffer](std::int64_t, const unsigned char* header) {
              std::memcpy(buffer + written, header + format::kCylinderOffset, 4);
              written += 4;
              return true;
            });
  return written;
}

int D88Image::readTrackShape(int track, int maxRecords, int* sizeCode) {
  *sizeCode = -1;
  if (!usableTrack(track) || maxRecords <= 0) {
    return 0;
  }
  const TrackShape shape = walkShape(in().source, trackStart(track),
                                     maxRecords < kMaxRecords ? maxRecords : kMaxRecords);
  *sizeCode = shape.sizeCode;
  return shape.records;
}

void D88Image::readTrackShapes(int maxRecords, TrackShape* shapes) {
  Internals& own = in();
  const long most = maxRecords < kMaxRecords ? maxRecords : kMaxRecords;
  for (int track = 0; track < kTrackCount; ++track) {
    // A usable track's entry is its offset in the disk (see selectDisk).
    if (!own.usable[track]) {
      shapes[track] = TrackShape{false, 0, -1};
    } else {
      shapes[track] = most > 0 ? walkShape(own.source, diskBase + own.storedEntries[track], most)
                               : TrackShape{true, 0, -1};
    }
  }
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

}  // namespace d88image
