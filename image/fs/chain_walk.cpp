/*
 * Follows the links of one cluster chain until a last-cluster code ends it or a fault stops it. A
 * link's code is judged before its cluster is stamped and stored, so a cluster with a faulty code
 * is left out while those before it stay in the list. A link that leads out of range stops the
 * walk after its own cluster is stored.
 */
#include "fs/chain_walk.h"

namespace d88image {
namespace fs {

Chain walk_chain(const Format& format, std::uint32_t first, std::uint32_t* clusters,
                 std::uint32_t* stamp, std::uint32_t mark) {
  Chain chain{0, 0, false, format.sectorsPerCluster()};
  const std::uint32_t end =
      format.clusterEnd() < kClusterLimit ? format.clusterEnd() : kClusterLimit;
  if (!format.inDataArea(first) || first >= end) {
    chain.faults |= kFaultChainOutOfRange;
    return chain;
  }
  std::uint32_t c = first;
  // Each pass takes a cluster not taken before: at most `end` passes.
  for (;;) {
    const Link link = format.link(c);
    if (link.kind == LinkKind::kFree) {
      chain.faults |= kFaultChainFree;
      return chain;
    }
    if (link.kind == LinkKind::kReserved) {
      chain.faults |= kFaultChainReserved;
      return chain;
    }
    if (link.kind == LinkKind::kBadCode) {
      chain.faults |= kFaultChainBadCode;
      return chain;
    }
    if (link.kind == LinkKind::kBadCluster) {
      chain.faults |= kFaultChainBadCluster;
      return chain;
    }
    // The mark must differ from the stamps earlier walks left, or a fresh cluster reads as a loop.
    if (stamp[c] == mark) {
      chain.faults |= kFaultChainLoop;
      return chain;
    }
    stamp[c] = mark;
    clusters[chain.count++] = c;
    if (link.kind == LinkKind::kLast) {
      chain.ended = true;
      chain.lastUsedSectors = link.usedSectors;
      return chain;
    }
    if (!format.inDataArea(link.next) || link.next >= end) {
      chain.faults |= kFaultChainOutOfRange;
      return chain;
    }
    c = link.next;
  }
}

}  // namespace fs
}  // namespace d88image
