// D88Stream: the byte stream under D88Image. It owns the FILE* and a cache
// of the file's bytes and gives the reader what the C library does not:
//
// - 64-bit absolute seeks that behave alike on every system;
// - the stream's position as far as it is known (unknown after any error or
//   short read); a seek costs nothing by itself, and a read within the
//   cache no system call, where the C library's buffer makes a seek of each;
// - positioned reads of the disk headers that leave the cache alone;
// - a limit: the end of the disk being read, past which the stream behaves
//   exactly as if the file ended there;
// - a budget: a bound on what all the reads of one file may cost;
// - a sticky I/O error (a failed seek, or a read that stopped on an error
//   rather than at the end of the file) with the system's reason.
//
// A walk over a track's records reads them through a window of kWindowSize
// bytes, so that a header and the data it skips cost one copy out of the
// stream's cache, not a read and a seek each.
#ifndef D88CUT_IMAGE_D88_STREAM_H
#define D88CUT_IMAGE_D88_STREAM_H

#include <cstdint>
#include <cstdio>

namespace d88image {

class D88Stream {
 public:
  // The stream's cache of the file's bytes: kFirstFill after a move (about
  // two tracks: a walk goes back to its track's start for every sector, and
  // that start is then still there), doubling up to kBufferSize while the
  // reads go straight on through a disk.
  static constexpr int kBufferSize = 65536;
  static constexpr int kFirstFill = 8192;
  static constexpr int kWindowSize = 4096;
  static constexpr int kRecordHeaderSize = 16;
  static constexpr std::int64_t kNoLimit = INT64_MAX;

  // One walk over a track's records: the bytes [windowStart, windowStart +
  // windowLength) of the file are in `window`; the current record starts
  // `recordAt` bytes after windowStart (possibly past the window's end).
  struct Walk {
    std::int64_t windowStart;
    int windowLength;
    int recordAt;
    unsigned char window[kWindowSize];
  };

  D88Stream();
  ~D88Stream();
  D88Stream(const D88Stream&) = delete;
  D88Stream& operator=(const D88Stream&) = delete;
  D88Stream(D88Stream&&) = delete;
  D88Stream& operator=(D88Stream&&) = delete;

  // Opens the file for binary reading, at position 0, with no limit and no
  // error. Closes any file already open first. The open never waits (a FIFO
  // without a writer), and a file that is not a regular file or a block
  // device (a FIFO, a socket, a character device such as a terminal) is
  // never read: it stays open, with the I/O error ESPIPE set for good, and
  // every seek and read fails.
  bool open(const char* path);
  // Takes over a stream already open for binary reading, as open() would
  // set it up: one of the caller's own making, such as a stream that fails
  // on demand. Null closes.
  bool adopt(std::FILE* stream);
  void close();
  bool isOpen() const { return file != nullptr; }
  // The open file, for a caller that asks the system about it (fstat of
  // its descriptor); null when none is open. Not for reading or seeking.
  std::FILE* openFile() const { return file; }

  // Reads end at file offset `end` as if the file ended there.
  void setLimit(std::int64_t end) { limit = end; }

  // What the stream's work has cost since it was opened: the bytes its
  // reads asked for, kSeekCost for each seek that moved it, kRecordCost for
  // each record header a walk looked at. Once it reaches the budget, every
  // seek, read and cache fill (readAt's excepted: a file's headers are a
  // few) behaves as at the end of the file, with no I/O error: the bound on
  // what any file can make the reader do, whatever its disks and tracks
  // hold. A walk still steps through the headers the cache or its window
  // already holds: that costs no I/O, and the cache is bounded.
  static constexpr std::int64_t kSeekCost = 16384;
  static constexpr std::int64_t kRecordCost = 32;
  // From now on, `units` more (kNoLimit: no bound).
  void setBudget(std::int64_t units) {
    budget = units == kNoLimit || units > kNoLimit - cost ? kNoLimit : cost + units;
  }
  bool budgetReached() const { return cost >= budget; }

  // Moves to file offset `target` (0 or more); false, and the I/O error set,
  // when the system refuses the seek.
  bool seekTo(std::int64_t target);
  // Moves forward to `target` by reading (a short gap, cheaper than a seek
  // that empties the buffer), or seeks to it.
  bool skipTo(std::int64_t target);
  // Reads up to `length` bytes at the current position; returns the bytes
  // delivered, fewer at the end of the file, the limit or an error.
  int readSome(unsigned char* out, int length);
  bool readFully(unsigned char* out, int length) { return readSome(out, length) == length; }
  // Reads up to `length` bytes at file offset `offset` in one system call
  // where the system has one (pread), leaving the stream's buffer and
  // position as they were; elsewhere, and on a stream that cannot seek, by
  // a seek and a read. For the disk headers: a scan of 64 disks costs 64
  // small reads, not a seek and a buffer's worth of reads each.
  int readAt(std::int64_t offset, unsigned char* out, int length);

  bool ioError() const { return errorNumber != 0; }
  int ioErrorNumber() const { return errorNumber; }
  // The system's words for the first I/O error since the last clear.
  const char* ioErrorReason() const;
  void clearIoError();

  // The file's length in bytes, -1 if the system cannot tell; the position
  // is unknown afterwards.
  std::int64_t size();

  // Starts a walk at the record at file offset `start`.
  bool startWalk(Walk& walk, std::int64_t start);
  // The 16-byte header of the current record, or null where the file (or
  // the limit) ends inside it.
  const unsigned char* header(Walk& walk);
  // Steps over the current record's header and `dataSize` bytes of data.
  static void skipRecord(Walk& walk, int dataSize) {
    walk.recordAt += kRecordHeaderSize + dataSize;
  }

 private:
  bool fillWindow(Walk& walk);
  const unsigned char* cachedHeader(Walk& walk);
  bool fillCache();
  void fail(int number);

  std::FILE* file;  // unbuffered: the cache below is the stream's buffer
  // Whether the system can seek the file; if not (a pipe), every read goes
  // straight to it and a seek elsewhere fails at once, as the system's does.
  bool seekable;
  // The offset the next read starts at, as far as the stream knows it; -1
  // if unknown.
  std::int64_t position;
  // The file's own offset, where the system's next read starts; -1 if
  // unknown.
  std::int64_t filePosition;
  // The file's bytes [cacheStart, cacheStart + cacheLength) are in cache;
  // the read that filled it stopped on pendingError (0: none) where they end.
  std::int64_t cacheStart;
  int cacheLength;
  int nextFill;
  int pendingError;
  std::int64_t limit;
  std::int64_t cost;
  std::int64_t budget;
  int errorNumber;  // 0: no I/O error
  bool unreadable;  // a FIFO, socket or character device: never read
  unsigned char cache[kBufferSize];
};

}  // namespace d88image

#endif  // D88CUT_IMAGE_D88_STREAM_H
