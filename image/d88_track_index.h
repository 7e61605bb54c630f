// TrackIndex: the records of one track as a walk finds them, so that the
// sectors of a track cost one walk however many of them are read.
//
// A walk over a track goes from its first record, header to header, and
// ends where a header is cut short (by the end of the file, of the disk or
// of the budget), after the record at position count-1, or after
// D88Image::kMaxRecords records. Every lookup of a sector walks the same
// records up to where it stops, so one walk, kept, answers them all.
#ifndef D88CUT_IMAGE_D88_TRACK_INDEX_H
#define D88CUT_IMAGE_D88_TRACK_INDEX_H

#include <cstddef>
#include <cstdint>

#include "d88_format.h"
#include "d88_source.h"

namespace d88image {

// The walk itself, the one every reader of a track's records goes through:
// calls visit(headerAt, header) with each record's file offset and its
// kRecordHeaderSize bytes (valid during the call); a visit that returns
// false (it has no room for the record) ends the walk as a header cut
// short does. True when the walk ended as the track says or at maxRecords.
template <typename Visit>
bool walkTrack(ByteSource& source, std::int64_t start, long maxRecords, Visit&& visit) {
  source.hold(start);  // the track's records are read again for its sectors
  std::int64_t headerAt = start;
  long i = 0;
  // last: whether the record ends the track; step: from its header to the
  // next one's.
  const auto last = [&i](const unsigned char* header) {
    return i == static_cast<long>(format::le16(header + format::kSectorCountOffset)) - 1;
  };
  const auto step = [](const unsigned char* header) {
    return format::kSectorHeaderSize + std::int64_t{format::le16(header + format::kDataSizeOffset)};
  };
  while (i < maxRecords) {
    // The headers the cache holds, as far as the budget pays for them: at
    // most `room` records, each header whole before `stop`.
    std::int64_t bytes = 0;
    std::int64_t paid = 0;
    const unsigned char* run = source.cachedRun(headerAt, &bytes, &paid);
    const std::int64_t room = maxRecords - i < paid ? maxRecords - i : paid;
    const std::int64_t stop = bytes - format::kSectorHeaderSize;  // the last whole header's start
    // The header after one is where the one's data size puts it: walked
    // from size field to size field, each header's read would wait for the
    // one before. The records of a track mostly share one size, so the walk
    // goes by runs of one size: within a run the next header is one stride
    // on, whatever the size field says, and the field's test is a branch
    // the processor predicts, so the reads of the headers after it need not
    // wait. A record of another size ends its run; the next run starts at
    // the header after it.
    std::int64_t used = 0;
    std::int64_t looked = 0;
    int ended = 0;  // 1: as the track says, -1: a visit had no room
    while (ended == 0 && looked < room && used <= stop) {
      const unsigned size = format::le16(run + used + format::kDataSizeOffset);
      const std::int64_t stride = format::kSectorHeaderSize + std::int64_t{size};
      // The run's headers the budget pays for and the cache holds whole.
      const std::int64_t paidFor = room - looked;
      const std::int64_t held = (stop - used) / stride + 1;
      const std::int64_t reach = paidFor < held ? paidFor : held;
      std::int64_t inRun = 0;
      while (true) {
        const unsigned char* header = run + used;  // a whole header, before `stop`
        ++inRun;
        if (!visit(headerAt + used, header)) {
          ended = -1;
          break;
        }
        if (last(header)) {
          ended = 1;
          break;
        }
        ++i;
        const unsigned next = format::le16(header + format::kDataSizeOffset);
        if (next != size) {
          used += format::kSectorHeaderSize + std::int64_t{next};
          break;
        }
        used += stride;
        if (inRun == reach) {
          break;
        }
      }
      looked += inRun;
    }
    headerAt += used;
    source.charge(looked * ByteSource::kRecordCost);
    if (ended != 0) {
      return ended > 0;
    }
    if (i >= maxRecords) {
      break;
    }
    // The next header through the source: it fills the cache for it, or
    // finds the file, the disk or the budget ending there.
    const unsigned char* header = source.recordHeader(headerAt);
    if (header == nullptr || !visit(headerAt, header)) {
      return false;
    }
    if (last(header)) {
      return true;
    }
    headerAt += step(header);
    ++i;
  }
  return true;
}

struct TrackRecord {
  std::int64_t headerAt;  // file offset of the record's header
  format::RecordHeader fields;
};

class TrackIndex {
 public:
  TrackIndex() noexcept = default;
  ~TrackIndex();
  TrackIndex(const TrackIndex&) = delete;
  TrackIndex& operator=(const TrackIndex&) = delete;
  // Takes the records over; `other` is left empty.
  TrackIndex(TrackIndex&& other) noexcept;
  TrackIndex& operator=(TrackIndex&& other) noexcept;

