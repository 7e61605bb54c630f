// Builds D88 images in memory for tests, the demo image and fuzz seeds: any
// sector IDs, order, counts and data-size fields, absent tracks, several
// disks. Every field can be set to a value a real image would never hold.
#ifndef D88CUT_TESTS_D88_BUILDER_H
#define D88CUT_TESTS_D88_BUILDER_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace d88 {

using Bytes = std::vector<std::uint8_t>;

struct Sector {
  std::uint8_t c = 0, h = 0, r = 0, n = 1;
  Bytes data;
  // Header field overrides; by default the track's sector count and the
  // data's length.
  std::optional<std::uint16_t> countField;
  std::optional<std::uint16_t> dataSizeField;
  // Header bytes 0x06 (density), 0x07 (deleted-data mark), 0x08 (status).
  std::uint8_t density = 0, deletedMark = 0, status = 0;
};

// Every disk header (bytes 0x11 to 0x13) and every sector header (bytes 0x09
// to 0x0B) carries 0x0D, 0x0A and 0x1A, so a stream opened in text mode
// would misread them.
struct Disk {
  std::string name;  // up to 16 bytes are stored
  std::uint8_t media = 0;
  // Track index -> its sector records, laid out in index order.
  std::map<int, std::vector<Sector>> tracks;
  // Overrides of the disk size field and of track-table entries.
  std::optional<std::int64_t> sizeField;
  std::map<int, std::uint32_t> trackOffsetFields;

  Bytes build() const;
};

// The demo data pattern: distinct for every sector and byte, and every
// sector of 6 bytes or more carries 0x0D, 0x0A and 0x1A (bytes 3 to 5), the
// bytes a text-mode stream would change.
std::uint8_t patternByte(int c, int h, int r, int j);
Bytes patternData(int c, int h, int r, int size);

// A two-sided disk of `cylinders` cylinders: track index 2c+h holds sectors
// R 1..sectorsPerTrack of 128 << n bytes with the pattern, in order.
Disk formattedDisk(int cylinders, int sectorsPerTrack = 16, int n = 1);

// Finds sector R `r` of track `track`; null if absent.
Sector* findSector(Disk& disk, int track, int r);

// Puts `label` (17 bytes) at bytes 1..17 of sector C 0, H 0, R 1.
void setLabel(Disk& disk, const char* label);

// The demo DISK B, DISK C and DISK A: formatted disks with the set's labels
// (and, for DISK C, the '3' that tells it from DISK A).
Disk demoDiskB();
Disk demoDiskC();
Disk demoDiskA();

// The disk built with its size field set to `size` and filler bytes up to
// that size (a disk image of a fixed size, as larger media have).
Bytes paddedDisk(Disk disk, std::size_t size);

Bytes concat(const std::vector<Bytes>& parts);
// Paths as std::filesystem takes them: any name on every system.
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes readFile(const std::filesystem::path& path);

}  // namespace d88

#endif  // D88CUT_TESTS_D88_BUILDER_H
