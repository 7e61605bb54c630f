#include "d88_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace d88image {

// cache and the kept reads are left as they are: a fill or keep() writes
// them before anything reads them.
ByteSource::ByteSource() noexcept  // NOLINT(cppcoreguidelines-pro-type-member-init)
    : file(kNoFile),
      reader(nullptr),
      readerContext(nullptr),
      unreadable(false),
      openLength(-1),
      identified(false),
      identityOfFile(),
      cacheStart(0),
      cacheLength(0),
      nextFill(kFirstFill),
      held(-1),
      pendingError(0),
      limit(kNoLimit),
      cost(0),
      budget(kNoLimit),
      errorNumber(0),
      keptCount(0),
      heap(nullptr),
      heapSize(0),
      onHeap(false),
      capacity(kCacheSize) {}

ByteSource::~ByteSource() {
  close();
  std::free(heap);  // NOLINT(cppcoreguidelines-no-malloc): nothrow room that may be refused
}

ByteSource::ByteSource(ByteSource&& other) noexcept : ByteSource() { takeOver(other); }

ByteSource& ByteSource::operator=(ByteSource&& other) noexcept {
  if (this != &other) {
    close();
    takeOver(other);
  }
  return *this;
}

void ByteSource::takeOver(ByteSource& other) {
  file = other.file;
  reader = other.reader;
  readerContext = other.readerContext;
  unreadable = other.unreadable;
  openLength = other.openLength;
  identified = other.identified;
  identityOfFile = other.identityOfFile;
  cacheStart = other.cacheStart;
  cacheLength = other.cacheLength;
  nextFill = other.nextFill;
  held = other.held;
  pendingError = other.pendingError;
  limit = other.limit;
  cost = other.cost;
  budget = other.budget;
  errorNumber = other.errorNumber;
  keptCount = other.keptCount;
  const auto keptReads = static_cast<std::size_t>(keptCount);
  std::memcpy(keptOffsets, other.keptOffsets, sizeof keptOffsets[0] * keptReads);
  std::memcpy(keptLengths, other.keptLengths, sizeof keptLengths[0] * keptReads);
  std::memcpy(kept, other.kept, sizeof kept[0] * keptReads);
  // The heap caches change hands: each keeps room of its own.
  std::swap(heap, other.heap);
  std::swap(heapSize, other.heapSize);
  onHeap = other.onHeap;
  capacity = other.capacity;
  if (!onHeap) {
    std::memcpy(cache, other.cache, static_cast<std::size_t>(cacheLength));
  }
  other.file = kNoFile;
  other.reader = nullptr;
  other.close();
}

bool ByteSource::open(const char* path, bool roomy, int* error) {
  close();
  ImageFileFacts facts{};
  file = openImageFile(path, &facts, error);
  if (file == kNoFile) {
    return false;
  }
  openLength = facts.size;
  identified = facts.identified;
  identityOfFile = facts.identity;
  if (!facts.readable) {
    unreadable = true;
    fail(ESPIPE);
  } else if (roomy) {
    useHeapFor(openLength);
  }
  return true;
}

void ByteSource::useHeapFor(std::int64_t fileLength) {
  if (fileLength <= kCacheSize) {
    return;
  }
  const int wanted = fileLength < kLargestCache ? static_cast<int>(fileLength) : kLargestCache;
  if (heapSize < wanted) {
    // NOLINTBEGIN(cppcoreguidelines-no-malloc): room that may be refused, with no exception
    std::free(heap);
    heap = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(wanted)));
    // NOLINTEND(cppcoreguidelines-no-malloc)
    heapSize = heap != nullptr ? wanted : 0;
  }
  if (heap != nullptr) {
    onHeap = true;
    capacity = heapSize;
  }
}

void ByteSource::adopt(ReadFunction read, void* context) {
  close();
  reader = read;
  readerContext = context;
}

