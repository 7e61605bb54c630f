/*
 * Builds disk images in memory for four file systems: N88-BASIC, Hu-BASIC, F-BASIC and FAT12. A
 * disk function lays out blank sectors, writes the system area and fills in the cluster arithmetic
 * of the layout, but leaves its setFat empty. A file method then adds a directory slot, copies the
 * layout, binds setFat to its own object and lets placeChain write the data and link the clusters.
 * All bytes go through LsnDisk::sector, which turns an LSN into a stored sector. The slot counters
 * move on with each added slot, so the order of calls is the order in the directory.
 */
#include "fs_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fsb {

namespace {

// Low byte first: 0x1234 is stored as 0x34, 0x12. Bits above the sixteenth are dropped, and at + 1
// must lie inside the buffer.
void putLe16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// A longer string is cut at `length`, so a name can't run into the field after it.
Bytes padded(const std::string& s, std::size_t length) {
  Bytes b(length, 0x20);
  for (std::size_t i = 0; i < s.size() && i < length; ++i) b[i] = static_cast<std::uint8_t>(s[i]);
  return b;
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

// R counts from 1: with 16 sectors per track, LSN 35 is track index 2, R 4. On a one-sided disk
// the same LSN is at index 4, as the odd indexes are not stored. The reference is to the disk's
// own data, so writing to it changes the image.
Bytes& LsnDisk::sector(long lsn) {
  long track = lsn / sectorsPerTrack;
  if (oneSided) track *= 2;
  const int r = static_cast<int>(lsn % sectorsPerTrack) + 1;
  d88::Sector* s = d88::findSector(disk, static_cast<int>(track), r);
  if (s == nullptr) throw std::runtime_error("no sector at LSN " + std::to_string(lsn));
  return s->data;
}

// A last piece shorter than a sector leaves the rest of that sector as it was. Each sector reached
// must hold sectorSize bytes, as the copy goes by that size and not by the sector's own.
void LsnDisk::write(long lsn, const Bytes& bytes) {
  for (std::size_t done = 0; done < bytes.size(); done += static_cast<std::size_t>(sectorSize)) {
    Bytes& s = sector(lsn++);
    const std::size_t n = std::min(bytes.size() - done, static_cast<std::size_t>(sectorSize));
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(done),
              bytes.begin() + static_cast<std::ptrdiff_t>(done + n), s.begin());
  }
}

// The offset may go past the first sector: with 256-byte sectors, offset 300 is byte 44 of the
// next one. Going byte by byte lets a slot run on over a sector's end.
void LsnDisk::put(long lsn, int offset, const Bytes& bytes) {
  lsn += offset / sectorSize;
  offset %= sectorSize;
  for (std::uint8_t b : bytes) {
    sector(lsn)[static_cast<std::size_t>(offset)] = b;
    if (++offset == sectorSize) {
      offset = 0;
      ++lsn;
    }
  }
}

LsnDisk blankDisk(int tracks, int spt, int n, std::uint8_t fill, bool oneSided) {
  LsnDisk d;
  d.sectorsPerTrack = spt;
  d.sectorSize = 128 << n;
  d.oneSided = oneSided;
  for (int k = 0; k < tracks; ++k) {
    // `tracks` counts the stored tracks, so a one-sided disk spreads them over indexes 0, 2, 4 and
    // so on, which makes t % 2, the head, 0 throughout.
    const int t = oneSided ? 2 * k : k;
    auto& track = d.disk.tracks[t];
    for (int r = 1; r <= spt; ++r) {
      d88::Sector s;
      s.c = static_cast<std::uint8_t>(t / 2);
      s.h = static_cast<std::uint8_t>(t % 2);
      s.r = static_cast<std::uint8_t>(r);
      s.n = static_cast<std::uint8_t>(n);
      s.data.assign(static_cast<std::size_t>(d.sectorSize), fill);
      track.push_back(s);
    }
  }
  return d;
}

// The clusters need not be adjacent or rising. Data beyond the last cluster is not written, and
// clusters beyond the end of the data are linked but keep their old bytes. With no clusters
// neither the data nor the FAT is touched. layout.setFat must be bound before the call.
void placeChain(LsnDisk& disk, const Layout& layout, const std::vector<int>& clusters,
                const Bytes& data) {
  const std::size_t clusterBytes = static_cast<std::size_t>(layout.sectorsPerCluster) *
                                   static_cast<std::size_t>(disk.sectorSize);
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const std::size_t from = i * clusterBytes;
    if (from < data.size()) {
      const std::size_t n = std::min(clusterBytes, data.size() - from);
      disk.write(layout.clusterLsn(clusters[i]),
                 Bytes(data.begin() + static_cast<std::ptrdiff_t>(from),
                       data.begin() + static_cast<std::ptrdiff_t>(from + n)));
    }
    if (i + 1 < clusters.size()) {
      layout.setFat(clusters[i], static_cast<unsigned>(clusters[i + 1]));
    } else {
      // What is left for the last cluster is rounded up to sectors: 2500 bytes in two clusters of
      // 8 sectors of 256 leave 452, so 2 sectors.
      const std::size_t inLast = data.size() > from ? data.size() - from : 0;
      int sectors = static_cast<int>((inLast + static_cast<std::size_t>(disk.sectorSize) - 1) /
                                     static_cast<std::size_t>(disk.sectorSize));
      // The remainder is 0 when the data ended earlier and more than a cluster when it is too long
      // for the chain; the code must still tell 1 to sectorsPerCluster.
      sectors = std::max(1, std::min(sectors, layout.sectorsPerCluster));
      layout.setFat(clusters[i], layout.lastCode(sectors));
    }
  }
}

