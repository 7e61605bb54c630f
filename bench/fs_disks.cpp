#include "fs_disks.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fsdisks {

namespace {

// Decides the files of one disk: number 0 the full disk, every other number
// a varied disk drawn from it (xorshift64*, the same on every platform).
class Picker {
 public:
  explicit Picker(int number)
      : number_(number), state_(0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(number + 1)) {}
  bool varied() const { return number_ != 0; }
  int number() const { return number_; }

  // A number in 0 .. n-1.
  int below(int n) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<int>((state_ * 0x2545F4914F6CDD1DULL >> 33) % static_cast<std::uint64_t>(n));
  }

  // One of `choices`.
  template <std::size_t N>
  const char* pick(const char* const (&choices)[N]) {
    return choices[below(static_cast<int>(N))];
  }

  // The runs of clusters the files take, in disk order: the full disk's
  // runs of 1, 2 ... maxRun in turn over every cluster; a varied disk's of
  // 1 to maxRun at random until 60 to 95% of the clusters are taken, a
  // cluster or two left free before one run in eight.
  std::vector<std::vector<int>> runs(const std::vector<int>& clusters, int maxRun) {
    std::vector<std::vector<int>> out;
    const std::size_t target =
        varied() ? clusters.size() * static_cast<std::size_t>(60 + below(36)) / 100
                 : clusters.size();
    std::size_t at = 0;
    std::size_t taken = 0;
    for (int size = 1; at < clusters.size() && taken < target; size = size % maxRun + 1) {
      if (varied()) {
        if (below(8) == 0) at += static_cast<std::size_t>(1 + below(2));
        size = 1 + below(maxRun);
      }
      std::vector<int> run;
      for (int k = 0; k < size && at < clusters.size(); ++k) run.push_back(clusters[at++]);
      taken += run.size();
      if (!run.empty()) out.push_back(run);
    }
    return out;
  }

  // A word of a game's files.
  const char* word() {
    static const char* const kWords[] = {"GAME",  "DATA",  "MAP",    "STAGE", "CHR",     "BGM",
                                         "SE",    "OPEN",  "ENDING", "MAIN",  "SAVE",    "PIC",
                                         "TITLE", "SCENE", "MSG",    "BOOT",  "MONSTER", "ITEM"};
    return pick(kWords);
  }

  // A name of at most `width` characters for file `k`: the full disk's
  // `prefix` and three digits, or a word and a number.
  std::string name(int k, const char* prefix, std::size_t width) {
    char text[16];
    if (!varied()) {
      std::snprintf(text, sizeof text, "%s%03d", prefix, k);
      return text;
    }
    const std::string digits = std::to_string(k);
    return std::string(word()).substr(0, width - digits.size()) + digits;
  }

  // A varied disk's name in its D88 header.
  std::string diskName() { return std::string(word()) + " DISK " + std::to_string(number_); }

 private:
  int number_;
  std::uint64_t state_;
};

