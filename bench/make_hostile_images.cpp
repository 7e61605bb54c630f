// Writes crafted images that make the reader walk as far as the format lets
// it, for the cost bound in bench/run: each is a DISK B (so the whole job
// runs) whose catalogue tracks all start at one long chain of records.
//
//   count1.d88    64 MiB: 4 M records of no data; the first says 65,535
//                 sectors, every other 1, so no count ever ends a walk.
//   sparse64k.d88 100 MiB: records of 65,535 data bytes, counts of 65,535;
//                 every header costs a seek and a read; the job's sectors
//                 at the chain's end.
//   found4k.d88   100 MiB: records 4,097 bytes apart (just past a walk's
//                 window), every sector the job reads placed at the
//                 chain's end, and each track starting one record further
//                 in, so that no two tracks share a walk.
//   tracks164.d88 100 MiB: the same chain with all 164 tracks starting in
//                 it, one record apart, for --list (which looks at every
//                 track).
//
// The data bytes of the chain are zeros left as holes: the files are sparse.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d88_builder.h"

namespace {

constexpr std::int64_t kMiB = 1 << 20;
constexpr int kHeaderSize = 0x2B0;
constexpr int kRecordHeader = 16;
// Every track the job reads: the DISK C probe and the catalogue of DISK B.
constexpr int kJobTracks[] = {3,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                              53, 60, 61, 62, 63, 64, 65, 66, 67};

void putLe16(unsigned char* at, unsigned v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

void putLe32(unsigned char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

struct Writer {
  std::FILE* out = nullptr;
  bool ok = true;
  void at(std::int64_t offset, const void* bytes, std::size_t size) {
    ok = ok && fseeko(out, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fwrite(bytes, 1, size, out) == size;
  }
};

// A chain of `records` records `spacing` bytes apart (header included) from
// `start`, with the given counts, then the job's sectors if `withTargets`.
// Returns where it ends.
std::int64_t writeChain(Writer& w, std::int64_t start, std::int64_t records, int spacing,
                        unsigned firstCount, unsigned otherCount, bool withTargets) {
  unsigned char header[kRecordHeader] = {};
  header[0] = 0xEE;  // a cylinder no lookup asks for
  putLe16(header + 14, static_cast<unsigned>(spacing - kRecordHeader));
  std::int64_t at = start;
  for (std::int64_t i = 0; i < records; ++i, at += spacing) {
    putLe16(header + 4, i == 0 ? firstCount : otherCount);
    w.at(at, header, sizeof header);
  }
  if (!withTargets) return at;
  for (const int track : kJobTracks) {
    for (int r = 1; r <= 16; ++r) {
      unsigned char sector[kRecordHeader + 256] = {};
      sector[0] = static_cast<unsigned char>(track >> 1);
      sector[1] = static_cast<unsigned char>(track & 1);
      sector[2] = static_cast<unsigned char>(r);
      sector[3] = 1;
      putLe16(sector + 4, 2);  // never the position of a sector this deep
      putLe16(sector + 14, 256);
      std::memset(sector + kRecordHeader, track ^ r, 256);
      w.at(at, sector, sizeof sector);
      at += sizeof sector;
    }
  }
  return at;
}

// Writes a DISK B whose track 0 is the demo's and whose job tracks (or, with
// `allTracks`, all 164) start at a chain (the k-th `stagger` records into
// it); the disk's size is `size` (the whole file).
bool writeImage(const std::string& path, std::int64_t size, std::int64_t records, int spacing,
                unsigned firstCount, unsigned otherCount, bool withTargets, int stagger = 0,
                bool allTracks = false) {
  d88::Disk label = d88::demoDiskB();
  label.tracks.erase(label.tracks.upper_bound(0), label.tracks.end());
  d88::Bytes head = label.build();
  const std::int64_t chainStart = static_cast<std::int64_t>(head.size());
  std::int64_t trackStart = chainStart;
  const auto point = [&](int track) {
    putLe32(head.data() + 0x20 + std::ptrdiff_t{4} * track, static_cast<std::uint32_t>(trackStart));
    trackStart += static_cast<std::int64_t>(stagger) * spacing;
  };
  if (allTracks) {
    for (int track = 0; track < 164; ++track) point(track);
  } else {
    for (const int track : kJobTracks) point(track);
  }
  putLe32(head.data() + 0x1C, static_cast<std::uint32_t>(size));

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  Writer w{out};
  w.at(0, head.data(), head.size());
  const std::int64_t end =
      writeChain(w, chainStart, records, spacing, firstCount, otherCount, withTargets);
  const unsigned char last = 0;
  if (end < size) w.at(size - 1, &last, 1);  // the file's full length
  return std::fclose(out) == 0 && w.ok && end <= size && kHeaderSize <= chainStart;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1];
  const std::int64_t room = 100 * kMiB - std::int64_t{256} * 1024;
  const bool ok =
      writeImage(dir + "/count1.d88", 64 * kMiB, (64 * kMiB - 8192) / kRecordHeader, kRecordHeader,
                 65535, 1, false) &&
      writeImage(dir + "/sparse64k.d88", 100 * kMiB, room / (kRecordHeader + 65535),
                 kRecordHeader + 65535, 65535, 65535, true) &&
      writeImage(dir + "/found4k.d88", 100 * kMiB, room / 4097, 4097, 65535, 65535, true, 1) &&
      writeImage(dir + "/tracks164.d88", 100 * kMiB, room / 4097, 4097, 65535, 65535, false, 1,
                 true);
  if (!ok) {
    std::fprintf(stderr, "cannot write the images in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