// ---- N88-BASIC

N88 n88Disk(const std::string& variant) {
  // The values set first are those of 2d, which any name other than 2dd and 2hd also gets.
  N88 d;
  int spt = 16;
  int spc = 8;
  int tracks = 80;
  int dirSectors = 12;
  // The clusters that cover the system track: track 37 begins at LSN 592, and 592 / 8 is 74, so
  // its 16 sectors are clusters 74 and 75. The other variants have one cluster per track, so there
  // the track number is the cluster number.
  std::vector<int> reserved = {74, 75};
  d.systemTrack = 37;
  d.fatR = 14;
  if (variant == "2dd") {
    spc = 16, tracks = 160, d.systemTrack = 80, reserved = {80};
  } else if (variant == "2hd") {
    spt = 26, spc = 26, tracks = 154, dirSectors = 22, d.systemTrack = 70, d.fatR = 24;
    reserved = {0, 1, 70};
  }
  d.disk = blankDisk(tracks, spt, 1);
  if (variant == "2hd") {  // track 0 is 26 sectors of 128 bytes, FM
    // Only these sectors shrink; disk.sectorSize stays 256, so write and put must keep off track
    // 0. Cluster 0, which covers it, is among the reserved ones.
    for (d88::Sector& s : d.disk.disk.tracks[0]) {
      s.n = 0;
      s.density = 0x40;
      s.data.assign(128, 0);
    }
  }
  const long systemLsn = static_cast<long>(d.systemTrack) * spt;
  for (int r = 1; r <= dirSectors; ++r) d.disk.sector(systemLsn + r - 1).assign(256, 0xFF);
  // The three copies are the last three sectors of the system track: R 14 to 16, or 24 to 26 on
  // 2hd.
  for (int k = 0; k < 3; ++k) d.disk.sector(systemLsn + d.fatR - 1 + k).assign(256, 0xFF);
  d.layout.sectorsPerCluster = spc;
  d.layout.clusterLsn = [spc](int c) { return static_cast<long>(c) * spc; };
  const long fatLsn = systemLsn + d.fatR - 1;
  LsnDisk* disk = &d.disk;
  d.layout.lastCode = [](int sectors) { return 0xC0u + static_cast<unsigned>(sectors); };
  for (int c : reserved) {
    for (int k = 0; k < 3; ++k) disk->sector(fatLsn + k)[static_cast<std::size_t>(c)] = 0xFE;
  }
  return d;
}