void ByteSource::close() {
  if (file != kNoFile) {
    closeImageFile(file);
    file = kNoFile;
  }
  reader = nullptr;
  readerContext = nullptr;
  unreadable = false;
  openLength = -1;
  identified = false;
  onHeap = false;
  capacity = kCacheSize;
  cacheStart = 0;
  cacheLength = 0;
  nextFill = kFirstFill;
  held = -1;
  pendingError = 0;
  limit = kNoLimit;
  cost = 0;
  budget = kNoLimit;
  errorNumber = 0;
  keptCount = 0;
}

bool ByteSource::identity(FileIdentity* out) const {
  if (file == kNoFile || !identified) {
    return false;
  }
  *out = identityOfFile;
  return true;
}

void ByteSource::fail(int number) {
  if (errorNumber == 0) {
    errorNumber = number != 0 ? number : EIO;
  }
}

const char* ByteSource::ioErrorReason() const {
  return errorNumber != 0 ? std::strerror(errorNumber) : "";
}

int ByteSource::readFile(std::int64_t offset, unsigned char* out, int count, int* error) {
  if (reader != nullptr) {
    return reader(readerContext, offset, out, count, error);
  }
  // The file is read as long as the open found it: a read that would
  // reach past that end stops there, so that meeting the end costs no
  // call of its own (and a file that grows meanwhile is read as it was).
  if (count > fileEnd() - offset) {
    count = offset < fileEnd() ? static_cast<int>(fileEnd() - offset) : 0;
  }
  return count > 0 ? readImageFile(file, offset, out, count, error) : 0;
}

bool ByteSource::size(std::int64_t* out) {
  int error = 0;
  if (unreadable || file == kNoFile) {
    fail(unreadable ? ESPIPE : EBADF);
    return false;
  }
  if (openLength >= 0) {
    *out = openLength;
    return true;
  }
  if (!imageFileSize(file, out, &error)) {
    fail(error);
    return false;
  }
  return true;
}

