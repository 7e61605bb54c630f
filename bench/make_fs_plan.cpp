// Writes the plan of bench/floor_fs for one image of make_fs_full, as a C
// header: the folder --extract writes into (the image's stem), and for each
// file the file system lists, its host name, its date and time where the
// entry keeps one, and the byte ranges of the image that hold its bytes, in
// order. The files, their lengths and their bytes come from the library's
// FileSystem (readFile, names decoded as the tool decodes them); each piece
// readFile gives is then found in the image: by the stamp make_fs_full puts
// at the start of every 256 bytes of file data, or right after the piece
// before. A piece found nowhere, or found only at an offset whose bytes
// differ, fails the plan: the floor writes exactly the tool's bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <d88image/d88_image.h>
#include <d88image/file_system.h>

#include "shift_jis.h"

namespace {

using d88image::D88Image;
using d88image::FileEntry;
using d88image::FileSystem;
using d88image::readLe16;
using d88image::readLe32;

constexpr int kKeySize = 8;

std::uint64_t keyAt(const unsigned char* bytes) {
  std::uint64_t key = 0;
  for (int k = 0; k < kKeySize; ++k) key = key << 8 | bytes[k];
  return key;
}

// Every sector record's data of the first disk, by the key of its first
// bytes; a key met twice maps to -1 (fill, directories: no file's data).
std::map<std::uint64_t, long> sectorsByKey(const std::vector<unsigned char>& image) {
  std::map<std::uint64_t, long> found;
  const long size = static_cast<long>(image.size());
  for (int track = 0; track < D88Image::kTrackCount; ++track) {
    const long entry = D88Image::kTrackTableOffset + 4L * track;
    if (entry + 4 > size) break;
    const long start = static_cast<long>(readLe32(image.data() + entry));
    if (start <= 0 || start >= size) continue;
    long at = start;
    long left = 1;
    while (left-- > 0 && at + D88Image::kSectorHeaderSize <= size) {
      const unsigned char* header = image.data() + at;
      if (at == start) left = readLe16(header + D88Image::kSectorCountOffset) - 1L;
      const long data = at + D88Image::kSectorHeaderSize;
      const long length = readLe16(header + D88Image::kDataSizeOffset);
      if (length >= kKeySize && data + length <= size) {
        const auto placed = found.emplace(keyAt(image.data() + data), data);
        if (!placed.second) placed.first->second = -1;
      }
      at = data + length;
    }
  }
  return found;
}

// The pieces readFile sends, as they come.
struct Pieces {
  std::vector<std::vector<unsigned char>> pieces;
  static bool add(void* context, const unsigned char* bytes, std::size_t length) {
    static_cast<Pieces*>(context)->pieces.emplace_back(bytes, bytes + length);
    return true;
  }
};

struct Range {
  long offset;
  long length;
};

// The entry's date and time as --extract sets it (a two-digit year as the
// machines' clocks meant it), or false where it keeps none it can set.
bool entryTime(const FileEntry& e, int* fields) {
  if (!e.hasDate) return false;
  const int year = e.year >= 100 ? e.year : e.year >= 80 ? 1900 + e.year : 2000 + e.year;
  if (e.month < 1 || e.month > 12 || e.day < 1 || e.day > 31 || e.hour < 0 || e.hour > 23 ||
      e.minute < 0 || e.minute > 59 || e.second < 0 || e.second > 59) {
    return false;
  }
  const int all[] = {year, e.month, e.day, e.hour, e.minute, e.second};
  std::memcpy(fields, all, sizeof all);
  return true;
}

// The image's base name less its last extension.
std::string stemOf(const std::string& path) {
  std::string base = path.substr(path.rfind('/') + 1);
  const std::size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

bool fail(const char* what, const char* name) {
  std::fprintf(stderr, "make_fs_plan: %s: %s\n", name, what);
  return false;
}

struct PlannedFile {
  std::string host;
  bool hasTime = false;
  int time[6] = {};
  long length = 0;
  std::vector<Range> ranges;
};

// Locates every byte of file `index` in the image.
bool plan(FileSystem& files, int index, const std::vector<unsigned char>& image,
          const std::map<std::uint64_t, long>& sectors, PlannedFile* out) {
  char host[1024];
  if (!files.hostPath(index, host, sizeof host)) return fail("no host path", "?");
  out->host = host;
  // Root files of printable ASCII only: the name goes into a C string as it is.
  for (const char c : out->host) {
    if (c == '/' || c == '"' || c == '\\' || c < 0x20 || c > 0x7E) {
      return fail("not a plain name of the root", host);
    }
  }
  Pieces got;
  const std::uint32_t unread = d88image::kFaultBudget | d88image::kFaultReadError;
  if ((files.readFile(index, Pieces::add, &got) & unread) != 0) {
    return fail("not read", host);
  }
  const FileEntry& e = files.entry(index);
  out->hasTime = entryTime(e, out->time);
  long previousEnd = -1;
  for (const std::vector<unsigned char>& piece : got.pieces) {
    const long length = static_cast<long>(piece.size());
    const auto matches = [&](long at) {
      return at >= 0 && at + length <= static_cast<long>(image.size()) &&
             std::memcmp(image.data() + at, piece.data(), piece.size()) == 0;
    };
    long at = -1;
    if (length >= kKeySize) {
      const auto found = sectors.find(keyAt(piece.data()));
      if (found != sectors.end() && matches(found->second)) at = found->second;
    }
    if (at < 0 && matches(previousEnd)) at = previousEnd;
    if (at < 0) return fail("a piece found nowhere in the image", host);
    if (!out->ranges.empty() && out->ranges.back().offset + out->ranges.back().length == at) {
      out->ranges.back().length += length;
    } else {
      out->ranges.push_back({at, length});
    }
    previousEnd = at + length;
    out->length += length;
  }
  if (out->length != e.length) return fail("fewer bytes read than the entry's length", host);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IMAGE.d88 PLAN.h\n", argv[0]);
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> image{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  D88Image reader;
  FileSystem files;
  if (!reader.open(argv[1]) || reader.diskCount() != 1 || !reader.selectDisk(0)) {
    fail("not an image of one disk", argv[1]);
    return 1;
  }
  if (!files.open(reader, shiftJisCharacter)) {
    fail(files.refusal(), argv[1]);
    return 1;
  }
  const std::map<std::uint64_t, long> sectors = sectorsByKey(image);
  std::vector<PlannedFile> planned;
  long maxLength = 1;
  std::size_t rangeCount = 0;
  for (int i = 0; i < files.entryCount(); ++i) {
    const FileEntry& e = files.entry(i);
    if (e.deleted) continue;
    if (e.directory) {
      fail("holds a directory", argv[1]);
      return 1;
    }
    planned.emplace_back();
    if (!plan(files, i, image, sectors, &planned.back())) return 1;
    maxLength = planned.back().length > maxLength ? planned.back().length : maxLength;
    rangeCount += planned.back().ranges.size();
  }

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "/* Generated by make_fs_plan from %s (%s, %s). */\n", argv[1], files.name(),
               files.variant());
  std::fprintf(out, "#define PLAN_STEM \"%s\"\n", stemOf(argv[1]).c_str());
  std::fprintf(out, "#define PLAN_FILES %zu\n#define PLAN_RANGES %zu\n", planned.size(),
               rangeCount != 0 ? rangeCount : 1);
  std::fprintf(out, "#define PLAN_MAX_LENGTH %ldL\n", maxLength);
  std::fprintf(out, "static const struct {\n  long offset, length;\n} kRanges[PLAN_RANGES] = {\n");
  for (const PlannedFile& f : planned) {
    for (const Range& r : f.ranges) std::fprintf(out, "  {%ldL, %ldL},\n", r.offset, r.length);
  }
  if (rangeCount == 0) std::fprintf(out, "  {0L, 0L},\n");
  std::fprintf(out,
               "};\nstatic const struct {\n  const char* name;\n  long length;\n"
               "  int firstRange, rangeCount, hasTime;\n  int time[6];\n"
               "} kFiles[PLAN_FILES] = {\n");
  std::size_t first = 0;
  for (const PlannedFile& f : planned) {
    std::fprintf(out, "  {\"%s\", %ldL, %zu, %zu, %d, {%d, %d, %d, %d, %d, %d}},\n", f.host.c_str(),
                 f.length, first, f.ranges.size(), f.hasTime ? 1 : 0, f.time[0], f.time[1],
                 f.time[2], f.time[3], f.time[4], f.time[5]);
    first += f.ranges.size();
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
