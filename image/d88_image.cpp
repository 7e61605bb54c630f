#include "d88_image.h"

#include <climits>
#include <cstring>

unsigned readLe16(const unsigned char* p) {
  return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

std::int32_t readLe32(const unsigned char* p) {
  const std::uint32_t u =
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  // Values of 2^31 and above wrap to negative, without relying on the
  // implementation-defined unsigned-to-signed conversion.
  if (u <= static_cast<std::uint32_t>(INT32_MAX)) {
    return static_cast<std::int32_t>(u);
  }
  return static_cast<std::int32_t>(static_cast<std::int64_t>(u) -
                                   (static_cast<std::int64_t>(1) << 32));
}

// streamBuffer is left as it is: the stream fills it before anything reads it.
D88Image::D88Image()  // NOLINT(cppcoreguidelines-pro-type-member-init)
    : file(nullptr),
      current(-1),
      count(0),
      firstSector(1),
      lastSector(16),
      diskOffsets(),
      diskSize(0),
      diskBase(0),
      trackOffsets(),
      media(-1),
      name(),
      position(-1) {
  name[kNameLength] = '\0';
}

D88Image::~D88Image() {
  if (file != nullptr) {
    std::fclose(file);
  }
}

bool D88Image::open(const char* path) {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  if (path == nullptr) {
    clearDisks();
    return true;
  }
  file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  // A buffer of about two tracks: a walk goes back to its track's start for
  // every sector, and that start is then mostly still in the buffer. (A
  // larger one costs more at every far seek, as the scan makes for each
  // disk.)
  std::setvbuf(file, streamBuffer, _IOFBF, kStreamBufferSize);
  position = 0;
  clearDisks();

  // The scan reads only headers. A disk whose body is cut short still counts
  // once its header is there in full. Positions stay within 0..INT_MAX: a
  // size that would carry the next disk's start outside that range ends the
  // scan after the disk that holds it.
  std::int64_t next = 0;
  unsigned char header[kDiskHeaderSize];
  while (count < kMaxDisks) {
    diskOffsets[count] = static_cast<int>(next);
    if (!seekTo(next) || !readFully(header, kDiskHeaderSize)) {
      break;
    }
    next += readLe32(header + kDiskSizeOffset);
    count += 1;
    if (next < 0 || next > INT_MAX) {
      break;
    }
  }
  // A path that opens but cannot be read as a file at all (a directory, on
  // systems that let one be opened) is no image: report it as not opened.
  if (count == 0 && std::ferror(file) != 0) {
    std::fclose(file);
    file = nullptr;
    return false;
  }
  return true;
}

void D88Image::clearDisks() {
  count = 0;
  current = -1;
  clearSelection();
}

void D88Image::clearSelection() {
  diskBase = -1;
  current = -1;
  media = -1;
  diskSize = 0;
  name[0] = '\0';
}

bool D88Image::selectDisk(int index) {
  if (file == nullptr) {
    return false;
  }
  clearSelection();
  if (index < 0 || index >= count) {
    return false;
  }

  unsigned char header[kDiskHeaderSize];
  if (!seekTo(diskOffsets[index]) || !readFully(header, kDiskHeaderSize)) {
    return false;  // the file has changed since the scan
  }
  diskBase = diskOffsets[index];
  for (int i = 0; i < kTrackCount; ++i) {
    trackOffsets[i] = readLe32(header + kTrackTableOffset + std::ptrdiff_t{4} * i);
  }
  media = header[kMediaOffset];
  diskSize = readLe32(header + kDiskSizeOffset);
  int length = 0;
  while (length < kNameLength && header[kNameOffset + length] != 0) {
    name[length] = static_cast<char>(header[kNameOffset + length]);
    ++length;
  }
  std::memset(name + length, 0, static_cast<std::size_t>(kNameLength - length));
  current = index;
  return true;
}

void D88Image::setSectorRange(int first, int last) {
  firstSector = first;
  lastSector = last;
}

bool D88Image::usableTrack(int track) const {
  // An offset read from an entry of 2^31 or more is negative: it points
  // before the disk and fails the first test.
  return file != nullptr && track >= 0 && track < kTrackCount && trackOffsets[track] > 0 &&
         trackOffsets[track] <= diskSize;
}

bool D88Image::seekTo(std::int64_t target) {
  if (target == position) {
    return true;
  }
  if (target < 0 || target > LONG_MAX) {
    return false;
  }
  const bool moved = std::fseek(file, static_cast<long>(target), SEEK_SET) == 0;
  position = moved ? target : -1;
  return moved;
}

bool D88Image::readFully(unsigned char* buffer, int length) {
  return readSome(buffer, length) == length;
}

int D88Image::readSome(unsigned char* buffer, int length) {
  if (length <= 0) {
    return 0;
  }
  const int got = static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(length), file));
  if (position >= 0) {
    position += got;
  }
  return got;
}

bool D88Image::startWalk(Walk& walk, int track, int firstFill) {
  if (!usableTrack(track)) {
    return false;
  }
  const std::int64_t start = static_cast<std::int64_t>(diskBase) + trackOffsets[track];
  if (!seekTo(start)) {
    return false;
  }
  walk.windowStart = start;
  walk.windowLength = 0;
  walk.offset = 0;
  walk.firstFill = firstFill < kSectorHeaderSize
                       ? kSectorHeaderSize
                       : (firstFill > kWindowSize ? kWindowSize : firstFill);
  return true;
}

