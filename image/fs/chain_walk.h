// The walk of a FAT chain, the same for every file system: each cluster
// taken at most once, so every walk ends within the data area's size.
#ifndef D88IMAGE_FS_CHAIN_WALK_H
#define D88IMAGE_FS_CHAIN_WALK_H

#include <cstdint>

#include "fs/format.h"

namespace d88image {
namespace fs {

struct Chain {
  int count;             // clusters taken
  std::uint32_t faults;  // chain faults (Fault bits)
  bool ended;            // ended by a last-cluster code
  int lastUsedSectors;   // of the last cluster: its code's count, or all of it
};

// Walks from `first`: appends each cluster taken to clusters[0..]
// (format.clusterEnd() of room). `stamp` (entries below format.clusterEnd(),
// no others read) and `mark` tell the clusters of this walk apart without
// clearing between walks.
Chain walk_chain(const Format& format, std::uint32_t first, std::uint32_t* clusters,
                 std::uint32_t* stamp, std::uint32_t mark);

}  // namespace fs
}  // namespace d88image

#endif  // D88IMAGE_FS_CHAIN_WALK_H
