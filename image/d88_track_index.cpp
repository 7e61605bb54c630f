#include "d88_track_index.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace d88image {

TrackIndex::~TrackIndex() { std::free(found); }  // NOLINT(cppcoreguidelines-no-malloc)

TrackIndex::TrackIndex(TrackIndex&& other) noexcept
    : first(other.first),
      found(other.found),
      length(other.length),
      room(other.room),
      whole(other.whole),
      findable(other.findable),
      distinct(other.distinct),
      afterFound(other.afterFound) {
  other.found = nullptr;
  other.length = 0;
  other.room = 0;
  other.first = -1;
  other.whole = false;
  other.findable = 0;
}

TrackIndex& TrackIndex::operator=(TrackIndex&& other) noexcept {
  if (this != &other) {
    std::free(found);  // NOLINT(cppcoreguidelines-no-malloc)
    first = other.first;
    found = other.found;
    length = other.length;
    room = other.room;
    whole = other.whole;
    findable = other.findable;
    distinct = other.distinct;
    afterFound = other.afterFound;
    other.found = nullptr;
    other.length = 0;
    other.room = 0;
    other.first = -1;
    other.whole = false;
    other.findable = 0;
  }
  return *this;
}

// Room for twice as many records (32 at first: a track of most disks; each
// page of room a process first writes costs it a page fault).
bool TrackIndex::grow() {
  const std::size_t more = room == 0 ? 32 : 2 * room;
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
  afterFound = 0;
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
  // The records a lookup can find, and whether their R numbers rise from
  // record to record (then their IDs all differ).
  int lastR = -1;
  bool rising = true;
  for (findable = 0; findable < length && found[findable].fields.count != 0; ++findable) {
    const int r = found[findable].fields.id[2];
    rising = rising && r > lastR;
    lastR = r;
  }
  distinct = rising;
  return cleanBefore && !source.ioError();
}

std::size_t TrackIndex::find(const unsigned char* id, std::size_t* looked) const {
  const auto matches = [id](const TrackRecord& record) {
    return std::memcmp(record.fields.id, id, sizeof record.fields.id) == 0;
  };
  // With IDs that all differ, a match is the only one: every record before
  // it is one a lookup from the first passes over.
  std::size_t at = afterFound;
  if (!(at < findable && distinct && matches(found[at]))) {
    for (at = 0; at < findable && !matches(found[at]); ++at) {
    }
  }
  if (at < findable) {
    *looked = at + 1;
    afterFound = at + 1;
    return at;
  }
  // Past the last findable record a lookup looks at the one that ends the
  // track's lookups too, if there is one.
  *looked = findable < length ? findable + 1 : length;
  return length;
}

TrackIndexCache::~TrackIndexCache() { delete own; }

bool TrackIndexCache::keepEveryTrack(bool every) {
  if (!every) {
    delete own;
    own = nullptr;
  } else if (own == nullptr) {
    own = new (std::nothrow) TrackSlots();
  }
  return own != nullptr;
}

const TrackIndex* TrackIndexCache::find(ByteSource& source, std::int64_t start, long maxRecords,
                                        int track, bool mayShare, bool* hit) {
  const bool ofItsOwn = own != nullptr && track >= 0 && track < format::kTrackCount;
  if (ofItsOwn && own->kept[track] && own->walks[track].start() == start) {
    *hit = true;
    return &own->walks[track];
  }
  for (int i = 0; i < kSlots; ++i) {
    if (kept[i] && slots[i].start() == start) {
      *hit = true;
      return &slots[i];
    }
  }
  if (ofItsOwn && mayShare) {
    // Tracks whose entries share a start share its walk, as they do among
    // the few slots: a miss looks for it in the other tracks' slots first.
    for (int t = 0; t < format::kTrackCount; ++t) {
      if (own->kept[t] && own->walks[t].start() == start) {
        *hit = true;
        return &own->walks[t];
      }
    }
  }
  *hit = false;
  if (ofItsOwn) {
    TrackIndex& walk = own->walks[track];
    own->kept[track] = false;
    if (!walk.build(source, start, maxRecords)) {
      return &walk;  // not kept, as below
    }
    if (walk.size() <= kTrackSlotRecords) {
      own->kept[track] = true;
      return &walk;
    }
    // A long walk goes to the few slots, its room with it.
    slots[next] = std::move(walk);
    kept[next] = true;
    TrackIndex* const moved = &slots[next];
    next = (next + 1) % kSlots;
    return moved;
  }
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
    delete own;
    own = other.own;
    other.own = nullptr;
    other.clear();
  }
  return *this;
}

void TrackIndexCache::clear() {
  for (bool& k : kept) {
    k = false;
  }
  next = 0;
  if (own != nullptr) {
    std::memset(own->kept, 0, sizeof own->kept);
  }
}

void TrackIndexCache::dropCutShort() {
  for (int i = 0; i < kSlots; ++i) {
    kept[i] = kept[i] && slots[i].complete();
  }
  for (int t = 0; own != nullptr && t < format::kTrackCount; ++t) {
    own->kept[t] = own->kept[t] && own->walks[t].complete();
  }
}

}  // namespace d88image
