// Writes a full 2D disk of each file system into DIR, for bench/run's
// fslist and fsextract: n88-full.d88, hubasic-full.d88, fbasic-full.d88
// and fat12-full.d88 (BPB, 320 KiB: 2 sides x 40 cylinders x 8 sectors of
// 512 bytes). Every data cluster belongs to a file: files of 1 to 7
// clusters (Hu-BASIC: up to 15, its size field holds 16 bits) cut out of
// the clusters in disk order, the last sector of each file only partly
// used where its format's length rule lets it (never fewer than 8 bytes of
// it). Every 256 bytes of file data begin with a stamp of their own (a
// running number), so that make_fs_plan can tell which sector of the image
// each byte came from.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fs_builder.h"

namespace {

using d88::Bytes;

// The bytes of one file: a pattern of its own, each 256-byte block
// stamped with the running number `*block`.
Bytes fileData(int file, long length, long* block) {
  Bytes data(static_cast<std::size_t>(length));
  for (long i = 0; i < length; ++i) {
    data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + file * 13L + 1);
  }
  for (long at = 0; at < length; at += 256, ++*block) {
    const char stamp[] = {'D',
                          '8',
                          'B',
                          static_cast<char>(*block & 0xFF),
                          static_cast<char>(*block >> 8),
                          'S',
                          'T',
                          static_cast<char>(file)};
    for (long k = 0; k < 8 && at + k < length; ++k) {
      data[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(stamp[k]);
    }
  }
  return data;
}

// The clusters from..to (inclusive) cut into runs of 1, 2 ... maxRun
// clusters, in turn.
std::vector<std::vector<int>> runs(const std::vector<int>& clusters, int maxRun) {
  std::vector<std::vector<int>> out;
  std::size_t at = 0;
  for (int size = 1; at < clusters.size(); size = size % maxRun + 1) {
    std::vector<int> run;
    for (int k = 0; k < size && at < clusters.size(); ++k) run.push_back(clusters[at++]);
    out.push_back(run);
  }
  return out;
}

std::string numbered(const char* prefix, int k) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%03d", prefix, k);
  return name;
}

Bytes n88Full() {
  fsb::N88 d = fsb::n88Disk("2d");
  std::vector<int> clusters;
  for (int c = 0; c < 160; ++c) {
    if (c != 74 && c != 75) clusters.push_back(c);  // the system track's
  }
  long block = 0;
  int k = 0;
  for (const std::vector<int>& run : runs(clusters, 7)) {
    // Binary files end at a whole sector: the last cluster's code tells
    // how many of its 8 it uses.
    const long length = (static_cast<long>(run.size()) - 1) * 2048 + 256L * (1 + k % 8);
    d.file(numbered("F", k), "BIN", 0x80, run, fileData(k, length, &block));
    ++k;
  }
  return d.disk.build();
}

Bytes huFull() {
  fsb::Hu d = fsb::huDisk("2d");
  std::vector<int> clusters;
  for (int g = 2; g < 80; ++g) clusters.push_back(g);  // 0 and 1: the system's
  long block = 0;
  int k = 0;
  for (const std::vector<int>& run : runs(clusters, 15)) {
    const long length = (static_cast<long>(run.size()) - 1) * 4096 + 256L * (1 + k % 16) - k % 7;
    d.file(0x01, numbered("FILE", k), "Bin", run, fileData(k, length, &block),
           static_cast<unsigned>(length));
    ++k;
  }
  return d.disk.build();
}

Bytes fbasicFull() {
  fsb::FBasic d = fsb::fbasicDisk();
  std::vector<int> clusters(152);
  for (int c = 0; c < 152; ++c) clusters[static_cast<std::size_t>(c)] = c;
  long block = 0;
  int k = 0;
  for (const std::vector<int>& run : runs(clusters, 7)) {
    const long length = (static_cast<long>(run.size()) - 1) * 2048 + 256L * (1 + k % 8);
    d.file(numbered("DATA", k), 1, 0x00, 0xFF, run, fileData(k, length, &block));
    ++k;
  }
  return d.disk.build();
}

Bytes fat12Full() {
  fsb::Fat12Params p;
  p.sectorsPerCluster = 2;
  p.rootEntries = 112;
  p.totalSectors = 640;
  p.media = 0xFF;
  p.sectorsPerFat = 1;
  p.sectorsPerTrack = 8;
  fsb::Fat12 d = fsb::fat12Disk(p);
  const int last = static_cast<int>((p.totalSectors - d.dataLsn) / p.sectorsPerCluster) + 1;
  std::vector<int> clusters;
  for (int c = 2; c <= last; ++c) clusters.push_back(c);
  long block = 0;
  int k = 0;
  for (const std::vector<int>& run : runs(clusters, 7)) {
    // The last sector holds 8 to 511 bytes, in the first or second sector
    // of the last cluster.
    const long length =
        (static_cast<long>(run.size()) - 1) * 1024 + 8 + (k * 97) % 504 + 512L * (k & 1);
    const Bytes data = fileData(k, length, &block);
    // As Fat12::file lays it down, with a date and time to set.
    d.rootSlot(fsb::Fat12::entry(numbered("F", k), "BIN", 0x20, static_cast<unsigned>(run[0]),
                                 static_cast<std::uint32_t>(length), 0x6C00 + 32U * (k % 28),
                                 0x2A21));
    fsb::Layout l = d.layout;
    l.setFat = [&d](int c, unsigned code) { d.setFat(c, code); };
    fsb::placeChain(d.disk, l, run, data);
    ++k;
  }
  return d.disk.build();
}

bool write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(static_cast<const void*>(bytes.data())),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool written = write(dir + "/n88-full.d88", n88Full());
  written = write(dir + "/hubasic-full.d88", huFull()) && written;
  written = write(dir + "/fbasic-full.d88", fbasicFull()) && written;
  written = write(dir + "/fat12-full.d88", fat12Full()) && written;
  return written ? 0 : 1;
}
