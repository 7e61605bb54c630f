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

D88Image::D88Image()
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
      name() {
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
  clearDisks();

  // The scan reads only headers. A disk whose body is cut short still counts
  // once its header is there in full. Positions stay within 0..INT_MAX: a
  // size that would carry the next disk's start outside that range ends the
  // scan after the disk that holds it.
  std::int64_t position = 0;
  unsigned char header[kDiskHeaderSize];
  while (count < kMaxDisks) {
    diskOffsets[count] = static_cast<int>(position);
    if (!seekTo(position) || !readFully(header, kDiskHeaderSize)) {
      break;
    }
    position += readLe32(header + kDiskSizeOffset);
    count += 1;
    if (position < 0 || position > INT_MAX) {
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

bool D88Image::seekTo(std::int64_t position) {
  if (position < 0 || position > LONG_MAX) {
    return false;
  }
  return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool D88Image::skip(long bytes) { return std::fseek(file, bytes, SEEK_CUR) == 0; }

bool D88Image::readFully(unsigned char* buffer, int length) {
  return readSome(buffer, length) == length;
}

int D88Image::readSome(unsigned char* buffer, int length) {
  if (length <= 0) {
    return 0;
  }
  return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(length), file));
}

int D88Image::readSector(int track, int c, int h, int r, int n, unsigned char* buffer,
                         int maxLength) {
  if (!usableTrack(track) || !seekTo(static_cast<std::int64_t>(diskBase) + trackOffsets[track])) {
    return 0;
  }
  unsigned char header[kSectorHeaderSize];
  for (long i = 0;; ++i) {
    if (!readFully(header, kSectorHeaderSize)) {
      return 0;
    }
    const long sectors = static_cast<long>(readLe16(header + kSectorCountOffset));
    const int dataSize = static_cast<int>(readLe16(header + kDataSizeOffset));
    if (sectors == 0) {
      return 0;
    }
    if (header[kCylinderOffset] == c && header[kHeadOffset] == h && header[kRecordOffset] == r &&
        header[kSizeCodeOffset] == n) {
      const int length = dataSize < maxLength ? dataSize : maxLength;
      return readSome(buffer, length);
    }
    if (!skip(dataSize)) {
      return 0;
    }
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
  if (!usableTrack(track) || !seekTo(static_cast<std::int64_t>(diskBase) + trackOffsets[track])) {
    return 0;
  }
  int written = 0;
  unsigned char header[kSectorHeaderSize];
  for (long i = 0; length - written >= 4; ++i) {
    if (!readFully(header, kSectorHeaderSize)) {
      return written;
    }
    buffer[written] = header[kCylinderOffset];
    buffer[written + 1] = header[kHeadOffset];
    buffer[written + 2] = header[kRecordOffset];
    buffer[written + 3] = header[kSizeCodeOffset];
    written += 4;
    if (!skip(static_cast<long>(readLe16(header + kDataSizeOffset)))) {
      return written;
    }
    if (i == static_cast<long>(readLe16(header + kSectorCountOffset)) - 1) {
      break;
    }
  }
  return written;
}
