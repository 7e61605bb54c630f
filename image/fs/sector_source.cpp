/*
 * Finds sectors by track and R, or by logical sector number, through per-track tables filled on
 * first use. A query indexes its track once, then answers from the tables; only a data read goes
 * back to the image, by the record position kept there. Logical numbers are first turned into a
 * track and R by the current geometry. The tables describe the disk that was selected when they
 * were filled, so a reset must come before queries on another selection.
 */
#include "fs/sector_source.h"

#include <cstring>

namespace d88image {
namespace fs {

namespace {
constexpr int kChunk = 64;
}

void SectorSource::reset(D88Image* image) {
  this->image = image;
  spt = 1;
  oneSided = false;
  // Clearing these flags also retires the per-R tables, distinct and highest: they are read only
  // for an indexed track, and indexing rewrites what is read.
  std::memset(indexed, 0, sizeof indexed);
  std::memset(cut, 0, sizeof cut);
  std::memset(records, 0, sizeof records);
}

void SectorSource::index(int track) {
  // Set before the walk, so a track whose walk is cut short or fails is not walked again until a
  // reset.
  indexed[track] = true;
  std::memset(held[track], 0, sizeof held[track]);  // no R yet
  D88Image::SectorRecord chunk[kChunk];
  int first = 0;
  int kinds = 0;
  int top = 0;
  // The walk is the reader's own: it ends after the track's count, after
  // 65,535 records and at the disk's end, so this loop ends too.
  for (;;) {
    const D88Image::Result got = image->readTrackRecords(track, first, chunk, kChunk);
    if (got.status == D88Image::Status::kShort) cut[track] = true;
    for (int i = 0; i < got.length; ++i) {
      const int r = chunk[i].r;
      if (r >= 0 && r < kRecordIds && !holds(track, r)) {
        // R 200 is bit 8 of word 3. Once set, the bit makes later records with the same R skip, so
        // the first one stays.
        held[track][r / 64] |= std::uint64_t{1} << (r % 64);
        // Counted over the whole track: entry 5 of the second chunk is position 69.
        position[track][r] = first + i;
        dataSize[track][r] = chunk[i].dataSize;
        sizeCode[track][r] = static_cast<std::uint8_t>(chunk[i].n);
        // R 0 can be read but does not count towards the shape, which keeps kinds within 255 and
        // so within its byte.
        if (r > 0) {
          ++kinds;
          if (r > top) top = r;
        }
      }
    }
    first += got.length;
    if (got.status != D88Image::Status::kFound || got.length < kChunk) break;
  }
  records[track] = first;
  distinct[track] = static_cast<std::uint8_t>(kinds);
  highest[track] = static_cast<std::uint8_t>(top);
}

int SectorSource::presentTracks() { return image != nullptr ? image->trackCounts().usable : 0; }

bool SectorSource::presentAtLeast(int count) { return presentTracks() >= count; }

int SectorSource::recordCount(int track) {
  if (image == nullptr || track < 0 || track >= D88Image::kTrackCount) return 0;
  if (!indexed[track]) index(track);
  return records[track];
}

SectorStatus SectorSource::probe(int track, int r, int size) {
  if (image == nullptr || track < 0 || track >= D88Image::kTrackCount || r < 0 || r >= kRecordIds) {
    return SectorStatus::kMissing;
  }
  if (!indexed[track]) index(track);
  if (!holds(track, r)) return SectorStatus::kMissing;
  // Judged by the header's data size alone; a read can still come up short where the file ends
  // inside the data.
  return dataSize[track][r] < size ? SectorStatus::kShort : SectorStatus::kOk;
}

SectorStatus SectorSource::read(int track, int r, unsigned char* buffer, int size) {
  const SectorStatus known = probe(track, r, size);
  if (known == SectorStatus::kMissing) {
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    return known;
  }
  const D88Image::Result got = image->readRecordData(track, position[track][r], buffer, size);
  // The read writes the bytes it delivers and no others: zeros after them.
  const int delivered = got.length < 0 ? 0 : got.length < size ? got.length : size;
  if (delivered < size) {
    std::memset(buffer + delivered, 0, static_cast<std::size_t>(size - delivered));
  }
  // Tested first, since a failed read also delivers fewer bytes. The image's error stays set until
  // cleared, so an earlier failure counts here even after a full read.
  if (got.status == D88Image::Status::kIoError || image->ioError()) return SectorStatus::kReadError;
  if (got.length < size && image->budgetReached()) return SectorStatus::kBudget;
  if (got.status == D88Image::Status::kNotFound) return SectorStatus::kMissing;
  return got.length < size ? SectorStatus::kShort : SectorStatus::kOk;
}

bool SectorSource::hasShape(int track, int count, int size) {
  if (recordCount(track) == 0) return false;
  // The R of 1..255 held are exactly 1..want when there are want of them
  // and none above want.
  const int want = count < 0 ? 0 : count < kRecordIds - 1 ? count : kRecordIds - 1;
  // With want 9, a track holding 1..8 and 10 has nine kinds but highest 10, and fails. Passing
  // means each entry the loop reads was written.
  if (distinct[track] != want || highest[track] > want) return false;
  for (int r = 1; r <= want; ++r) {
    // A record with N 1 and 100 bytes of data still matches size 256, as 128 << 1 is 256.
    const bool sized = dataSize[track][r] == size ||
                       (sizeCode[track][r] < 8 && (128 << sizeCode[track][r]) == size);
    if (!sized) return false;
  }
  return true;
}

void SectorSource::setGeometry(int sectorsPerTrack, bool oneSidedDisk) {
  // Kept at 1 or more because lsnPlace divides by it.
  spt = sectorsPerTrack > 0 ? sectorsPerTrack : 1;
  oneSided = oneSidedDisk;
}

bool SectorSource::lsnPlace(long lsn, int* track, int* r) const {
  if (lsn < 0) return false;
  // With spt 16, lsn 35 gives track 2 and R 4, or track 4 when one-sided.
  long t = lsn / spt;
  if (oneSided) t *= 2;
  if (t >= D88Image::kTrackCount) return false;
  *track = static_cast<int>(t);
  *r = static_cast<int>(lsn % spt) + 1;
  return true;
}

SectorStatus SectorSource::readLsn(long lsn, unsigned char* buffer, int size) {
  int track = 0;
  int r = 0;
  if (!lsnPlace(lsn, &track, &r)) {
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    return SectorStatus::kMissing;
  }
  return read(track, r, buffer, size);
}

SectorStatus SectorSource::probeLsn(long lsn, int size) {
  int track = 0;
  int r = 0;
  if (!lsnPlace(lsn, &track, &r)) return SectorStatus::kMissing;
  return probe(track, r, size);
}

}  // namespace fs
}  // namespace d88image
