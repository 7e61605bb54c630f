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
//   tracks164.d88 100 MiB: the same chain with every track but the label's
//                 starting in it, one record apart, for --list (which looks
//                 at every track).
//   cycle.d88     9.4 MiB: a DISK B whose tracks start one record apart
//                 on a found4k chain, then a header whose size is minus the
//                 first disk's, which once sent the scan back to offset 0
//                 until 64 disks were read.
//   ratchet.d88   100 MiB: 31 disks whose negative sizes step back to just
//                 past the one before, each over the whole chain, then a
//                 DISK B on the same chain.
//   disks64.d88   100 MiB: 64 disks back to back, each with its own
//                 found4k chain and all 164 tracks one record apart in it,
//                 the last a DISK B.
//   seek64.d88    100 MiB: the same with records 20,481 bytes apart, so
//                 that every record costs a seek and a read or two of the
//                 stream's buffer.
//   budget.d88    100 MiB: one disk whose 164 tracks start one record
//                 apart in a chain of records 4,113 bytes apart (each just
//                 past the walk's window, reached by reading, never a
//                 seek): the most records for the bytes they cost, aimed
//                 at the read bound itself.
//   tiny64.d88    100 MiB: 64 disks whose 164 tracks each start one record
//                 apart in a chain of 16-byte records: the most record
//                 headers a listing can look at within the bound.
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

// Writes at `base` a disk of `size` bytes (the size field) labelled as a
// DISK B or as another program's disk, whose job tracks (or, with
// `allTracks`, all 164) start in a chain (the k-th `stagger` records into
// it). Returns false if the chain does not fit.
bool writeDisk(Writer& w, std::int64_t base, std::int64_t size, std::int64_t records, int spacing,
               unsigned firstCount, unsigned otherCount, bool withTargets, int stagger,
               bool allTracks, bool diskB = true) {
  d88::Disk label = diskB ? d88::demoDiskB() : d88::formattedDisk(1);
  label.tracks.erase(label.tracks.upper_bound(0), label.tracks.end());
  d88::Bytes head = label.build();
  const std::int64_t chainStart = static_cast<std::int64_t>(head.size());
  std::int64_t trackStart = chainStart;
  const auto point = [&](int track) {
    putLe32(head.data() + 0x20 + std::ptrdiff_t{4} * track, static_cast<std::uint32_t>(trackStart));
    trackStart += static_cast<std::int64_t>(stagger) * spacing;
  };
  if (allTracks) {
    // Track 0 keeps its label record on a DISK B, so that the job and the
    // listing go on to the catalogue.
    for (int track = diskB ? 1 : 0; track < 164; ++track) point(track);
  } else {
    for (const int track : kJobTracks) point(track);
  }
  putLe32(head.data() + 0x1C, static_cast<std::uint32_t>(size));
  w.at(base, head.data(), head.size());
  const std::int64_t end =
      writeChain(w, base + chainStart, records, spacing, firstCount, otherCount, withTargets);
  return end <= base + size && kHeaderSize <= chainStart;
}

// Opens `path`, lets `write` fill it, and gives the file its full `size`
// (the chain's data bytes stay holes).
template <typename Write>
bool writeFile(const std::string& path, std::int64_t size, Write&& write) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  Writer w{out};
  const bool fits = write(w);
  const unsigned char last = 0;
  w.at(size - 1, &last, 1);
  return std::fclose(out) == 0 && w.ok && fits;
}

// A DISK B that is the whole file.
bool writeImage(const std::string& path, std::int64_t size, std::int64_t records, int spacing,
                unsigned firstCount, unsigned otherCount, bool withTargets, int stagger = 0,
                bool allTracks = false) {
  return writeFile(path, size, [&](Writer& w) {
    return writeDisk(w, 0, size, records, spacing, firstCount, otherCount, withTargets, stagger,
                     allTracks);
  });
}

// 64 disks back to back in `size` bytes, each its own chain with all its
// tracks one record apart; the last a DISK B.
bool writeDisks64(const std::string& path, std::int64_t size, int spacing) {
  const std::int64_t each = size / 64;
  return writeFile(path, size, [&](Writer& w) {
    bool fits = true;
    for (int i = 0; i < 64; ++i) {
      const std::int64_t records = (each - 128 * std::int64_t{1024}) / spacing;
      fits = fits && writeDisk(w, i * each, each, records, spacing, 65535, 65535, i == 63, 1, true,
                               i == 63);
    }
    return fits;
  });
}