int ByteSource::readDirect(std::int64_t offset, unsigned char* out, int length, int required) {
  if (length <= 0 || !isOpen() || offset < 0 || offset >= limit) {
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
  const int got = readFile(offset, out, length, &error);
  if (error != 0 && got < (required < 0 ? length : required)) {
    fail(error);
  }
  return got;
}

int ByteSource::readCachedOrDirect(std::int64_t offset, unsigned char* out, int length,
                                   int required) {
  // No read gives more than the file held when opened: a cache that holds
  // the bytes up to its end answers for them.
  const std::int64_t there =
      offset >= 0 && fileEnd() - offset < length ? fileEnd() - offset : length;
  if (there > 0 && holds(offset, there) && offset <= limit - there) {
    std::memcpy(out, buffer() + (offset - cacheStart), static_cast<std::size_t>(there));
    return static_cast<int>(there);
  }
  return readDirect(offset, out, length, required);
}

int ByteSource::readHeader(std::int64_t offset, unsigned char* out, int length, int ahead,
                           int required) {
  if (length <= 0 || !isOpen() || offset < 0 || offset >= limit) {
    return 0;
  }
  if (unreadable) {
    fail(ESPIPE);
    return 0;
  }
  if (limit - offset < length) {
    length = static_cast<int>(limit - offset);
  }
  // The cache holds bytes read after the scan (the last disk's reads may
  // have run on into this header), or those of the scan's first read of a
  // file read whole; the kept reads are not looked at.
  return readCached(offset, out, length, ahead, required < 0 ? length : required);
}

void ByteSource::keep(std::int64_t offset, const unsigned char* bytes, int length) {
  if (keptCount < kKeptCount) {
    length = std::max(0, std::min(length, kKeptSize));
    keptOffsets[keptCount] = offset;
    keptLengths[keptCount] = static_cast<std::uint16_t>(length);
    std::memcpy(kept[keptCount], bytes, static_cast<std::size_t>(length));
    keptCount += 1;
  }
}

int ByteSource::readBytes(std::int64_t offset, unsigned char* out, int length, int ahead) {
  if (length <= 0 || !isOpen() || offset < 0) {
    return 0;
  }
  if (unreadable) {
    fail(ESPIPE);
    return 0;
  }
  // The scan keeps its reads in file order, each past the one before: the
  // only one that can hold `offset` is the last that starts at or before it.
  const std::int64_t* const after = std::upper_bound(keptOffsets, keptOffsets + keptCount, offset);
  if (after != keptOffsets) {
    const auto k = after - keptOffsets - 1;
    const std::int64_t from = offset - keptOffsets[k];
    if (from <= keptLengths[k] - length) {
      std::memcpy(out, kept[k] + from, static_cast<std::size_t>(length));
      return length;
    }
  }
  return readCached(offset, out, length, ahead, length);
}

int ByteSource::readCached(std::int64_t offset, unsigned char* out, int length, int ahead,
                           int required) {
  // A fill reads kFirstFill bytes, or `ahead` as far as the cache holds;
  // reading ahead asks the cache for all of those (up to the file's end),
  // not just the bytes wanted now.
  const bool readingAhead = ahead > kFirstFill;
  const int want = std::max(readingAhead ? std::min(ahead, capacity) : kFirstFill, length);
  const std::int64_t needed =
      readingAhead
          ? std::max<std::int64_t>(std::min<std::int64_t>(want, fileEnd() - offset), length)
          : length;
  if (holds(offset, needed)) {
    std::memcpy(out, buffer() + (offset - cacheStart), static_cast<std::size_t>(length));
    return length;
  }
  int error = 0;
  if (length > capacity) {
    const int got = readFile(offset, out, length, &error);
    if (error != 0 && got < required) {
      fail(error);
    }
    return got;
  }
  const int got = readFile(offset, buffer(), want, &error);
  cacheStart = offset;
  cacheLength = got;
  nextFill = want;
  pendingError = 0;
  const int delivered = got < length ? got : length;
  if (error != 0) {
    if (delivered < required) {
      fail(error);  // the bytes asked for are cut by the error
    } else {
      pendingError = error;  // met where the bytes read end, as a fill's
    }
  }
  cost += got - delivered;
  std::memcpy(out, buffer(), static_cast<std::size_t>(delivered));
  return delivered;
}

int ByteSource::readFilled(std::int64_t offset, unsigned char* out, int length) {
  if (length <= 0 || !isOpen() || offset < 0 || offset >= limit) {
    return 0;
  }
  if (unreadable) {
    fail(ESPIPE);
    return 0;
  }
  if (budgetReached()) {
    return 0;
  }
  if (limit - offset < length) {
    length = static_cast<int>(limit - offset);
  }
  // The heap cache spares the fills that read these bytes again (a crafted
  // file whose chain loops over the disk reads the same bytes over and
  // over): each byte costs what its fill would have, once more, so that the
  // budget bounds the work as it does without the heap.
  cost += onHeap ? 2 * std::int64_t{length} : length;
  int done = 0;
  while (done < length) {
    const std::int64_t at = offset + done;
    if (at >= cacheStart && at < cacheStart + cacheLength) {
      const int from = static_cast<int>(at - cacheStart);
      const int count = cacheLength - from < length - done ? cacheLength - from : length - done;
      std::memcpy(out + done, buffer() + from, static_cast<std::size_t>(count));
      done += count;
    } else if (!fill(at)) {
      break;
    }
  }
  return done;
}

// Reads the bytes at `offset` into the cache: kFirstFill bytes after a jump,
// twice as many as the last time (up to the whole cache) when the reads go
// straight on, so that a look at one track reads little and a walk through a
// disk few times. Reading straight on keeps what the cache holds, or the
// held bytes where there is no room for all (see kCacheSize). False at the
// end of the file or an error there.
bool ByteSource::fill(std::int64_t offset) {
  const std::int64_t cacheEnd = cacheStart + cacheLength;
  if (pendingError != 0 && offset == cacheEnd) {
    // The fill that read the cache stopped on an error right here.
    fail(pendingError);
    pendingError = 0;
    return false;
  }
  const bool straightOn = cacheLength > 0 && offset == cacheEnd && pendingError == 0;
  // The object's own cache grows its fills only to kStraightFill: each page
  // of it a fill first writes costs the process a page fault, and a cut
  // reads a track or two at a time. The heap cache is there for reading on.
  const int largestFill = onHeap ? kCacheSize : kStraightFill;
  nextFill = straightOn ? (nextFill < largestFill / 2 ? 2 * nextFill : largestFill) : kFirstFill;
  if (offset != cacheEnd) {
    cost += kSeekCost;
  }
  // A fill ends at the limit: the bytes past it belong to no read of this
  // disk (the next disk's are read when it is selected); and at the end of
  // the file where the open told it.
  const std::int64_t end = std::min(limit, fileEnd());
  int want = end - offset < nextFill ? static_cast<int>(end - offset) : nextFill;
  if (want <= 0) {
    return false;  // at the end of the file as the open found it
  }
  int kept = 0;
  if (straightOn) {
    // The heap cache keeps all it holds where there is room for it and the
    // fill; the object's own keeps the held bytes (the track being walked)
    // and moves them to its front, so that its first pages serve every
    // fill. Where that leaves no room, the held bytes are kept if they
    // leave room for a fill of kFirstFill at least, and the fill takes the
    // rest.
    const bool heldInside = held >= cacheStart && held < cacheEnd;
    kept = onHeap ? cacheLength : heldInside ? static_cast<int>(cacheEnd - held) : 0;
    if (kept > capacity - want) {
      const std::int64_t heldLength = cacheEnd - held;
      kept = held > cacheStart && held < cacheEnd && heldLength <= capacity - kFirstFill
                 ? static_cast<int>(heldLength)
                 : 0;
      nextFill = std::min(capacity - kept, largestFill);
      want = end - offset < nextFill ? static_cast<int>(end - offset) : nextFill;
    }
    std::memmove(buffer(), buffer() + (cacheLength - kept), static_cast<std::size_t>(kept));
  }
  pendingError = 0;
  int error = 0;
  const int got = readFile(offset, buffer() + kept, want, &error);
  cost += got;
  cacheStart = offset - kept;
  cacheLength = kept + got;
  if (error != 0) {
    // The bytes before the error are the file's: they are read as any
    // other, and the error is met where they end.
    if (got == 0) {
      fail(error);
      return false;
    }
    pendingError = error;
  }
  return got > 0;
}

const unsigned char* ByteSource::recordHeaderFilled(std::int64_t offset) {
  if (budgetReached() || !isOpen() || offset < 0 || offset > limit - kRecordHeaderSize) {
    return nullptr;  // the budget is spent, or the disk ends inside the header
  }
  cost += kRecordCost;
  if (unreadable) {
    fail(ESPIPE);
    return nullptr;
  }
  for (int fills = 0; fills < 2; ++fills) {
    const std::int64_t cacheEnd = cacheStart + cacheLength;
    if (offset >= cacheStart && offset + kRecordHeaderSize <= cacheEnd) {
      return buffer() + (offset - cacheStart);
    }
    if (budgetReached()) {
      return nullptr;
    }
    // A header a little past the cache's end is reached by reading on from
    // there, which keeps the fills growing, not by a jump.
    const bool readOn = cacheLength > 0 && offset > cacheEnd && offset - cacheEnd < kFirstFill;
    if (!fill(readOn ? cacheEnd : offset)) {
      return nullptr;
    }
  }
  const std::int64_t cacheEnd = cacheStart + cacheLength;
  return offset >= cacheStart && offset + kRecordHeaderSize <= cacheEnd
             ? buffer() + (offset - cacheStart)
             : nullptr;  // the file ends inside the header
}

}  // namespace d88image
