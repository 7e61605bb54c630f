// The bytes the verdict on a file (image_verdict.h) is made from, read by
// the tool itself: the reader hands on its disk headers' fields, not their
// bytes, nor the first bytes of a file in which it found no disk. The one
// place where POSIX (image_peek_posix.cpp) and Windows
// (image_peek_windows.cpp) differ in this.
#ifndef D88CUT_TOOL_SYS_IMAGE_PEEK_H
#define D88CUT_TOOL_SYS_IMAGE_PEEK_H

#include <d88image/d88_image.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One read: up to `length` bytes at `offset` into `out`; `got` is set to
// the bytes read (fewer where the file ends).
struct PeekRead {
  std::int64_t offset;
  unsigned char* out;
  std::size_t length;
  std::size_t got;
};

// Opens the regular file (or block device) at `path` (UTF-8 on Windows)
// without waiting on a FIFO or a device, makes each read and tells which
// file it read, as the reader tells of the file it has open (POSIX st_dev /
// st_ino, Windows volume serial number / file index). False when it cannot
// be opened, is no such file, or a read fails.
bool peekFile(const char* path, std::vector<PeekRead>& reads, d88image::FileIdentity* identity);

#endif  // D88CUT_TOOL_SYS_IMAGE_PEEK_H
