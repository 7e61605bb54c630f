// The platform file under the reader: an image file opened for positioned
// reads. One seam, image_file_posix.cpp / image_file_windows.cpp.
#ifndef D88CUT_IMAGE_IMAGE_FILE_H
#define D88CUT_IMAGE_IMAGE_FILE_H

#include <cstdint>

#include <d88image/d88_image.h>

namespace d88image {

// A handle to an open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// What the open of a file told of it, with no further call.
struct ImageFileFacts {
  // A regular file or a block device, not a FIFO, socket or character device.
  bool readable;
  // A regular file's length at the open; -1 where the open does not tell
  // (a device: imageFileSize asks).
  std::int64_t size;
  // Which file it is (identified false when the system did not tell).
  bool identified;
  FileIdentity identity;
};

// Opens `path` (UTF-8 on Windows, bytes as they are elsewhere) for reading,
// never waiting (a FIFO without a writer), and tells *facts of it. kNoFile
// with *error set when it cannot be opened.
FileHandle openImageFile(const char* path, ImageFileFacts* facts, int* error);
void closeImageFile(FileHandle file);
// Reads up to `length` bytes at `offset`, retrying interrupted calls: the
// bytes delivered before the end of the file or an error (*error then set).
int readImageFile(FileHandle file, std::int64_t offset, unsigned char* out, int length, int* error);
// The file's length in bytes: false with *error set when the system cannot tell.
bool imageFileSize(FileHandle file, std::int64_t* size, int* error);

}  // namespace d88image

#endif  // D88CUT_IMAGE_IMAGE_FILE_H
