// Builds disks holding a file system, for the file-system tests and the
// fuzz seeds: the geometry, the system area of each format and files placed
// on chains of any clusters, so that every fault can be laid down on purpose.
#ifndef D88CUT_TESTS_FS_BUILDER_H
#define D88CUT_TESTS_FS_BUILDER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "d88_builder.h"

namespace fsb {

using d88::Bytes;

// A disk whose sectors are addressed by LSN (track index = LSN div spt,
// or twice that for a one-sided image).
struct LsnDisk {
  d88::Disk disk;
  int sectorsPerTrack = 16;
  int sectorSize = 256;
  bool oneSided = false;
  // The data of LSN `lsn` (the sector must exist).
  Bytes& sector(long lsn);
  // Writes bytes across consecutive sectors from `lsn`.
  void write(long lsn, const Bytes& bytes);
  void put(long lsn, int offset, const Bytes& bytes);
  Bytes build() const { return disk.build(); }
};

// `tracks` track indexes of spt sectors of 128 << n bytes, filled with
// `fill`; with oneSided only the even indexes are stored.
LsnDisk blankDisk(int tracks, int spt, int n, std::uint8_t fill = 0, bool oneSided = false);

// A file system's cluster arithmetic and FAT writer.
struct Layout {
  int sectorsPerCluster = 1;
  std::function<long(int)> clusterLsn;
  std::function<void(int cluster, unsigned code)> setFat;
  // The code that ends a chain whose last cluster uses `sectors` sectors.
  std::function<unsigned(int sectors)> lastCode;
};

// Writes `data` into the clusters (in order) and links them in the FAT;
// the last cluster's code tells the sectors used.
void placeChain(LsnDisk& disk, const Layout& layout, const std::vector<int>& clusters,
                const Bytes& data);

// N88-BASIC: "2d", "2dd" or "2hd", FAT copies all alike, empty directory.
struct N88 {
  LsnDisk disk;
  Layout layout;
  int systemTrack = 0;
  int fatR = 0;
  int slots = 0;
  // Adds a slot (16 bytes) in directory order.
  void slot(const Bytes& bytes16);
  // Adds a live file: name (6) + ext (3) padded with blanks.
  void file(const std::string& name, const std::string& ext, std::uint8_t attribute,
            const std::vector<int>& clusters, const Bytes& data);
  void setFat(int cluster, unsigned code);  // all three copies
};
N88 n88Disk(const std::string& variant);

// Hu-BASIC: "2d", "2dd" or "2hd".
struct Hu {
  LsnDisk disk;
  Layout layout;
  long directoryLsn = 0;
  bool split = false;
  int slots = 0;
  // A 32-byte slot at directory position `slots` of the directory at
  // `lsn` (the root by default).
  void slotAt(long lsn, int index, const Bytes& bytes32);
  void slot(const Bytes& bytes32) { slotAt(directoryLsn, slots++, bytes32); }
  static Bytes entry(std::uint8_t type, const std::string& name, const std::string& ext,
                     unsigned size, unsigned firstCluster, unsigned load = 0, unsigned exec = 0);
  void file(std::uint8_t type, const std::string& name, const std::string& ext,
            const std::vector<int>& clusters, const Bytes& data, unsigned sizeField);
  void setFat(int number, unsigned code);
};
Hu huDisk(const std::string& variant);

// F-BASIC 2D.
struct FBasic {
  LsnDisk disk;
  Layout layout;
  int slots = 0;
  void slot(const Bytes& bytes32);
  static Bytes entry(const std::string& name, std::uint8_t type, std::uint8_t ascii,
                     std::uint8_t random, unsigned firstCluster);
  void file(const std::string& name, std::uint8_t type, std::uint8_t ascii, std::uint8_t random,
            const std::vector<int>& clusters, const Bytes& data);
  void setFat(int cluster, unsigned code);
};
FBasic fbasicDisk();

// FAT12 with a BPB, or one of the standard layouts written without one.
struct Fat12Params {
  int bytesPerSector = 512;
  int sectorsPerCluster = 2;
  int reserved = 1;
  int fats = 2;
  int rootEntries = 112;
  int totalSectors = 1440;
  int media = 0xF9;
  int sectorsPerFat = 3;
  int sectorsPerTrack = 9;
  int heads = 2;
  bool writeBpb = true;
  bool oneSided = false;  // stores only the even track indexes
};
struct Fat12 {
  LsnDisk disk;
  Fat12Params p;
  Layout layout;
  long rootLsn = 0;
  long dataLsn = 0;
  int rootSlots = 0;
  static Bytes entry(const std::string& name8, const std::string& ext3, std::uint8_t attribute,
                     unsigned firstCluster, std::uint32_t size, unsigned time = 0,
                     unsigned date = 0);
  void rootSlot(const Bytes& bytes32);
  // A slot in the directory whose first cluster is `dirCluster`, at `index`.
  void dirSlot(int dirCluster, int index, const Bytes& bytes32);
  void file(const std::string& name8, const std::string& ext3, const std::vector<int>& clusters,
            const Bytes& data, std::uint8_t attribute = 0x20);
  void setFat(int cluster, unsigned code);  // every copy
};
Fat12 fat12Disk(const Fat12Params& params = {});

// Bytes 0, 1, 2 ... of `length`, and a text of `length` bytes without 0x1A or 0x00.
Bytes counting(int length, int start = 0);
Bytes text(int length);

}  // namespace fsb

#endif  // D88CUT_TESTS_FS_BUILDER_H
