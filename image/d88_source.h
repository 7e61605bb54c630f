// ByteSource: every read of the reader, at a file offset, over the platform
// file (image_file.h). It adds what the system's reads do not:
//
// - a cache of the file's bytes, so that the record walks and the sector
//   reads of a track cost a system call or two, not one each: kCacheSize
//   bytes inside the object, or room on the heap for the whole file (up to
//   kLargestCache) that open() makes, so that looking at a disk again (the
//   file systems' sectors after the listing's walk) reads nothing again;
// - the file as long as it was when opened: no read asks past that length;
// - a limit: the end of the disk being read, past which the source behaves
//   exactly as if the file ended there;
// - a budget: a bound on what all the reads of one file may cost;
// - a sticky I/O error (a read that stopped on an error rather than at the
//   end of the file) with the system's reason;
// - the disk headers the scan read, kept (up to kKeptCount of them), so that
//   a look at them (readBytes) reads nothing again.
// It has no position: each read names its offset.
#ifndef D88CUT_IMAGE_D88_SOURCE_H
#define D88CUT_IMAGE_D88_SOURCE_H

#include <cstdint>
#include <cstring>

#include "image_file.h"

namespace d88image {

class ByteSource {
 public:
  // A fill reads kFirstFill bytes after a jump (about two tracks: a walk
  // goes back to its track's start for every sector, and that start is then
  // still there), doubling up to kCacheSize while the reads go straight on
  // (the heap cache is larger, not its fills). Reading on keeps what the
  // cache holds where there is room for it, else
  // the bytes from the held offset (hold()), the fill taking the rest: a
  // run of sectors that crosses into the next track still finds that
  // track's records and the last one's.
  static constexpr int kCacheSize = 131072;
  static constexpr int kLargestCache = 2 * 1024 * 1024;
  static constexpr int kFirstFill = 8192;
  static constexpr int kStraightFill = 16384;  // the object cache's largest fill
  static constexpr int kRecordHeaderSize = 16;
  static constexpr std::int64_t kNoLimit = INT64_MAX;
  // Costs: each byte a read asks for 1, each byte a cache fill reads 1, each
  // fill that does not go straight on from the last kSeekCost, each record
  // header a walk looks at kRecordCost; with the heap cache, each byte a
  // read asks for 2 (the fill the object's own cache would have made).
  static constexpr std::int64_t kSeekCost = 16384;
  static constexpr std::int64_t kRecordCost = 32;
  // The scan's reads kept for readBytes: one disk header each and the 48
  // bytes after it where the file holds them (where track 0 comes right
  // after the header, its first record's header and the start of its
  // data), as many as the scan counts disks.
  static constexpr int kKeptSize = 0x2B0 + 48;
  static constexpr int kKeptCount = 64;

  // A reader of the caller's own making (a file that fails on demand): as
  // readImageFile.
  using ReadFunction = int (*)(void* context, std::int64_t offset, unsigned char* out, int length,
                               int* error);

  ByteSource() noexcept;
  ~ByteSource();  // frees the heap cache
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  // Takes the file (and the cached bytes) over; `other` is left closed.
  ByteSource(ByteSource&& other) noexcept;
  ByteSource& operator=(ByteSource&& other) noexcept;

  // Closes any file open, then opens `path` with no limit, no budget and no
  // error; false with *error set when it cannot be opened. A FIFO, socket or
  // character device opens but is never read: the I/O error ESPIPE is set
  // for good, and every read fails. With `roomy`, a regular file longer
  // than kCacheSize gets a cache of its length (at most kLargestCache) on
  // the heap, kept for the next open; where there is no memory for it, the
  // object's own.
  bool open(const char* path, bool roomy, int* error);
  // As open(), over `read` in place of a file.
  void adopt(ReadFunction read, void* context);
  void close();
  bool isOpen() const { return file != kNoFile || reader != nullptr; }
  // Which file is open: false when none is (or the system cannot tell).
  bool identity(FileIdentity* out) const;