// Skips the stream forward to `target` (a read into the window for a short
// gap, a seek for a long one) or seeks to it.
bool D88Image::moveTo(Walk& walk, std::int64_t target) {
  if (position >= 0 && target > position && target - position <= kWindowSize) {
    return readFully(walk.window, static_cast<int>(target - position));
  }
  return seekTo(target);
}

// Makes the window begin at the current record and hold at least its
// header, as far as the file has one. Bytes already in the window are kept,
// so the stream only moves forward within a walk.
bool D88Image::fillWindow(Walk& walk) {
  const std::int64_t cursor = walk.windowStart + walk.offset;
  int kept = 0;
  if (walk.offset < walk.windowLength) {
    kept = walk.windowLength - walk.offset;
    std::memmove(walk.window, walk.window + walk.offset, static_cast<std::size_t>(kept));
  } else if (!moveTo(walk, cursor)) {
    walk.windowStart = cursor;
    walk.windowLength = 0;
    walk.offset = 0;
    return false;
  }
  const int want = walk.firstFill > 0 ? walk.firstFill : kWindowSize;
  walk.firstFill = 0;
  walk.windowStart = cursor;
  walk.offset = 0;
  walk.windowLength = kept + readSome(walk.window + kept, want - kept);
  return walk.windowLength >= kSectorHeaderSize;
}

// The 16-byte header of the current record, or null where the file ends
// inside it.
inline const unsigned char* D88Image::header(Walk& walk) {
  if (walk.offset + kSectorHeaderSize > walk.windowLength && !fillWindow(walk)) {
    return nullptr;
  }
  return walk.window + walk.offset;
}

// Reads up to `length` bytes of the data that follows the current header
// into buffer: what the window holds of it, then the rest from the stream.
// Returns the bytes delivered.
int D88Image::recordData(Walk& walk, unsigned char* buffer, int length) {
  if (length <= 0) {
    return 0;
  }
  const int dataOffset = walk.offset + kSectorHeaderSize;
  int have = 0;
  if (dataOffset < walk.windowLength) {
    have = walk.windowLength - dataOffset < length ? walk.windowLength - dataOffset : length;
    std::memcpy(buffer, walk.window + dataOffset, static_cast<std::size_t>(have));
  }
  if (have == length || !moveTo(walk, walk.windowStart + dataOffset + have)) {
    return have;
  }
  return have + readSome(buffer + have, length - have);
}

int D88Image::readSector(int track, int c, int h, int r, int n, unsigned char* buffer,
                         int maxLength) {
  // An ID part outside 0..255 matches no record: the walk would find nothing.
  const auto isByte = [](int v) { return v >= 0 && v <= 255; };
  if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) {
    return 0;
  }
  const unsigned char id[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(h),
                               static_cast<unsigned char>(r), static_cast<unsigned char>(n)};
  // The first window reaches as far as sector R r would end on a track of
  // records R 1, 2, ... of 128 << n bytes each: enough for the usual layout,
  // and no further into the stream than the walk is likely to need.
  const int recordSize = kSectorHeaderSize + (n <= 9 ? 128 << n : kWindowSize);
  const int firstFill = r <= kWindowSize / recordSize ? r * recordSize : kWindowSize;
  Walk walk;  // NOLINT(cppcoreguidelines-pro-type-member-init): startWalk sets it up
  if (!startWalk(walk, track, firstFill)) {
    return 0;
  }
  for (long i = 0;; ++i) {
    const unsigned char* record = header(walk);
    if (record == nullptr) {
      return 0;
    }
    const long sectors = static_cast<long>(readLe16(record + kSectorCountOffset));
    const int dataSize = static_cast<int>(readLe16(record + kDataSizeOffset));
    if (sectors == 0) {
      return 0;
    }
    if (std::memcmp(record + kCylinderOffset, id, sizeof id) == 0) {
      return recordData(walk, buffer, dataSize < maxLength ? dataSize : maxLength);
    }
    walk.offset += kSectorHeaderSize + dataSize;
    if (i == sectors - 1) {
      return 0;
    }
  }
}

int D88Image::readSectors(int track, int c, int h, int r, int n, unsigned char* buffer,
                          int length) {
  // 128 << n must be a positive int.
  if (n < 0 || n > 23) {
    return 0;
  }
  const int sectorBytes = 128 << n;
  int done = 0;
  while (done < length) {
    const int chunk = sectorBytes < length - done ? sectorBytes : length - done;
    if (readSector(track, c, h, r, n, buffer + done, chunk) < chunk) {
      return done;
    }
    done += chunk;
    // A sector was found, so c and r are 0..255 and track is below 164:
    // none of the steps below can overflow.
    if (r == lastSector) {
      track += 1;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        c += 1;
      }
      r = firstSector;
    } else {
      r += 1;
    }
  }
  return done;
}

int D88Image::readTrackIds(int track, unsigned char* buffer, int length) {
  Walk walk;  // NOLINT(cppcoreguidelines-pro-type-member-init): startWalk sets it up
  if (!startWalk(walk, track, kWindowSize)) {
    return 0;
  }
  int written = 0;
  for (long i = 0; length - written >= 4; ++i) {
    const unsigned char* record = header(walk);
    if (record == nullptr) {
      return written;
    }
    buffer[written] = record[kCylinderOffset];
    buffer[written + 1] = record[kHeadOffset];
    buffer[written + 2] = record[kRecordOffset];
    buffer[written + 3] = record[kSizeCodeOffset];
    written += 4;
    walk.offset += kSectorHeaderSize + static_cast<int>(readLe16(record + kDataSizeOffset));
    if (i == static_cast<long>(readLe16(record + kSectorCountOffset)) - 1) {
      break;
    }
  }
  return written;
}
