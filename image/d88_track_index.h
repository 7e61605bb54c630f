// TrackIndex: the records of one track as a walk finds them, so that the
// sectors of a track cost one walk however many of them are read.
//
// A walk over a track goes from its first record, header to header, and
// ends where a header is cut short (by the end of the file or of the disk),
// after the record at position count-1, or after D88Image::kMaxRecords
// records. Every lookup of a sector walks the same records up to where it
// stops, so one walk, kept, answers them all: without it, a crafted track
// of thousands of far-apart records would cost a walk for each sector of
// the job.
#ifndef D88CUT_IMAGE_D88_TRACK_INDEX_H
#define D88CUT_IMAGE_D88_TRACK_INDEX_H

#include <cstdint>
#include <vector>

#include "d88_stream.h"

namespace d88image {

struct TrackRecord {
  std::int64_t headerAt;  // file offset of the record's header
  unsigned char id[4];    // C, H, R, N
  std::uint16_t count;    // the record's sector count field
  std::uint16_t dataSize;
  unsigned char density;
  unsigned char deletedMark;
  unsigned char status;
};

class TrackIndex {
 public:
  // Walks the track whose first record is at file offset `start`, at most
  // `maxRecords` records. False when the walk met an I/O error: the index
  // then holds the records before it and is not kept.
  bool build(D88Stream& stream, std::int64_t start, long maxRecords);

  std::int64_t start() const { return first; }
  const std::vector<TrackRecord>& records() const { return found; }
  // Whether the walk ended as the track says (after the record at position
  // count-1) or at maxRecords, rather than at a header cut short.
  bool complete() const { return whole; }

 private:
  std::int64_t first = -1;
  std::vector<TrackRecord> found;
  bool whole = false;
};

// The indexes of the last few tracks walked on the selected disk. The job
// reads runs that cross from one track into the next, and the next run
// starts on the track the last one ended on: a few slots keep every track
// walked once.
class TrackIndexCache {
 public:
  static constexpr int kSlots = 4;

  // The index of the track at `start`, walked now if it is not kept (empty
  // when the walk cannot start). Valid until the next call. After an I/O
  // error the index returned is for this one lookup only.
  const TrackIndex* find(D88Stream& stream, std::int64_t start, long maxRecords);
  void clear();

 private:
  TrackIndex slots[kSlots];
  bool kept[kSlots] = {};
  int next = 0;
};

}  // namespace d88image

#endif  // D88CUT_IMAGE_D88_TRACK_INDEX_H
