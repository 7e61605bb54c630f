/*
 * Builds small disk images in four file system formats, each together with the listing that a
 * reader must give for it. A builder formats a disk, writes each file and at once records its
 * path, type, attributes and bytes beside it, so a change to one has to be made to the other. Root
 * entries are recorded in slot order, and the contents of a sub-directory follow them. The image
 * is built last, because it takes the disk as it then stands. One further image is made to be
 * costly to read and comes without a listing.
 */
#include "fs_samples.h"

#include <utility>

namespace fsb {

// hostPath is passed only where the host name differs from the shown path, as A%3AB does for A:B.
SampleFile sampleFile(std::string path, std::string type, std::string attributes, Bytes bytes,
                      bool directory, std::string hostPath) {
  SampleFile f;
  f.path = std::move(path);
  f.type = std::move(type);
  f.attributes = std::move(attributes);
  f.bytes = std::move(bytes);
  f.directory = directory;
  f.hostPath = std::move(hostPath);
  return f;
}

namespace {

Bytes with(Bytes bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// The length must be a multiple of 256, because N88 stores no size and a binary file reads back as
// whole sectors. It must also need just the clusters given: on 2D, 4864 bytes take three of 2048.
// The two clusters after the last one listed are used as well and must be free.
Sample n88(const std::string& size, const std::vector<int>& clusters, int length) {
  auto d = n88Disk(size);
  Sample s{"n88-" + size, "n88", {}, {}, {}};
  d.file("GAME", "BIN", 0x80, clusters, counting(length));
  s.files.push_back(sampleFile("GAME.BIN", "binary", "-", counting(length)));
  d.file("TEXT", "", 0x00, {clusters.back() + 1}, with(text(300), {0x1A}));
  s.files.push_back(sampleFile("TEXT", "ascii", "-", text(300)));
  d.file("LOCK", "", 0x01 | 0x10, {clusters.back() + 2}, counting(256));
  s.files.push_back(sampleFile("LOCK", "machine", "W", counting(256)));
  // A slot written byte by byte: 0x00 in place of the first letter marks it deleted, so the name
  // shows as ?LD.
  d.slot(Bytes{0x00, 'L', 'D', ' ', ' ', ' ', ' ', ' ', ' ', 0x80, 0x20, 0xFF, 0xFF, 0xFF, 0xFF,
               0xFF});
  s.deleted.emplace_back("?LD");
  s.image = d.disk.build();
  return s;
}

// The clusters from free to free + 4 are all used here and must not occur in the list. The length
// has to reach the last cluster given: 12345 bytes are just over three clusters of 4096 and so
// need all four on 2DD.
Sample hu(const std::string& size, const std::vector<int>& clusters, int length, int free) {
  auto d = huDisk(size);
  Sample s{"hubasic-" + size, "hubasic", {}, {}, {}};
  d.file(0x01, "GAME", "Bin", clusters, counting(length), static_cast<unsigned>(length));
  s.files.push_back(sampleFile("GAME.Bin", "bin", "-", counting(length)));
  // Size 0 on a cluster of its own, as the system saves an empty file.
  d.file(0x01, "EMPTY", "", {free + 4}, {0x00}, 0);
  s.files.push_back(sampleFile("EMPTY", "bin", "-", {}));
  // Half-width katakana, and bytes no host name may hold.
  d.file(0x04 | 0x40, "\xB9\xDE\xB0\xD1", "Asc", {free}, with(text(700), {0x1A}), 0);
  s.files.push_back(
      sampleFile("\xEF\xBD\xB9\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBE\x91.Asc", "asc", "W", text(700)));
  d.file(0x02, "A:B", "", {free + 1}, counting(10), 10);
  s.files.push_back(sampleFile("A:B", "bas", "-", counting(10), false, "A%3AB"));
  d.slot(Hu::entry(0x80, "SUB", "", 0, static_cast<unsigned>(free + 2)));
  s.files.push_back(sampleFile("SUB", "dir", "-", {}, true));
  d.slot(Hu::entry(0x00, "OLD", "Bin", 10, 0));
  s.deleted.emplace_back("OLD.Bin");
  // SUB's own cluster: an empty directory, then its one file.
  Layout l = d.layout;
  // The lambda refers to d, so this layout must not outlive it.
  l.setFat = [&d](int g, unsigned code) { d.setFat(g, code); };
  placeChain(d.disk, l, {free + 2}, Bytes(4096, 0xFF));
  // The slot goes in after the cluster has been filled with 0xFF, which would otherwise erase it.
  // A cluster is 16 sectors, so cluster 32 starts at LSN 512.
  d.slotAt(16L * (free + 2), 0, Hu::entry(0x01, "FILE", "Bin", 5, static_cast<unsigned>(free + 3)));
  placeChain(d.disk, l, {free + 3}, counting(5, 7));
  s.files.push_back(sampleFile("SUB/FILE.Bin", "bin", "-", counting(5, 7)));
  s.image = d.disk.build();
  return s;
}

Sample fbasic() {
  auto d = fbasicDisk();
  Sample s{"fbasic-2d", "fbasic", {}, {}, {}};
  // 151 is the last of the 152 clusters. The random access flag keeps whole sectors, so the length
  // is a multiple of 256.
  d.file("DATA", 1, 0x00, 0xFF, {7, 2, 151}, counting(2048 * 2 + 256));
  s.files.push_back(sampleFile("DATA", "data", "rnd", counting(2048 * 2 + 256)));
  d.file("PROG", 0, 0xFF, 0x00, {20}, with(text(1000), {0x1A}));
  s.files.push_back(sampleFile("PROG", "basic", "asc", text(1000)));
  // The length is given because a plain literal would end at its leading zero byte, which is the
  // deletion mark.
  d.slot(FBasic::entry(std::string("\0OLD", 4), 2, 0, 0, 30));
  s.deleted.emplace_back("?OLD");
  s.image = d.disk.build();
  return s;
}

Sample fat12(const std::string& variant, const Fat12Params& p) {
  auto d = fat12Disk(p);
  Sample s{variant, "fat12", {}, {}, {}};
  const int clusterBytes = p.bytesPerSector * p.sectorsPerCluster;
  // Two clusters and 100 bytes need exactly the three listed, whatever the cluster size of the
  // variant.
  d.file("GAME", "BIN", {9, 4, 30}, counting(2 * clusterBytes + 100));
  s.files.push_back(sampleFile("GAME.BIN", "file", "A", counting(2 * clusterBytes + 100)));
  d.file("EMPTY", "TXT", {}, {});
  s.files.push_back(sampleFile("EMPTY.TXT", "file", "A", {}));
  // The time 0x6C00 is 13:32 and the date 0x2A21 is 1 January 2001: 0x2A21 >> 9 = 21 years after
  // 1980, then month 1 and day 1.
  d.rootSlot(Fat12::entry("SUB", "", 0x10, 40, 0, 0x6C00, 0x2A21));
  s.files.push_back(sampleFile("SUB", "dir", "-", {}, true));
  d.setFat(40, 0xFFF);
  d.dirSlot(40, 0, Fat12::entry(".", "", 0x10, 40, 0));
  d.dirSlot(40, 1, Fat12::entry("..", "", 0x10, 0, 0));
  d.dirSlot(40, 2, Fat12::entry("READ", "ME", 0x21, 41, 11, 0x6C00, 0x2A21));
  Layout l = d.layout;
  l.setFat = [&d](int c, unsigned code) { d.setFat(c, code); };
  placeChain(d.disk, l, {41}, text(11));
  s.files.push_back(sampleFile("SUB/READ.ME", "file", "RO,A", text(11)));
  d.rootSlot(Fat12::entry("\xE5OLD", "TXT", 0x20, 0, 0));
  s.deleted.emplace_back("?OLD.TXT");
  s.image = d.disk.build();
  return s;
}

}  // namespace

std::vector<Sample> samples() {
  Fat12Params pc98;
  pc98.bytesPerSector = 1024;
  pc98.sectorsPerCluster = 1;
  pc98.rootEntries = 192;
  pc98.totalSectors = 1232;
  pc98.media = 0xFE;
  pc98.sectorsPerFat = 2;
  pc98.sectorsPerTrack = 8;
  pc98.writeBpb = false;
  return {
      n88("2d", {10, 3, 50}, 2048 * 2 + 256 * 3),
      n88("2dd", {90, 3}, 4096 + 1024),
      n88("2hd", {100, 2}, 26 * 256 + 512),
      hu("2d", {20, 5, 70}, 9000, 30),
      hu("2dd", {280, 5, 127, 256}, 12345, 30),
      hu("2hd", {377, 3}, 6000, 30),
      fbasic(),
      fat12("fat12-bpb", {}),
      fat12("fat12-pc98-2hd", pc98),
  };
}

// A disk that is small to store but dear to read. 65000 unrelated sectors stand before the real
// ones of track 2, and the offsets of tracks 3 to 79 all point to that same track. BIG spans 77
// clusters there, so a reader that searches each track from its start passes the unrelated sectors
// again and again.
Bytes costlyHuDisk() {
  auto d = huDisk("2d");
  d.file(0x01, "SMALL", "Bin", {2}, counting(100), 100);
  std::vector<int> clusters;
  for (int c = 3; c < 80; ++c) clusters.push_back(c);
  d.file(0x04, "BIG", "Asc", clusters, text(77 * 4096), 0);
  std::vector<d88::Sector>& shared = d.disk.disk.tracks[2];
  d88::Sector junk;
  junk.r = 0xF0;
  // Together with the track's real sectors the count still fits in the 16 bits that a sector
  // header has for it.
  shared.insert(shared.begin(), 65000, junk);
  // Built once only to learn where track 2 lands. Its table entry is at 0x20 + 2 * 4 = 0x28, four
  // bytes with the low one first. The offset still holds in the second build because tracks 0 and
  // 1 before it do not change.
  const Bytes first = d.disk.build();
  const std::uint32_t track2 =
      static_cast<std::uint32_t>(first[0x28]) | static_cast<std::uint32_t>(first[0x29]) << 8 |
      static_cast<std::uint32_t>(first[0x2A]) << 16 | static_cast<std::uint32_t>(first[0x2B]) << 24;
  for (int t = 3; t < 80; ++t) {
    // The track's own sectors are dropped, with what BIG wrote there, and only the shared offset
    // is left in the table.
    d.disk.disk.tracks.erase(t);
    d.disk.disk.trackOffsetFields[t] = track2;
  }
  return d.disk.build();
}

}  // namespace fsb
