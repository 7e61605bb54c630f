#include "d88_track_index.h"

#include <cstring>

#include <d88image/d88_image.h>

namespace d88image {

bool TrackIndex::build(D88Stream& stream, std::int64_t start, long maxRecords) {
  first = start;
  found.clear();
  whole = false;
  const bool cleanBefore = !stream.ioError();
  D88Stream::Walk walk;  // NOLINT(cppcoreguidelines-pro-type-member-init): startWalk sets it up
  if (!stream.startWalk(walk, start)) {
    return cleanBefore && !stream.ioError();
  }
  whole = true;  // until a header is cut short
  for (long i = 0; i < maxRecords; ++i) {
    const std::int64_t headerAt = walk.windowStart + walk.recordAt;
    const unsigned char* header = stream.header(walk);
    if (header == nullptr) {
      whole = false;
      break;
    }
    TrackRecord record{};
    record.headerAt = headerAt;
    std::memcpy(record.id, header + D88Image::kCylinderOffset, sizeof record.id);
    record.count = static_cast<std::uint16_t>(readLe16(header + D88Image::kSectorCountOffset));
    record.dataSize = static_cast<std::uint16_t>(readLe16(header + D88Image::kDataSizeOffset));
    record.density = header[D88Image::kDensityOffset];
    record.deletedMark = header[D88Image::kDeletedMarkOffset];
    record.status = header[D88Image::kStatusOffset];
    found.push_back(record);
    D88Stream::skipRecord(walk, record.dataSize);
    if (i == static_cast<long>(record.count) - 1) {
      break;
    }
  }
  return cleanBefore && !stream.ioError();
}

const TrackIndex* TrackIndexCache::find(D88Stream& stream, std::int64_t start, long maxRecords) {
  for (int i = 0; i < kSlots; ++i) {
    if (kept[i] && slots[i].start() == start) {
      return &slots[i];
    }
  }
  TrackIndex& slot = slots[next];
  kept[next] = false;
  if (!slot.build(stream, start, maxRecords)) {
    // An index cut short by an error would pass for a short track later:
    // the slot is not kept, and the next walk overwrites it.
    return &slot;
  }
  kept[next] = true;
  next = (next + 1) % kSlots;
  return &slot;
}

void TrackIndexCache::clear() {
  for (bool& k : kept) {
    k = false;
  }
  next = 0;
}

}  // namespace d88image