  // Reads on from the cache keep the bytes from `offset` on (the start of
  // the track being walked) when they cannot keep all it holds.
  void hold(std::int64_t offset) { held = offset; }
  // Reads end at file offset `end` as if the file ended there.
  void setLimit(std::int64_t end) { limit = end; }
  // From now on, `units` more (kNoLimit: no bound). Once the cost reaches the
  // budget every read behaves as at the end of the file, with no I/O error.
  void setBudget(std::int64_t units) {
    budget = units == kNoLimit || units > kNoLimit - cost ? kNoLimit : cost + units;
  }
  bool budgetReached() const { return cost >= budget; }
  // Charges work done from what was read before (a kept walk) as if read again.
  void charge(std::int64_t units) { cost = units > kNoLimit - cost ? kNoLimit : cost + units; }

  // Reads up to `length` bytes at `offset` through the cache: the bytes
  // delivered, fewer at the end of the file, the limit, the budget or an error.
  int read(std::int64_t offset, unsigned char* out, int length) {
    // Inline, the common case first: a sector's data the cache holds.
    if (length > 0 && cost < budget && holds(offset, length) && offset <= limit - length) {
      cost += onHeap ? 2 * std::int64_t{length} : length;  // as readFilled charges
      std::memcpy(out, buffer() + (offset - cacheStart), static_cast<std::size_t>(length));
      return length;
    }
    return readFilled(offset, out, length);
  }
  // Reads up to `length` bytes at `offset` straight from the file, within the
  // limit but outside the cache and the budget: for the disk headers, a few.
  // An error met after the first `required` bytes (all of them where not
  // given) only ends what is read: the scan needs a header whole, the bytes
  // after it only where the file gives them.
  int readDirect(std::int64_t offset, unsigned char* out, int length, int required = -1);
  // As readDirect, from the cache where it holds all the bytes.
  int readCachedOrDirect(std::int64_t offset, unsigned char* out, int length, int required = -1);
  // As readDirect, for the header of the disk about to be read, read again
  // since the scan (which shows a file changed since): from the cache where
  // it holds them (bytes read after the scan, or in the scan's first read
  // of a file read whole: one read, with no time between), else in one
  // read of `ahead` bytes (kFirstFill at least, as many as the cache holds
  // at most) that the cache then holds, so that the disk's first track,
  // right after its header, is read on from it (all of the disk, for a
  // caller that reads it whole). Only the bytes past `length` are charged.
  int readHeader(std::int64_t offset, unsigned char* out, int length, int ahead, int required = -1);
  // Keeps the `length` bytes (at most kKeptSize) the scan read at
  // `offset`, past the offset of the one kept before, for readBytes
  // (nothing once kKeptCount are kept).
  void keep(std::int64_t offset, const unsigned char* bytes, int length);
  // The read kept `k`-th (0-based) and in *offset and *length where and how
  // long it is; null for none.
  const unsigned char* keptRead(int k, std::int64_t* offset, int* length) const {
    if (k < 0 || k >= keptCount) {
      return nullptr;
    }
    *offset = keptOffsets[k];
    *length = keptLengths[k];
    return kept[k];
  }
  // Up to `length` bytes of the file at `offset`, whatever the limit and the
  // budget: from a kept read that holds them all, else as readHeader reads
  // (the cache, or a fill at `offset` that it then holds; more than the
  // cache holds straight into `out`), the fill reading `ahead` bytes as
  // readHeader's does. Only the bytes a fill reads past `length` are
  // charged, as for readHeader.
  int readBytes(std::int64_t offset, unsigned char* out, int length, int ahead);
  // The kRecordHeaderSize bytes at `offset`, from the cache (valid until the
  // next call); null where the file, the limit or the budget ends inside them.
  // Costs kRecordCost.
  const unsigned char* recordHeader(std::int64_t offset) {
    // Inline, the common case first: a walk through a track the cache holds.
    const std::int64_t inCache = offset - cacheStart;
    if (cost < budget && inCache >= 0 && inCache <= cacheLength - kRecordHeaderSize &&
        offset <= limit - kRecordHeaderSize) {
      cost += kRecordCost;
      return buffer() + inCache;
    }
    return recordHeaderFilled(offset);
  }

