#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "image_file.h"

namespace d88image {

static_assert(sizeof(off_t) >= 8, "build with _FILE_OFFSET_BITS=64");

FileHandle openImageFile(const char* path, ImageFileFacts* facts, int* error) {
  // O_NONBLOCK: opening a FIFO returns at once rather than waiting for a
  // writer. Cleared again for a device that is read, so that reads wait for
  // the data as they always do; a regular file's reads never heed it.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return kNoFile;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    *error = errno;
    ::close(fd);
    return kNoFile;
  }
  facts->readable = !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) && !S_ISCHR(info.st_mode);
  // A block device has no st_size: its length is asked by a seek.
  facts->size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : -1;
  facts->identified = true;
  facts->identity.volume = static_cast<std::uint64_t>(info.st_dev);
  facts->identity.file = static_cast<std::uint64_t>(info.st_ino);
  if (!facts->readable || S_ISREG(info.st_mode)) {
    return fd;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *error = errno;
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

void closeImageFile(FileHandle file) { ::close(static_cast<int>(file)); }

int readImageFile(FileHandle file, std::int64_t offset, unsigned char* out, int length,
                  int* error) {
  int done = 0;
  while (done < length) {
    const ssize_t got =
        pread(static_cast<int>(file), out + done, static_cast<std::size_t>(length - done),
              static_cast<off_t>(offset + done));
    if (got > 0) {
      done += static_cast<int>(got);
    } else if (got == 0) {
      break;  // the end of the file
    } else if (errno != EINTR) {
      *error = errno != 0 ? errno : EIO;
      break;
    }
  }
  return done;
}

bool imageFileSize(FileHandle file, std::int64_t* size, int* error) {
  // A seek to the end: a block device has no st_size. Positioned
  // reads do not use the file's own offset, so moving it costs them nothing.
  const off_t end = lseek(static_cast<int>(file), 0, SEEK_END);
  if (end < 0) {
    *error = errno != 0 ? errno : EIO;
    return false;
  }
  *size = static_cast<std::int64_t>(end);
  return true;
}

}  // namespace d88image
