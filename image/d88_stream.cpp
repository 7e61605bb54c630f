#include "d88_stream.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <string>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The platform differences of the stream: opening a path (UTF-8 on
// Windows, whose narrow calls take the ANSI code page instead) without
// waiting and telling whether it is a file that can be read as an image
// (`readable`: a regular file or a block device, not a FIFO, a socket or a
// character device, which cannot seek or may never end), and 64-bit seeks
// and positions (POSIX builds get a 64-bit off_t from _FILE_OFFSET_BITS=64,
// set by the build; Windows' long is 32 bits).
#ifdef _WIN32
std::FILE* openForReading(const char* path, bool* readable) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (length <= 0) {
    errno = ENOENT;
    return nullptr;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  if (file != nullptr) {
    // A console (CON), a printer port or a pipe is no file on a disk.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    *readable = GetFileType(handle) == FILE_TYPE_DISK;
  }
  return file;
}
int seekAbsolute(std::FILE* file, std::int64_t target, int whence) {
  return _fseeki64(file, target, whence);
}
std::int64_t tellAbsolute(std::FILE* file) { return _ftelli64(file); }
// Reads at an offset without moving the stream: -1 where the system has no
// such read for this stream (the stream's own seek and read do it then).
int readAtOffset(std::FILE* /*file*/, std::int64_t /*offset*/, unsigned char* /*out*/,
                 int /*length*/, int* /*error*/) {
  return -1;
}
#else
std::FILE* openForReading(const char* path, bool* readable) {
  // O_NONBLOCK: opening a FIFO returns at once rather than waiting for a
  // writer. Cleared again for a file that is read, so that reads wait for
  // the data as they always do.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat info {};
  bool ready = fstat(fd, &info) == 0;
  if (ready) {
    *readable = !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) && !S_ISCHR(info.st_mode);
    const int flags = fcntl(fd, F_GETFL);
    ready = !*readable || (flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0);
  }
  std::FILE* file = ready ? fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
  }
  return file;
}
int readAtOffset(std::FILE* file, std::int64_t offset, unsigned char* out, int length, int* error) {
  const int fd = fileno(file);  // -1 for a stream of the caller's own making
  if (fd < 0) {
    return -1;
  }
  int done = 0;
  while (done < length) {
    const ssize_t got = pread(fd, out + done, static_cast<std::size_t>(length - done),
                              static_cast<off_t>(offset + done));
    if (got > 0) {
      done += static_cast<int>(got);
    } else if (got == 0) {
      break;  // the end of the file
    } else if (errno != EINTR) {
      if (errno == ESPIPE && done == 0) {
        return -1;  // a pipe: only the stream's own reads know where it is
      }
      *error = errno;
      break;
    }
  }
  return done;
}
int seekAbsolute(std::FILE* file, std::int64_t target, int whence) {
  static_assert(sizeof(off_t) >= 8, "build with _FILE_OFFSET_BITS=64");
  return fseeko(file, static_cast<off_t>(target), whence);
}
std::int64_t tellAbsolute(std::FILE* file) { return ftello(file); }
#endif

}  // namespace

