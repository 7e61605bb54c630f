/*
 * Turns a Disk description into the bytes of a D88 image, and makes the ready-made disks that
 * tests start from. formattedDisk fills every sector through patternData; the demo disks then
 * change its name and label before build lays out header, track table and sector records. Changes
 * to a Disk therefore have to come before build, which returns a separate byte vector. The file
 * helpers work on such vectors in binary mode and throw when the stream reports failure.
 */
#include "d88_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace d88 {
namespace {

constexpr int kHeaderSize = 0x2B0;
constexpr int kTrackCount = 164;

void putLe16(Bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putLe32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes Disk::build() const {
  Bytes out(kHeaderSize, 0);
  for (std::size_t i = 0; i < name.size() && i < 16; ++i) {
    out[i] = static_cast<std::uint8_t>(name[i]);
  }
  // Bytes a text-mode stream would change, in fields the reader passes over.
  out[0x11] = 0x0D;
  out[0x12] = 0x0A;
  out[0x13] = 0x1A;
  out[0x1B] = media;
  for (const auto& [index, sectors] : tracks) {
    // A track index outside 0..163 has no place in the table, but its records are still written.
    // The offset is taken before them, so the lowest track in the table of a plain disk gets
    // 0x2B0.
    if (index >= 0 && index < kTrackCount) {
      putLe32(out, 0x20 + 4 * index, static_cast<std::uint32_t>(out.size()));
    }
    for (const Sector& s : sectors) {
      const std::size_t at = out.size();
      out.resize(at + 16, 0);
      out[at] = s.c;
      out[at + 1] = s.h;
      out[at + 2] = s.r;
      out[at + 3] = s.n;
      out[at + 6] = s.density;
      out[at + 7] = s.deletedMark;
      out[at + 8] = s.status;
      out[at + 9] = 0x0D;
      out[at + 10] = 0x0A;
      out[at + 11] = 0x1A;
      putLe16(out, at + 4, s.countField.value_or(static_cast<std::uint16_t>(sectors.size())));
      putLe16(out, at + 14, s.dataSizeField.value_or(static_cast<std::uint16_t>(s.data.size())));
      out.insert(out.end(), s.data.begin(), s.data.end());
    }
  }
  // Overrides come after the computed offsets so that they win. The index is not checked here: 163
  // is the last entry, and 164 would land at 0x2B0, on the first record.
  for (const auto& [index, value] : trackOffsetFields) putLe32(out, 0x20 + 4 * index, value);
  putLe32(out, 0x1C,
          static_cast<std::uint32_t>(sizeField.value_or(static_cast<std::int64_t>(out.size()))));
  return out;
}

// The first three bytes name the sector. From byte 6 on the sum is kept modulo 256: C 1, H 0, R 2,
// byte 6 gives 42 + 31 + 0 + 26 = 99. Without j >> 8 the values would repeat every 256 bytes, as
// 256 * 7 is a multiple of 256.
std::uint8_t patternByte(int c, int h, int r, int j) {
  switch (j) {
    case 0:
      return static_cast<std::uint8_t>(c);
    case 1:
      return static_cast<std::uint8_t>(h);
    case 2:
      return static_cast<std::uint8_t>(r);
    case 3:
      return 0x0D;
    case 4:
      return 0x0A;
    case 5:
      return 0x1A;
    default:
      return static_cast<std::uint8_t>(j * 7 + c * 31 + h * 17 + r * 13 + (j >> 8));
  }
}

Bytes patternData(int c, int h, int r, int size) {
  Bytes data(static_cast<std::size_t>(size));
  for (int j = 0; j < size; ++j) data[static_cast<std::size_t>(j)] = patternByte(c, h, r, j);
  return data;
}

Disk formattedDisk(int cylinders, int sectorsPerTrack, int n) {
  Disk disk;
  disk.name = "DEMO ONLY";
  for (int c = 0; c < cylinders; ++c) {
    for (int h = 0; h < 2; ++h) {
      std::vector<Sector>& track = disk.tracks[2 * c + h];
      for (int r = 1; r <= sectorsPerTrack; ++r) {
        Sector s;
        s.c = static_cast<std::uint8_t>(c);
        s.h = static_cast<std::uint8_t>(h);
        s.r = static_cast<std::uint8_t>(r);
        s.n = static_cast<std::uint8_t>(n);
        s.data = patternData(c, h, r, 128 << n);
        track.push_back(s);
      }
    }
  }
  return disk;
}

// Only R is compared, and the first match wins where a track repeats it. The pointer goes into the
// disk's own vector, so adding sectors to that track can invalidate it.
Sector* findSector(Disk& disk, int track, int r) {
  auto it = disk.tracks.find(track);
  if (it == disk.tracks.end()) return nullptr;
  for (Sector& s : it->second) {
    if (s.r == r) return &s;
  }
  return nullptr;
}

// Reads exactly 17 characters whatever the string's length, so a shorter label must be padded with
// blanks. The last goes to byte 17, hence the need for 18 bytes of data.
void setLabel(Disk& disk, const char* label) {
  Sector* first = findSector(disk, 0, 1);
  if (first == nullptr || first->data.size() < 18) throw std::logic_error("no first sector");
  for (std::size_t i = 0; i < 17; ++i) {
    first->data[1 + i] = static_cast<std::uint8_t>(label[i]);
  }
}

Disk demoDiskB() {
  Disk disk = formattedDisk(40);
  disk.name = "DEMO DISK B";
  setLabel(disk, "VUDU VIVA    Sys ");
  return disk;
}

Disk demoDiskA() {
  Disk disk = formattedDisk(40);
  disk.name = "DEMO DISK A";
  setLabel(disk, "M K  X1      Sys ");
  return disk;
}

Disk demoDiskC() {
  Disk disk = demoDiskA();
  disk.name = "DEMO DISK C";
  // Track 3 is C 1, H 1, so this byte held the pattern's 1. The label stays that of disk A, and
  // this is the one sector byte that differs.
  findSector(disk, 3, 3)->data[0] = '3';
  return disk;
}

// The size field is set before build so that it states the padded size. A size below the built
// length cuts the image short instead of padding it.
Bytes paddedDisk(Disk disk, std::size_t size) {
  disk.sizeField = static_cast<std::int64_t>(size);
  Bytes bytes = disk.build();
  bytes.resize(size, 0xE5);
  return bytes;
}

Bytes concat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),  // NOLINT: bytes as chars for ostream
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace d88
