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

// Opens `path` (UTF-8 on Windows, bytes as they are elsewhere) for reading,
// never waiting (a FIFO without a writer). *readable: whether it is a
// regular file or a block device, not a FIFO, socket or character device.
// kNoFile with *error set when it cannot be opened.
FileHandle openImageFile(const char* path, bool* readable, int* error);
void closeImageFile(FileHandle file);
// Reads up to `length` bytes at `offset`, retrying interrupted calls: the
// bytes delivered before the end of the file or an error (*error then set).
int readImageFile(FileHandle file, std::int64_t offset, unsigned char* out, int length, int* error);
// The file's length in bytes: false with *error set when the system cannot tell.
bool imageFileSize(FileHandle file, std::int64_t* size, int* error);
// Which file it is on its volume: false when the system cannot tell.
bool imageFileIdentity(FileHandle file, FileIdentity* identity);

}  // namespace d88image

#endif  // D88CUT_IMAGE_IMAGE_FILE_H