// One byte per cluster, at the cluster's own number. No variant has more than 160 clusters, so a
// copy fits in one sector.
void N88::setFat(int cluster, unsigned code) {
  const long fatLsn = static_cast<long>(systemTrack) * disk.sectorsPerTrack + fatR - 1;
  for (int k = 0; k < 3; ++k) {
    disk.sector(fatLsn + k)[static_cast<std::size_t>(cluster)] = static_cast<std::uint8_t>(code);
  }
}

void N88::slot(const Bytes& bytes16) {
  const long dirLsn = static_cast<long>(systemTrack) * disk.sectorsPerTrack;
  disk.put(dirLsn, slots * 16, bytes16);
  ++slots;
}

void N88::file(const std::string& name, const std::string& ext, std::uint8_t attribute,
               const std::vector<int>& clusters, const Bytes& data) {
  Bytes s = padded(name, 6);
  append(s, padded(ext, 3));
  s.push_back(attribute);
  // A file without clusters gets 0 here, and placeChain then leaves the FAT alone.
  s.push_back(static_cast<std::uint8_t>(clusters.empty() ? 0 : clusters[0]));
  s.resize(16, 0xFF);
  slot(s);
  Layout l = layout;
  // Bound here and not in n88Disk because it holds `this`: a function stored in the layout would
  // still point to the old object after the N88 is copied.
  l.setFat = [this](int c, unsigned code) { setFat(c, code); };
  placeChain(disk, l, clusters, data);
}

// ---- Hu-BASIC

