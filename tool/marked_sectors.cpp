#include "marked_sectors.h"

#include <cstdio>
#include <cstring>

namespace {

// The status a dumping tool records from the floppy controller (0x00: read
// fine; 0x10: deleted data), and the deleted-data mark, which some images
// carry in a byte of its own with a status of 0x00: the two say the same,
// so they are one reason.
constexpr int kStatusFine = 0x00;
constexpr int kStatusDeleted = 0x10;

int reasonKey(const D88Image::SectorRecord& record) {
  if (record.status != kStatusFine) {
    return record.status;
  }
  return record.deletedMark != 0 ? kStatusDeleted : -1;
}

void describe(int key, char* out, std::size_t size) {
  const char* words = nullptr;
  switch (key) {
    case kStatusDeleted:
      words = "deleted data";
      break;
    case 0xA0:
      words = "ID CRC error";
      break;
    case 0xB0:
      words = "data CRC error";
      break;
    case 0xE0:
      words = "no address mark";
      break;
    case 0xF0:
      words = "no data mark";
      break;
    default:
      break;
  }
  if (words != nullptr) {
    std::snprintf(out, size, "%s", words);
  } else {
    std::snprintf(out, size, "status 0x%02x", static_cast<unsigned>(key));
  }
}

}  // namespace

MarkedSectors markedSectors(const D88Image::SectorRecord* records, int count) {
  MarkedSectors marked;
  // Keys seen, in first-met order, and how often: a file is a few sectors.
  int keys[16];
  int times[16];
  int distinct = 0;
  int best = -1;
  for (int i = 0; i < count; ++i) {
    const int key = reasonKey(records[i]);
    if (key < 0) continue;
    ++marked.count;
    int slot = 0;
    while (slot < distinct && keys[slot] != key) ++slot;
    if (slot == distinct) {
      if (distinct == 16) continue;  // counted, but too rare a reason to win
      keys[distinct] = key;
      times[distinct] = 0;
      ++distinct;
    }
    ++times[slot];
    if (best < 0 || times[slot] > times[best]) best = slot;
  }
  if (best >= 0) describe(keys[best], marked.reason, sizeof marked.reason);
  return marked;
}