  // For a walk through what the cache holds without a call for each
  // header: the cached bytes from `offset` on (null where it holds none),
  // *bytes of them up to the limit, and in *headers how many record headers
  // the budget still pays for; the walk charges those it looks at with
  // charge(), as recordHeader() would have.
  const unsigned char* cachedRun(std::int64_t offset, std::int64_t* bytes,
                                 std::int64_t* headers) const {
    const std::int64_t end = cacheStart + cacheLength < limit ? cacheStart + cacheLength : limit;
    *bytes = offset >= cacheStart && offset < end ? end - offset : 0;
    *headers = cost < budget ? (budget - cost - 1) / kRecordCost + 1 : 0;
    return *bytes > 0 ? buffer() + (offset - cacheStart) : nullptr;
  }

  // The file's length in bytes (a regular file's when it was opened);
  // false, and the I/O error set, when the system cannot tell.
  bool size(std::int64_t* out);
  // Where the file ends as the open found it (kNoLimit where it did not
  // tell, as for a reader of the caller's own).
  std::int64_t fileEnd() const { return openLength >= 0 ? openLength : kNoLimit; }

  bool ioError() const { return errorNumber != 0; }
  int ioErrorNumber() const { return errorNumber; }
  // The system's words for the first I/O error since the last clear.
  const char* ioErrorReason() const;
  void clearIoError() { errorNumber = 0; }
  // Sets the I/O error (if none is), as a failed read would.
  void fail(int number);

 private:
  // recordHeader where the cache does not hold the header: filled for it.
  const unsigned char* recordHeaderFilled(std::int64_t offset);
  // read() where the cache does not hold all the bytes.
  int readFilled(std::int64_t offset, unsigned char* out, int length);
  bool fill(std::int64_t offset);
  // readHeader and readBytes past their checks: `length` bytes at `offset`
  // from the cache where it holds them all, else read from the file (with
  // `ahead` bytes in all, as readHeader).
  int readCached(std::int64_t offset, unsigned char* out, int length, int ahead, int required);
  int readFile(std::int64_t offset, unsigned char* out, int count, int* error);
  void takeOver(ByteSource& other);
  // Where the cached bytes are: the heap cache while it is in use, else the
  // object's own.
  unsigned char* buffer() { return onHeap ? heap : cache; }
  const unsigned char* buffer() const { return onHeap ? heap : cache; }
  // Whether the cache holds the `length` bytes at `offset`.
  bool holds(std::int64_t offset, std::int64_t length) const {
    return offset >= cacheStart && offset - cacheStart <= cacheLength - length;
  }
  // Makes the heap cache the one used when the file is longer than the
  // object's own cache and memory allows.
  void useHeapFor(std::int64_t fileLength);

  FileHandle file;
  ReadFunction reader;  // in place of the file when set
  void* readerContext;
  bool unreadable;          // a FIFO, socket or character device: never read
  std::int64_t openLength;  // the length the open told (-1: not told); no read goes past it
  bool identified;          // whether the open told which file it is
  FileIdentity identityOfFile;
  // The file's bytes [cacheStart, cacheStart + cacheLength) are in cache; the
  // fill that read them stopped on pendingError (0: none) where they end.
  std::int64_t cacheStart;
  int cacheLength;
  int nextFill;
  std::int64_t held;  // see hold()
  int pendingError;
  std::int64_t limit;
  std::int64_t cost;
  std::int64_t budget;
  int errorNumber;  // 0: no I/O error
  int keptCount;
  unsigned char* heap;  // null, or heapSize bytes of the heap, kept across opens
  int heapSize;
  bool onHeap;   // the cache in use is the heap's
  int capacity;  // of the cache in use
  // The arrays last, past every field a call sets: a page of them costs the
  // process a fault only once something is read into it.
  std::int64_t keptOffsets[kKeptCount];
  std::uint16_t keptLengths[kKeptCount];
  unsigned char kept[kKeptCount][kKeptSize];
  unsigned char cache[kCacheSize];
};

}  // namespace d88image

#endif  // D88CUT_IMAGE_D88_SOURCE_H
