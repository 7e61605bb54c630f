// The bytes the verdict on a file (image_verdict.h) is made from, read by
// the tool itself: the reader hands on its disk headers' fields, not their
// bytes, nor the first bytes of a file in which it found no disk. The one
// place where POSIX (image_peek_posix.cpp) and Windows
// (image_peek_windows.cpp) differ in this.
#ifndef D88CUT_TOOL_SYS_IMAGE_PEEK_H
#define D88CUT_TOOL_SYS_IMAGE_PEEK_H

#include <cstdint>
#include <vector>

#include "image_verdict.h"

// Which file was read: POSIX st_dev / st_ino, Windows volume serial number
// / file index (as the reader tells of the file it has open).
struct PeekedFile {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
};

struct ImagePeek {
  std::vector<unsigned char> lead;  // the first kVerdictLeadSize bytes, fewer in a shorter file
  std::vector<DiskHeaderBytes> headers;  // kVerdictHeaderSize bytes at each offset asked for
  PeekedFile identity;
};

// Reads from the regular file (or block device) at `path` (UTF-8 on
// Windows) its first bytes and the header at each of `offsets`, without
// waiting on a FIFO or a device; false when it cannot be opened, is no such
// file, or a read fails or ends early.
bool peekImage(const char* path, const std::vector<std::int64_t>& offsets, ImagePeek* peek);

#endif  // D88CUT_TOOL_SYS_IMAGE_PEEK_H