  // Walks the track whose first record is at file offset `start`, at most
  // `maxRecords` records. False when the walk met an I/O error (ENOMEM when
  // no room for its records could be had): the index then holds the records
  // before it and is not to be kept.
  bool build(ByteSource& source, std::int64_t start, long maxRecords);

  std::int64_t start() const { return first; }
  const TrackRecord* records() const { return found; }
  std::size_t size() const { return length; }
  // The position of the first record with the sector ID `id` before the
  // first record whose count field is 0 (a lookup ends there), or size()
  // for none; *looked: how many records a lookup from the first looks at.
  // A run of sectors asks for the record after the last one found: with
  // R numbers that rise through the track, that one is checked first.
  std::size_t find(const unsigned char* id, std::size_t* looked) const;
  // Whether the walk ended as the track says (after the record at position
  // count-1) or at maxRecords, rather than at a header cut short.
  bool complete() const { return whole; }

 private:
  bool grow();

  std::int64_t first = -1;
  // From realloc: a failed allocation is an answer, where a container's
  // would end the program (the reader is built without exceptions).
  TrackRecord* found = nullptr;
  std::size_t length = 0;
  std::size_t room = 0;
  bool whole = false;
  // The records a lookup can find: those before the first whose count
  // field is 0; whether their R numbers rise (so that their IDs all differ).
  std::size_t findable = 0;
  bool distinct = false;
  mutable std::size_t afterFound = 0;  // the position after the last record found
};

// The indexes of the last few tracks walked on the selected disk. The job
// reads runs that cross from one track into the next, and the next run
// starts on the track the last one ended on: a few slots keep every track
// walked once. A listing reads a file system's directory, then its files,
// across every track: with keepEveryTrack, each track has a slot of its
// own beside the few, and each is walked once.
class TrackIndexCache {
 public:
  static constexpr int kSlots = 4;
  // A walk of more records than this is kept among the few even where its
  // track has a slot of its own: the 164 slots' room stays bounded.
  static constexpr std::size_t kTrackSlotRecords = 256;

  TrackIndexCache() noexcept = default;
  ~TrackIndexCache();
  TrackIndexCache(const TrackIndexCache&) = delete;
  TrackIndexCache& operator=(const TrackIndexCache&) = delete;
  // Take the kept walks over; `other` keeps none.
  TrackIndexCache(TrackIndexCache&& other) noexcept;
  TrackIndexCache& operator=(TrackIndexCache&& other) noexcept;

  // Whether each track index has a slot of its own (from the heap, made
  // at the first call that asks for them; false where no room could be
  // had, and the few slots serve alone). False frees them.
  bool keepEveryTrack(bool every);
  // The index of track `track`, whose first record is at `start`, walked
  // now if it is not kept (*hit then false); `mayShare`: whether other
  // tracks may have the same start (then their slots are looked in too).
  // Valid until the next call. After an I/O error the index returned is
  // for this one lookup only.
  const TrackIndex* find(ByteSource& source, std::int64_t start, long maxRecords, int track,
                         bool mayShare, bool* hit);
  void clear();
  // Forgets the walks cut short (by the budget, as it may be): a raised
  // budget reads them again.
  void dropCutShort();

 private:
  struct TrackSlots {
    TrackIndex walks[format::kTrackCount];
    bool kept[format::kTrackCount] = {};
  };

  TrackIndex slots[kSlots];
  bool kept[kSlots] = {};
  int next = 0;
  TrackSlots* own = nullptr;
};

}  // namespace d88image

#endif  // D88CUT_IMAGE_D88_TRACK_INDEX_H