// The bytes of file `file` of disk `number`: a pattern of its own, each
// 256-byte block stamped with the running number `*block`.
Bytes fileData(int number, int file, long length, long* block) {
  Bytes data(static_cast<std::size_t>(length));
  for (long i = 0; i < length; ++i) {
    data[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(i * 7 + file * 13L + 1 + number * 29L);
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

// The bytes of the run's clusters before its last.
long runBytes(const std::vector<int>& run, long clusterBytes) {
  return (static_cast<long>(run.size()) - 1) * clusterBytes;
}

Bytes n88(Picker& p) {
  fsb::N88 d = fsb::n88Disk("2d");
  if (p.varied()) d.disk.disk.name = p.diskName();
  std::vector<int> clusters;
  for (int c = 0; c < 160; ++c) {
    if (c != 74 && c != 75) clusters.push_back(c);  // the system track's
  }
  static const char* const kExtensions[] = {"BIN", "DAT", "CG", "MAP", "SND"};
  long block = 0;
  int k = 0;
  for (const std::vector<int>& run : p.runs(clusters, 7)) {
    // Binary files end at a whole sector: the last cluster's code tells
    // how many of its 8 it uses.
    const int lastSectors = p.varied() ? 1 + p.below(8) : 1 + k % 8;
    const long length = runBytes(run, 2048) + 256L * lastSectors;
    const std::string name = p.name(k, "F", 6);
    const char* extension = p.varied() ? p.pick(kExtensions) : "BIN";
    d.file(name, extension, 0x80, run, fileData(p.number(), k, length, &block));
    ++k;
  }
  return d.disk.build();
}

Bytes hu(Picker& p) {
  fsb::Hu d = fsb::huDisk("2d");
  if (p.varied()) d.disk.disk.name = p.diskName();
  std::vector<int> clusters;
  for (int g = 2; g < 80; ++g) clusters.push_back(g);  // 0 and 1: the system's
  static const char* const kExtensions[] = {"Bin", "Dat", "Obj", "Cg"};
  long block = 0;
  int k = 0;
  // A varied disk's files of up to 6 clusters, for more than a handful.
  for (const std::vector<int>& run : p.runs(clusters, p.varied() ? 6 : 15)) {
    const long last =
        p.varied() ? 256L * p.below(16) + 8 + p.below(248) : 256L * (1 + k % 16) - k % 7;
    const long length = runBytes(run, 4096) + last;
    const std::string name = p.name(k, "FILE", 13);
    const char* extension = p.varied() ? p.pick(kExtensions) : "Bin";
    d.file(0x01, name, extension, run, fileData(p.number(), k, length, &block),
           static_cast<unsigned>(length));
    ++k;
  }
  return d.disk.build();
}

Bytes fbasic(Picker& p) {
  fsb::FBasic d = fsb::fbasicDisk();
  if (p.varied()) d.disk.disk.name = p.diskName();
  std::vector<int> clusters(152);
  for (int c = 0; c < 152; ++c) clusters[static_cast<std::size_t>(c)] = c;
  long block = 0;
  int k = 0;
  for (const std::vector<int>& run : p.runs(clusters, 7)) {
    const int lastSectors = p.varied() ? 1 + p.below(8) : 1 + k % 8;
    const long length = runBytes(run, 2048) + 256L * lastSectors;
    const std::string name = p.name(k, "DATA", 8);
    d.file(name, 1, 0x00, 0xFF, run, fileData(p.number(), k, length, &block));
    ++k;
  }
  return d.disk.build();
}

Bytes fat12(Picker& p) {
  fsb::Fat12Params params;
  params.sectorsPerCluster = 2;
  params.rootEntries = 112;
  params.totalSectors = 640;
  params.media = 0xFF;
  params.sectorsPerFat = 1;
  params.sectorsPerTrack = 8;
  fsb::Fat12 d = fsb::fat12Disk(params);
  if (p.varied()) d.disk.disk.name = p.diskName();
  const int last =
      static_cast<int>((params.totalSectors - d.dataLsn) / params.sectorsPerCluster) + 1;
  std::vector<int> clusters;
  for (int c = 2; c <= last; ++c) clusters.push_back(c);
  static const char* const kExtensions[] = {"BIN", "DAT", "COM", "TXT", "PIC"};
  long block = 0;
  int k = 0;
  for (const std::vector<int>& run : p.runs(clusters, 7)) {
    // The last sector holds 8 to 511 bytes, in the first or second sector
    // of the last cluster.
    const long tail =
        p.varied() ? 512L * p.below(2) + 8 + p.below(504) : 8 + (k * 97) % 504 + 512L * (k & 1);
    const long length = runBytes(run, 1024) + tail;
    const Bytes data = fileData(p.number(), k, length, &block);
    // The full disk's times all of one afternoon on 1 January 2001; a
    // varied disk's of any day of 1985 to 1999.
    unsigned time = 0x6C00 + 32U * static_cast<unsigned>(k % 28);
    unsigned date = 0x2A21;
    if (p.varied()) {
      date = static_cast<unsigned>((5 + p.below(15)) << 9 | (1 + p.below(12)) << 5 |
                                   (1 + p.below(28)));
      time = static_cast<unsigned>(p.below(24) << 11 | p.below(60) << 5 | p.below(30));
    }
    const std::string name = p.name(k, "F", 8);
    const char* extension = p.varied() ? p.pick(kExtensions) : "BIN";
    // As Fat12::file lays it down, with a date and time to set.
    d.rootSlot(fsb::Fat12::entry(name, extension, 0x20, static_cast<unsigned>(run[0]),
                                 static_cast<std::uint32_t>(length), time, date));
    fsb::Layout l = d.layout;
    l.setFat = [&d](int c, unsigned code) { d.setFat(c, code); };
    fsb::placeChain(d.disk, l, run, data);
    ++k;
  }
  return d.disk.build();
}

Bytes build(System system, int number) {
  Picker p(number);
  switch (system) {
    case System::kN88:
      return n88(p);
    case System::kHu:
      return hu(p);
    case System::kFBasic:
      return fbasic(p);
    case System::kFat12:
      break;
  }
  return fat12(p);
}

}  // namespace

const char* systemName(System system) {
  switch (system) {
    case System::kN88:
      return "n88";
    case System::kHu:
      return "hubasic";
    case System::kFBasic:
      return "fbasic";
    case System::kFat12:
      break;
  }
  return "fat12";
}

Bytes fullDisk(System system) { return build(system, 0); }

Bytes variedDisk(System system, int number) { return build(system, number); }

}  // namespace fsdisks
