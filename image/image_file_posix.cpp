#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "image_file.h"

namespace d88image {

static_assert(sizeof(off_t) >= 8, "build with _FILE_OFFSET_BITS=64");

FileHandle openImageFile(const char* path, bool* readable, int* error) {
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
  *readable = !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) && !S_ISCHR(info.st_mode);
  if (!*readable || S_ISREG(info.st_mode)) {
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
  // A seek to the end, not fstat: a block device has no st_size. Positioned
  // reads do not use the file's own offset, so moving it costs them nothing.
  const off_t end = lseek(static_cast<int>(file), 0, SEEK_END);
  if (end < 0) {
    *error = errno != 0 ? errno : EIO;
    return false;
  }
  *size = static_cast<std::int64_t>(end);
  return true;
}

bool imageFileIdentity(FileHandle file, FileIdentity* identity) {
  struct stat info {};
  if (fstat(static_cast<int>(file), &info) != 0) {
    return false;
  }
  identity->volume = static_cast<std::uint64_t>(info.st_dev);
  identity->file = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

}  // namespace d88image
