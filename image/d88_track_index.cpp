#include "d88_track_index.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace d88image {

TrackIndex::~TrackIndex() { std::free(found); }  // NOLINT(cppcoreguidelines-no-malloc)

TrackIndex::TrackIndex(TrackIndex&& other) noexcept
    : first(other.first),
      found(other.found),
      length(other.length),
      room(other.room),
      whole(other.whole) {
  other.found = nullptr;
  other.length = 0;
  other.room = 0;
  other.first = -1;
  other.whole = false;
}

TrackIndex& TrackIndex::operator=(TrackIndex&& other) noexcept {
  if (this != &other) {
    std::free(found);  // NOLINT(cppcoreguidelines-no-malloc)
    first = other.first;
    found = other.found;
    length = other.length;
    room = other.room;
    whole = other.whole;
    other.found = nullptr;
    other.length = 0;
    other.room = 0;
    other.first = -1;
    other.whole = false;
  }
  return *this;
}

// Room for twice as many records (64 at first: any real track).
bool TrackIndex::grow() {
  const std::size_t more = room == 0 ? 64 : 2 * room;
  void* bigger =
      std::realloc(found, more * sizeof(TrackRecord));  // NOLINT(cppcoreguidelines-no-malloc)
  if (bigger == nullptr) {
    return false;
  }
  found = static_cast<TrackRecord*>(bigger);
  room = more;
  return true;
}

bool TrackIndex::build(ByteSource& source, std::int64_t start, long maxRecords) {
  first = start;
  length = 0;
  const bool cleanBefore = !source.ioError();
  whole = walkTrack(source, start, maxRecords,
                    [this, &source](std::int64_t headerAt, const unsigned char* header) {
                      if (length == room && !grow()) {
                        source.fail(ENOMEM);
                        return false;
                      }
                      TrackRecord& record = found[length++];
                      record.headerAt = headerAt;
                      record.fields = format::parseRecordHeader(header);
                      return true;
                    });
  return cleanBefore && !source.ioError();
}

const TrackIndex* TrackIndexCache::find(ByteSource& source, std::int64_t start, long maxRecords,
                                        bool* hit) {
  for (int i = 0; i < kSlots; ++i) {
    if (kept[i] && slots[i].start() == start) {
      *hit = true;
      return &slots[i];
    }
  }
  *hit = false;
  TrackIndex& slot = slots[next];
  kept[next] = false;
  if (!slot.build(source, start, maxRecords)) {
    // An index cut short by an error would pass for a short track later:
    // the slot is not kept, and the next walk overwrites it.
    return &slot;
  }
  kept[next] = true;
  next = (next + 1) % kSlots;
  return &slot;
}

TrackIndexCache::TrackIndexCache(TrackIndexCache&& other) noexcept { *this = std::move(other); }

TrackIndexCache& TrackIndexCache::operator=(TrackIndexCache&& other) noexcept {
  if (this != &other) {
    for (int i = 0; i < kSlots; ++i) {
      slots[i] = std::move(other.slots[i]);
      kept[i] = other.kept[i];
    }
    next = other.next;
    other.clear();
  }
  return *this;
}

void TrackIndexCache::clear() {
  for (bool& k : kept) {
    k = false;
  }
  next = 0;
}

void TrackIndexCache::dropCutShort() {
  for (int i = 0; i < kSlots; ++i) {
    kept[i] = kept[i] && slots[i].complete();
  }
}

}  // namespace d88image
