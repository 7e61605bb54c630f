#include "d88_format.h"

#include <climits>
#include <cstddef>

namespace d88image {
namespace format {

std::int32_t le32(const unsigned char* p) {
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

DiskFields parseDiskFields(const unsigned char* bytes) {
  DiskFields fields{};
  int length = 0;
  while (length < kNameLength && bytes[kNameOffset + length] != 0) {
    fields.name[length] = static_cast<char>(bytes[kNameOffset + length]);
    ++length;
  }
  fields.writeProtect = bytes[kWriteProtectOffset];
  fields.media = bytes[kMediaOffset];
  fields.size = le32(bytes + kDiskSizeOffset);
  return fields;
}

void parseTrackTable(const unsigned char* bytes, std::int32_t* entries) {
  for (int i = 0; i < kTrackCount; ++i) {
    entries[i] = le32(bytes + kTrackTableOffset + std::ptrdiff_t{kTrackEntrySize} * i);
  }
}

DiskHeader parseDiskHeader(const unsigned char* bytes) {
  DiskHeader header{};
  static_cast<DiskFields&>(header) = parseDiskFields(bytes);
  parseTrackTable(bytes, header.entries);
  return header;
}

int tableEntries(const std::int32_t* entries) {
  // Some images put track 0 right after a table of 160 entries (at 0x2A0),
  // so that the last entries of a 164-entry table are the bytes of its first
  // record: the lowest entry that places a track between 0x2A0 and the
  // header's end ends the table there. An entry counts only where it lies
  // inside the table it would end (entries 160 to 163 may be record bytes).
  // Most tables hold no such entry: one pass over them all, without a
  // branch, tells.
  unsigned any = 0;
  for (int i = 0; i < kTrackCount; ++i) {
    any |= static_cast<unsigned>(static_cast<std::uint32_t>(entries[i]) -
                                     std::uint32_t{kShortestTrackStart} <
                                 std::uint32_t{kLatestTableEnd - kShortestTrackStart});
  }
  if (any == 0) {
    return kTrackCount;
  }
  int end = kTrackCount;
  for (int i = 0; i < kTrackCount; ++i) {
    const std::int32_t entry = entries[i];
    if (entry >= kShortestTrackStart && entry < kLatestTableEnd) {
      const int at = (entry - kTrackTableOffset) / kTrackEntrySize;
      if (i < at && at < end) {
        end = at;
      }
    }
  }
  return end;
}

}  // namespace format
}  // namespace d88image
