/*
 * Finds where in a one-disk D88 image the bytes of each live file lie. The image is loaded twice:
 * as raw bytes, whose sectors are indexed once by their first 8 bytes, and through the library's
 * reader, which gives the entries and their contents. Each piece of a file's contents is looked up
 * in that index, or else tried where the piece before ended, and a byte comparison confirms either
 * place. A failure prints one line and returns false, leaving the output partly filled.
 */
#include "fs_ranges.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <d88image/d88_image.h>
#include <d88image/file_system.h>

#include "shift_jis.h"

namespace fsranges {

namespace {

using d88image::D88Image;
using d88image::FileEntry;
using d88image::FileSystem;
using d88image::readLe16;
using d88image::readLe32;

// As many bytes as the 64-bit key holds; with more, keyAt would shift the first ones out.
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
    // One only to enter the loop: the track's first header replaces it with the sectors still to
    // come, so a count of 16 leaves 15.
    long left = 1;
    while (left-- > 0 && at + D88Image::kSectorHeaderSize <= size) {
      const unsigned char* header = image.data() + at;
      if (at == start) left = readLe16(header + D88Image::kSectorCountOffset) - 1L;
      const long data = at + D88Image::kSectorHeaderSize;
      const long length = readLe16(header + D88Image::kDataSizeOffset);
      // A sector too short for a key or cut off by the image's end is not indexed, yet the walk
      // still steps over it.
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

// The entry's date and time as --extract sets it (a two-digit year as the
// machines' clocks meant it), or false where it keeps none it can set.
bool entryTime(const FileEntry& e, int* fields) {
  if (!e.hasDate) return false;
  // So 85 gives 1985, 5 gives 2005, and 1999 stays as it is.
  const int year = e.year >= 100 ? e.year : e.year >= 80 ? 1900 + e.year : 2000 + e.year;
  if (e.month < 1 || e.month > 12 || e.day < 1 || e.day > 31 || e.hour < 0 || e.hour > 23 ||
      e.minute < 0 || e.minute > 59 || e.second < 0 || e.second > 59) {
    return false;
  }
  const int all[] = {year, e.month, e.day, e.hour, e.minute, e.second};
  std::memcpy(fields, all, sizeof all);
  return true;
}

bool fail(const char* what, const char* name) {
  std::fprintf(stderr, "%s: %s\n", name, what);
  return false;
}

// Locates every byte of file `index` in the image.
bool locate(FileSystem& files, int index, const std::vector<unsigned char>& image,
            const std::map<std::uint64_t, long>& sectors, LocatedFile* out) {
  char host[1024];
  if (!files.hostPath(index, host, sizeof host)) return fail("no host path", "?");
  out->host = host;
  Pieces got;
  // Only these two faults reject the file here; bytes missing for another reason still show in the
  // length check at the end.
  const std::uint32_t unread = d88image::kFaultBudget | d88image::kFaultReadError;
  if ((files.readFile(index, Pieces::add, &got) & unread) != 0) {
    return fail("not read", host);
  }
  const FileEntry& e = files.entry(index);
  out->hasTime = entryTime(e, out->time);
  long previousEnd = -1;
  for (const std::vector<unsigned char>& piece : got.pieces) {
    const long length = static_cast<long>(piece.size());
    // The offset may be -1, from a key met twice or before the first piece, so the bounds are
    // tested before the bytes.
    const auto matches = [&](long at) {
      return at >= 0 && at + length <= static_cast<long>(image.size()) &&
             std::memcmp(image.data() + at, piece.data(), piece.size()) == 0;
    };
    long at = -1;
    if (length >= kKeySize) {
      const auto found = sectors.find(keyAt(piece.data()));
      if (found != sectors.end() && matches(found->second)) at = found->second;
    }
    // Reached for a short piece, or a key unknown or met twice. If a 256-byte piece lay at 1000,
    // the next is tried at 1256, inside the same sector's data.
    if (at < 0 && matches(previousEnd)) at = previousEnd;
    if (at < 0) return fail("a piece found nowhere in the image", host);
    // Pieces that touch become one range: 256 bytes at 1000 and 256 at 1256 give 512 at 1000.
    // Sector headers keep separate sectors' data apart.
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

bool locateFiles(const char* path, LocatedImage* out) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> image{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  D88Image reader;
  FileSystem files;
  if (!reader.open(path) || reader.diskCount() != 1 || !reader.selectDisk(0)) {
    return fail("not an image of one disk", path);
  }
  if (!files.open(reader, shiftJisCharacter)) return fail(files.refusal(), path);
  out->system = files.name();
  out->variant = files.variant();
  const std::map<std::uint64_t, long> sectors = sectorsByKey(image);
  for (int i = 0; i < files.entryCount(); ++i) {
    const FileEntry& e = files.entry(i);
    // Tested before the directory check, so a deleted directory does not reject the image.
    if (e.deleted) continue;
    if (e.directory) return fail("holds a directory", path);
    out->files.emplace_back();
    if (!locate(files, i, image, sectors, &out->files.back())) return false;
  }
  return true;
}

}  // namespace fsranges