void putHeaderSize(Writer& w, std::int64_t at, std::int64_t size) {
  unsigned char bytes[4];
  putLe32(bytes, static_cast<std::uint32_t>(size));
  w.at(at + 0x1C, bytes, sizeof bytes);
}

// A DISK B on a found4k chain, then a header that sends the scan back to 0.
bool writeCycle(const std::string& path) {
  const std::int64_t first = 9 * kMiB + std::int64_t{4} * 102400;
  return writeFile(path, first + kHeaderSize, [&](Writer& w) {
    const bool fits = writeDisk(w, 0, first, (first - 256 * std::int64_t{1024}) / 4097, 4097, 65535,
                                65535, true, 1, true);
    const unsigned char header[kHeaderSize] = {};
    w.at(first, header, sizeof header);
    putHeaderSize(w, first, -first);
    return fits;
  });
}

// 31 disk headers 688 apart at the start, each sized to reach a header
// near the end whose negative size steps back to the next one at the
// start; each of them has its track 0 and its job tracks at the start of
// one chain, which holds the job's sectors but no label, so that
// recognising each one walks the whole chain. The 32nd is a DISK B whose
// track 0 is a label record of its own and whose job tracks are the chain.
bool writeRatchet(const std::string& path, std::int64_t size) {
  constexpr int kSteps = 31;
  const std::int64_t labelAt = (kSteps + 1) * std::int64_t{kHeaderSize};
  const std::int64_t chainAt = labelAt + kHeaderSize;
  const std::int64_t farAt = size - (kSteps + 1) * std::int64_t{kHeaderSize};
  return writeFile(path, size, [&](Writer& w) {
    unsigned char head[kHeaderSize] = {};
    for (int k = 0; k <= kSteps; ++k) {
      const std::int64_t near = k * std::int64_t{kHeaderSize};
      const std::int64_t far = farAt + k * std::int64_t{kHeaderSize};
      std::memset(head, 0, sizeof head);
      putLe32(head + 0x20,
              static_cast<std::uint32_t>(k < kSteps ? chainAt - near : labelAt - near));
      for (const int track : kJobTracks) {
        putLe32(head + 0x20 + std::ptrdiff_t{4} * track,
                static_cast<std::uint32_t>(chainAt - near));
      }
      putLe32(head + 0x1C, static_cast<std::uint32_t>(far - near));
      w.at(near, head, sizeof head);
      std::memset(head, 0, sizeof head);
      putLe32(head + 0x1C, static_cast<std::uint32_t>(near + kHeaderSize - far));
      if (k < kSteps) w.at(far, head, sizeof head);
    }
    d88::Disk label = d88::demoDiskB();
    const d88::Sector& first = *d88::findSector(label, 0, 1);
    unsigned char record[kRecordHeader + 256] = {};
    record[2] = 1;
    record[3] = 1;
    putLe16(record + 4, 1);
    putLe16(record + 14, 256);
    std::memcpy(record + kRecordHeader, first.data.data(), 256);
    w.at(labelAt, record, sizeof record);
    const std::int64_t chainEnd = writeChain(
        w, chainAt, (farAt - chainAt - 512 * std::int64_t{1024}) / 4097, 4097, 65535, 65535, true);
    return chainEnd <= farAt;
  });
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
                 true) &&
      writeCycle(dir + "/cycle.d88") && writeRatchet(dir + "/ratchet.d88", 100 * kMiB) &&
      writeDisks64(dir + "/disks64.d88", 100 * kMiB, 4097) &&
      writeDisks64(dir + "/seek64.d88", 100 * kMiB, 20481) &&
      writeImage(dir + "/budget.d88", 100 * kMiB, room / 4113, 4113, 65535, 65535, true, 1, true) &&
      writeDisks64(dir + "/tiny64.d88", 100 * kMiB, kRecordHeader);
  if (!ok) {
    std::fprintf(stderr, "cannot write the images in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