Hu huDisk(const std::string& variant) {
  Hu d;
  int spt = 16;
  int tracks = 80;
  long fatLsn = 14;
  d.directoryLsn = 16;
  d.split = variant != "2d";
  if (variant == "2dd") tracks = 160;
  if (variant == "2hd") spt = 26, tracks = 154, fatLsn = 28, d.directoryLsn = 32;
  d.disk = blankDisk(tracks, spt, 1);
  for (int s = 0; s < 16; ++s) d.disk.sector(d.directoryLsn + s).assign(256, 0xFF);
  d.layout.sectorsPerCluster = 16;
  const bool split = d.split;
  // A split FAT sector holds 128 entries, so the numbers go from 127 straight to 256. Cluster 256
  // is therefore the 129th on the disk: 256 - 128 = 128, LSN 2048.
  d.layout.clusterLsn = [split](int g) { return 16L * (split && g >= 256 ? g - 128 : g); };
  // The count is stored less one: a full cluster of 16 sectors gives 0x8F.
  d.layout.lastCode = [](int sectors) { return 0x80u + static_cast<unsigned>(sectors) - 1; };
  auto set = [&d, fatLsn](int g, unsigned code) {
    if (!d.split) {
      d.disk.sector(fatLsn)[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(code);
      return;
    }
    // The low bytes fill the first half of the sector and the high bytes the second, so g % 256
    // must stay below 128.
    Bytes& s = d.disk.sector(fatLsn + g / 256);
    s[static_cast<std::size_t>(g % 256)] = static_cast<std::uint8_t>(code & 0xFF);
    s[static_cast<std::size_t>(g % 256 + 128)] = static_cast<std::uint8_t>(code >> 8);
  };
  // The system area is itself a chain up to the cluster of the directory: 0, 1 with the directory
  // at LSN 16, and 0, 1, 2 with it at LSN 32.
  const int lastSystem = static_cast<int>((d.directoryLsn + 15) / 16);
  for (int g = 0; g < lastSystem; ++g) set(g, static_cast<unsigned>(g + 1));
  set(lastSystem, 0x8F);
  if (!d.split) {
    // 80 tracks of 16 sectors make 80 clusters; the entries past them get an end code so that they
    // don't read 0 like the unused ones.
    for (int g = 80; g < 256; ++g) set(g, 0x8F);
  }
  return d;
}

// The size is the caller's and need not fit the data; it is kept in 16 bits, so 0x10000 is stored
// as 0.
Bytes Hu::entry(std::uint8_t type, const std::string& name, const std::string& ext, unsigned size,
                unsigned firstCluster, unsigned load, unsigned exec) {
  Bytes s(32, 0);
  s[0] = type;
  const Bytes n = padded(name, 13);
  std::copy(n.begin(), n.end(), s.begin() + 1);
  const Bytes e = padded(ext, 3);
  std::copy(e.begin(), e.end(), s.begin() + 14);
  s[17] = 0x20;
  putLe16(s, 18, size);
  putLe16(s, 20, load);
  putLe16(s, 22, exec);
  s[24] = 0x86;  // 1986-04 (weekday 2), day 21, 13:45
  s[25] = 0x42;
  s[26] = 0x21;
  s[27] = 0x13;
  s[28] = 0x45;
  putLe16(s, 30, firstCluster);
  return s;
}

// Eight slots fill a 256-byte sector, so index 8 begins the next one. `slots` is not moved, which
// lets a subdirectory be filled without disturbing the root's count.
void Hu::slotAt(long lsn, int index, const Bytes& bytes32) { disk.put(lsn, index * 32, bytes32); }

// sizeField goes into the entry as given, so a test can make the directory disagree with the data
// placed.
void Hu::file(std::uint8_t type, const std::string& name, const std::string& ext,
              const std::vector<int>& clusters, const Bytes& data, unsigned sizeField) {
  slot(
      entry(type, name, ext, sizeField, clusters.empty() ? 0 : static_cast<unsigned>(clusters[0])));
  Layout l = layout;
  l.setFat = [this](int g, unsigned code) { setFat(g, code); };
  placeChain(disk, l, clusters, data);
}

void Hu::setFat(int number, unsigned code) {
  const int g = number;
  // The FAT's place is not kept in the object but told from the directory's: only 2hd has it at
  // LSN 32. This must agree with huDisk.
  const long fatLsn = directoryLsn == 32 ? 28 : 14;
  if (!split) {
    disk.sector(fatLsn)[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(code);
    return;
  }
  // Entry 300 is in the second FAT sector, its low byte at 44 and its high byte at 172.
  Bytes& s = disk.sector(fatLsn + g / 256);
  s[static_cast<std::size_t>(g % 256)] = static_cast<std::uint8_t>(code & 0xFF);
  s[static_cast<std::size_t>(g % 256 + 128)] = static_cast<std::uint8_t>(code >> 8);
}

// ---- F-BASIC

FBasic fbasicDisk() {
  FBasic d;
  d.disk = blankDisk(80, 16, 1);
  d.disk.sector(2)[0] = 'S';
  Bytes& fat = d.disk.sector(32);
  std::fill(fat.begin(), fat.end(), 0xFF);
  fat[0] = 0x00;
  // The directory runs from LSN 35 to the end of track 3, just before cluster 0 at LSN 64.
  for (int s = 35; s < 64; ++s) d.disk.sector(s).assign(256, 0xFF);
  d.layout.sectorsPerCluster = 8;
  d.layout.clusterLsn = [](int c) { return 64L + 8L * c; };
  // One less than the N88-BASIC code for the same count: 2 sectors give 0xC1 here and 0xC2 there.
  d.layout.lastCode = [](int sectors) { return 0xC0u + static_cast<unsigned>(sectors) - 1; };
  return d;
}

void FBasic::slot(const Bytes& bytes32) { disk.put(35, slots++ * 32, bytes32); }

// No size is stored; the length shows only in the chain and the code that ends it. The first
// cluster is a single byte.
Bytes FBasic::entry(const std::string& name, std::uint8_t type, std::uint8_t ascii,
                    std::uint8_t random, unsigned firstCluster) {
  Bytes s = padded(name, 8);
  s.resize(32, 0);
  s[11] = type;
  s[12] = ascii;
  s[13] = random;
  s[14] = static_cast<std::uint8_t>(firstCluster);
  return s;
}

void FBasic::file(const std::string& name, std::uint8_t type, std::uint8_t ascii,
                  std::uint8_t random, const std::vector<int>& clusters, const Bytes& data) {
  slot(entry(name, type, ascii, random, clusters.empty() ? 0 : static_cast<unsigned>(clusters[0])));
  Layout l = layout;
  l.setFat = [this](int c, unsigned code) { setFat(c, code); };
  placeChain(disk, l, clusters, data);
}

void FBasic::setFat(int cluster, unsigned code) {
  // The entries begin at byte 5 of the sector, so cluster 0 is byte 5 and cluster 10 is byte 15.
  disk.sector(32)[5 + static_cast<std::size_t>(cluster)] = static_cast<std::uint8_t>(code);
}

// ---- FAT12

Fat12 fat12Disk(const Fat12Params& p) {
  Fat12 d;
  d.p = p;
  // n becomes the sector size code that blankDisk takes: 512 bytes give 2, as 128 << 2 is 512.
  int n = 0;
  while ((128 << n) < p.bytesPerSector) ++n;
  // Sectors that don't fill a whole track are dropped, so totalSectors should be a multiple of
  // sectorsPerTrack.
  const int tracks = p.totalSectors / p.sectorsPerTrack;
  d.disk = blankDisk(tracks, p.sectorsPerTrack, n, 0, p.oneSided);
  if (p.writeBpb) {
    Bytes& boot = d.disk.sector(0);
    boot[0] = 0xEB, boot[1] = 0x3C, boot[2] = 0x90;
    std::memcpy(boot.data() + 3, "D88CUT  ", 8);
    putLe16(boot, 11, static_cast<unsigned>(p.bytesPerSector));
    boot[13] = static_cast<std::uint8_t>(p.sectorsPerCluster);
    putLe16(boot, 14, static_cast<unsigned>(p.reserved));
    boot[16] = static_cast<std::uint8_t>(p.fats);
    putLe16(boot, 17, static_cast<unsigned>(p.rootEntries));
    putLe16(boot, 19, static_cast<unsigned>(p.totalSectors));
    boot[21] = static_cast<std::uint8_t>(p.media);
    putLe16(boot, 22, static_cast<unsigned>(p.sectorsPerFat));
    putLe16(boot, 24, static_cast<unsigned>(p.sectorsPerTrack));
    putLe16(boot, 26, static_cast<unsigned>(p.heads));
    // The signature ends at byte 511, which smaller sectors don't have.
    if (p.bytesPerSector >= 512) boot[510] = 0x55, boot[511] = 0xAA;
  }
  for (int k = 0; k < p.fats; ++k) {
    Bytes& fat = d.disk.sector(p.reserved + static_cast<long>(k) * p.sectorsPerFat);
    // These three bytes are the entries of clusters 0 and 1: media 0xF9 gives 0xFF9 and 0xFFF.
    fat[0] = static_cast<std::uint8_t>(p.media);
    fat[1] = 0xFF;
    fat[2] = 0xFF;
  }
  d.rootLsn = p.reserved + static_cast<long>(p.fats) * p.sectorsPerFat;
  // The root directory is rounded up to whole sectors. With the defaults it begins at LSN 1 + 2 *
  // 3 = 7 and takes 112 * 32 / 512 = 7 sectors, so the data begins at LSN 14.
  d.dataLsn = d.rootLsn + (p.rootEntries * 32 + p.bytesPerSector - 1) / p.bytesPerSector;
  d.layout.sectorsPerCluster = p.sectorsPerCluster;
  const long data = d.dataLsn;
  const int spc = p.sectorsPerCluster;
  // Cluster numbers begin at 2, so cluster 2 is the first of the data area. The values are
  // captured by copy, so the function outlives this local d.
  d.layout.clusterLsn = [data, spc](int c) { return data + static_cast<long>(c - 2) * spc; };
  // The sectors used don't matter here, as the entry holds the size in bytes.
  d.layout.lastCode = [](int) { return 0xFFFu; };
  return d;
}

void Fat12::setFat(int cluster, unsigned code) {
  for (int k = 0; k < p.fats; ++k) {
    const long fat = p.reserved + static_cast<long>(k) * p.sectorsPerFat;
    // Two entries share three bytes. Cluster 341 has its first byte at 511 and its second at 512,
    // in the next sector, so each byte is looked up by itself.
    const int at = cluster * 3 / 2;
    const long lsn0 = fat + at / p.bytesPerSector;
    const long lsn1 = fat + (at + 1) / p.bytesPerSector;
    std::uint8_t& b0 = disk.sector(lsn0)[static_cast<std::size_t>(at % p.bytesPerSector)];
    std::uint8_t& b1 = disk.sector(lsn1)[static_cast<std::size_t>((at + 1) % p.bytesPerSector)];
    if ((cluster & 1) != 0) {
      // An odd cluster takes the high half of b0 and all of b1, an even one all of b0 and the low
      // half of b1. The other half belongs to the neighbour and is kept: code 0x123 for cluster 3
      // puts 3 in the top of byte 4 and 0x12 in byte 5.
      b0 = static_cast<std::uint8_t>((b0 & 0x0F) | ((code & 0x0F) << 4));
      b1 = static_cast<std::uint8_t>(code >> 4);
    } else {
      b0 = static_cast<std::uint8_t>(code & 0xFF);
      b1 = static_cast<std::uint8_t>((b1 & 0xF0) | ((code >> 8) & 0x0F));
    }
  }
}

Bytes Fat12::entry(const std::string& name8, const std::string& ext3, std::uint8_t attribute,
                   unsigned firstCluster, std::uint32_t size, unsigned time, unsigned date) {
  Bytes s = padded(name8, 8);
  append(s, padded(ext3, 3));
  s.resize(32, 0);
  s[11] = attribute;
  putLe16(s, 22, time);
  putLe16(s, 24, date);
  putLe16(s, 26, firstCluster);
  putLe16(s, 28, size & 0xFFFF);
  putLe16(s, 30, size >> 16);
  return s;
}

void Fat12::rootSlot(const Bytes& bytes32) { disk.put(rootLsn, rootSlots++ * 32, bytes32); }

// The slots run on by LSN and not along the FAT chain: with 1024-byte clusters, index 32 lands in
// the next cluster number, whatever the chain says.
void Fat12::dirSlot(int dirCluster, int index, const Bytes& bytes32) {
  disk.put(layout.clusterLsn(dirCluster), index * 32, bytes32);
}

void Fat12::file(const std::string& name8, const std::string& ext3,
                 const std::vector<int>& clusters, const Bytes& data, std::uint8_t attribute) {
  // The size is that of the data, even when the clusters given can't hold it all.
  rootSlot(entry(name8, ext3, attribute, clusters.empty() ? 0 : static_cast<unsigned>(clusters[0]),
                 static_cast<std::uint32_t>(data.size()), 0x6C00, 0x2A21));
  Layout l = layout;
  l.setFat = [this](int c, unsigned code) { setFat(c, code); };
  placeChain(disk, l, clusters, data);
}

// The values wrap after 255, so byte 256 equals byte 0.
Bytes counting(int length, int start) {
  Bytes b(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start + i);
  }
  return b;
}

Bytes text(int length) {
  Bytes b(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    // Lines of 40 bytes: 38 letters, then CR and LF. The letter follows the position in the whole
    // text, so the second line begins with O (40 % 26 = 14).
    b[static_cast<std::size_t>(i)] = i % 40 == 38   ? 0x0D
                                     : i % 40 == 39 ? 0x0A
                                                    : static_cast<std::uint8_t>('A' + i % 26);
  }
  return b;
}

}  // namespace fsb