namespace d88image {

// cache is left as it is: the stream fills it before anything reads it.
D88Stream::D88Stream()  // NOLINT(cppcoreguidelines-pro-type-member-init)
    : file(nullptr),
      seekable(false),
      position(-1),
      filePosition(-1),
      cacheStart(0),
      cacheLength(0),
      nextFill(kFirstFill),
      pendingError(0),
      limit(kNoLimit),
      cost(0),
      budget(kNoLimit),
      errorNumber(0),
      unreadable(false) {}

D88Stream::~D88Stream() { close(); }

bool D88Stream::open(const char* path) {
  bool readable = true;
  if (!adopt(openForReading(path, &readable))) {
    return false;
  }
  if (!readable) {
    unreadable = true;
    fail(ESPIPE);
  }
  return true;
}

bool D88Stream::adopt(std::FILE* stream) {
  close();
  file = stream;
  if (file == nullptr) {
    return false;
  }
  // The stream's own cache stands in for the C library's buffer: a seek
  // within it costs no system call, where the library's seek makes one.
  std::setvbuf(file, nullptr, _IONBF, 0);
  seekable = seekAbsolute(file, 0, SEEK_CUR) == 0;
  position = 0;
  filePosition = 0;
  cacheStart = 0;
  cacheLength = 0;
  nextFill = kFirstFill;
  pendingError = 0;
  limit = kNoLimit;
  cost = 0;
  budget = kNoLimit;
  errorNumber = 0;
  unreadable = false;
  return true;
}

void D88Stream::close() {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  position = -1;
  filePosition = -1;
  cacheLength = 0;
  pendingError = 0;
  errorNumber = 0;
  unreadable = false;
}

void D88Stream::fail(int number) {
  if (errorNumber == 0) {
    errorNumber = number != 0 ? number : EIO;
  }
  position = -1;
}

const char* D88Stream::ioErrorReason() const {
  return errorNumber != 0 ? std::strerror(errorNumber) : "";
}

void D88Stream::clearIoError() {
  errorNumber = 0;
  if (file != nullptr) {
    std::clearerr(file);
  }
}

bool D88Stream::seekTo(std::int64_t target) {
  if (file == nullptr || target < 0) {
    return false;
  }
  if (unreadable) {
    fail(ESPIPE);
    return false;
  }
  if (target == position) {
    return true;
  }
  if (budgetReached()) {
    position = -1;
    return false;
  }
  if (seekable) {
    position = target;  // the system seek, if any, comes with the read that needs it
    return true;
  }
  cost += kSeekCost;
  errno = 0;
  if (seekAbsolute(file, target, SEEK_SET) != 0) {
    fail(errno);
    return false;
  }
  position = target;
  filePosition = target;
  return true;
}

std::int64_t D88Stream::size() {
  if (file == nullptr || unreadable) {
    return -1;
  }
  position = -1;
  filePosition = -1;
  if (seekAbsolute(file, 0, SEEK_END) != 0) {
    return -1;
  }
  return tellAbsolute(file);
}

bool D88Stream::skipTo(std::int64_t target) {
  if (seekable) {
    return seekTo(target);  // within the cache, or a read's one system seek
  }
  if (position >= 0 && target > position && target - position <= kWindowSize) {
    unsigned char gap[kWindowSize];
    return readFully(gap, static_cast<int>(target - position));
  }
  return seekTo(target);
}

int D88Stream::readAt(std::int64_t offset, unsigned char* out, int length) {
  if (length <= 0 || file == nullptr || offset < 0 || offset >= limit) {
    return 0;
  }
  if (unreadable) {
    fail(ESPIPE);  // a device may answer a positioned read: it is still no image
    return 0;
  }
  if (limit - offset < length) {
    length = static_cast<int>(limit - offset);
  }
  int error = 0;
  const int got = readAtOffset(file, offset, out, length, &error);
  if (got < 0) {
    // The stream's own seek and read, outside the budget as a positioned
    // read is: a file's headers are a few.
    const std::int64_t spent = cost;
    const std::int64_t bound = budget;
    budget = kNoLimit;
    const int read = seekTo(offset) ? readSome(out, length) : 0;
    budget = bound;
    cost = spent;
    return read;
  }
  if (error != 0) {
    fail(error);
  }
  return got;
}

int D88Stream::readSome(unsigned char* out, int length) {
  // An unknown position follows an error or the end of the file: nothing
  // more is read until a seek says where the stream is.
  if (length <= 0 || file == nullptr || position < 0 || position >= limit) {
    return 0;
  }
  if (budgetReached()) {
    position = -1;
    return 0;
  }
  if (limit - position < length) {
    length = static_cast<int>(limit - position);
  }
  cost += length;
  if (!seekable) {
    errno = 0;
    const int got = static_cast<int>(std::fread(out, 1, static_cast<std::size_t>(length), file));
    if (got == length) {
      position += got;
      filePosition = position;
    } else if (std::ferror(file) != 0) {
      fail(errno);
    } else {
      position = -1;  // the end of the file
    }
    return got;
  }
  int done = 0;
  while (done < length) {
    if (position >= cacheStart && position < cacheStart + cacheLength) {
      const int at = static_cast<int>(position - cacheStart);
      const int count = cacheLength - at < length - done ? cacheLength - at : length - done;
      std::memcpy(out + done, cache + at, static_cast<std::size_t>(count));
      done += count;
      position += count;
    } else if (!fillCache()) {
      break;
    }
  }
  return done;
}

// Reads the bytes at `position` into the cache: kFirstFill bytes after a
// move, twice as many as the last time (up to the whole cache) when the
// reads go straight on, so that a look at one track reads little and a
// walk through a disk few times. False, with the position unknown, at the
// end of the file or an error there.
bool D88Stream::fillCache() {
  assert(seekable && position >= 0);
  const bool straightOn = cacheLength > 0 && position == cacheStart + cacheLength &&
                          position == filePosition && pendingError == 0;
  if (pendingError != 0 && position == cacheStart + cacheLength) {
    // The read that filled the cache stopped on an error right here.
    fail(pendingError);
    pendingError = 0;
    return false;
  }
  nextFill = straightOn ? (nextFill < kBufferSize / 2 ? 2 * nextFill : kBufferSize) : kFirstFill;
  pendingError = 0;
  cacheLength = 0;
  if (position != filePosition) {
    cost += kSeekCost;
    errno = 0;
    if (seekAbsolute(file, position, SEEK_SET) != 0) {
      filePosition = -1;
      fail(errno);
      return false;
    }
  }
  errno = 0;
  const int got = static_cast<int>(std::fread(cache, 1, static_cast<std::size_t>(nextFill), file));
  cost += got;
  cacheStart = position;
  cacheLength = got;
  filePosition = position + got;
  if (got < nextFill && std::ferror(file) != 0) {
    // The bytes before the error are the file's: they are read as any
    // other, and the error is met where they end.
    pendingError = errno != 0 ? errno : EIO;
    filePosition = -1;
  }
  if (got == 0) {
    if (pendingError != 0) {
      fail(pendingError);
      pendingError = 0;
    } else {
      position = -1;  // the end of the file
    }
    return false;
  }
  return true;
}

bool D88Stream::startWalk(Walk& walk, std::int64_t start) {
  if (!seekTo(start)) {
    return false;
  }
  walk.windowStart = start;
  walk.windowLength = 0;
  walk.recordAt = 0;
  return true;
}

// Makes the window begin at the current record and hold at least its
// header, as far as the file has one. Bytes already in the window are kept,
// so the stream only moves forward within a walk.
bool D88Stream::fillWindow(Walk& walk) {
  assert(walk.recordAt >= 0 && walk.windowLength >= 0 && walk.windowLength <= kWindowSize);
  const std::int64_t cursor = walk.windowStart + walk.recordAt;
  int kept = 0;
  if (walk.recordAt < walk.windowLength) {
    // The stream stands where the window ends (or nowhere known, after the
    // end of the file): the kept bytes continue right into the next read.
    assert(position < 0 || position == walk.windowStart + walk.windowLength);
    kept = walk.windowLength - walk.recordAt;
    std::memmove(walk.window, walk.window + walk.recordAt, static_cast<std::size_t>(kept));
  } else if (!skipTo(cursor)) {
    walk.windowStart = cursor;
    walk.windowLength = 0;
    walk.recordAt = 0;
    return false;
  }
  assert(kept < kRecordHeaderSize);
  walk.windowStart = cursor;
  walk.recordAt = 0;
  walk.windowLength = kept + readSome(walk.window + kept, kWindowSize - kept);
  return walk.windowLength >= kRecordHeaderSize;
}

const unsigned char* D88Stream::header(Walk& walk) {
  assert(walk.recordAt >= 0 && walk.windowLength >= 0 && walk.windowLength <= kWindowSize);
  cost += kRecordCost;
  if (seekable) {
    return cachedHeader(walk);
  }
  if (walk.recordAt + kRecordHeaderSize > walk.windowLength && !fillWindow(walk)) {
    return nullptr;
  }
  return walk.window + walk.recordAt;
}

// The current record's header straight from the cache, filled where it
// does not hold it: no copy of the data the walk steps over. A header a
// little past the cache's end is reached by reading on from there, as the
// window's reads did, not by a seek.
const unsigned char* D88Stream::cachedHeader(Walk& walk) {
  const std::int64_t cursor = walk.windowStart + walk.recordAt;
  const std::int64_t offset = cursor - cacheStart;
  if (offset >= 0 && offset <= cacheLength - kRecordHeaderSize &&
      cursor <= limit - kRecordHeaderSize) {
    // The common case, first: a walk through a track the cache holds.
    walk.windowStart = cursor;
    walk.recordAt = 0;
    walk.windowLength = 0;
    return cache + offset;
  }
  walk.windowStart = cursor;
  walk.windowLength = 0;
  walk.recordAt = 0;
  if (cursor < 0 || cursor > limit - kRecordHeaderSize) {
    return nullptr;  // cut short by the end of the disk
  }
  for (int fills = 0; fills < 2; ++fills) {
    const std::int64_t cacheEnd = cacheStart + cacheLength;
    if (cursor >= cacheStart && cursor + kRecordHeaderSize <= cacheEnd) {
      return cache + (cursor - cacheStart);
    }
    if (budgetReached()) {
      position = -1;
      return nullptr;
    }
    const bool readOn = cacheLength > 0 && cursor > cacheEnd && cursor - cacheEnd < kFirstFill &&
                        filePosition == cacheEnd;
    position = readOn ? cacheEnd : cursor;
    if (!fillCache()) {
      return nullptr;
    }
  }
  const std::int64_t cacheEnd = cacheStart + cacheLength;
  return cursor >= cacheStart && cursor + kRecordHeaderSize <= cacheEnd
             ? cache + (cursor - cacheStart)
             : nullptr;  // the file ends inside the header
}

}  // namespace d88image
