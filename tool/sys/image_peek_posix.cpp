// The verdict's reads on POSIX: open(2) with O_NONBLOCK (a FIFO opened by
// mistake does not wait for a writer), fstat(2) to keep to regular files
// and block devices, pread(2) at each offset.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "image_peek.h"

namespace {

// Reads up to `length` bytes at `offset` (fewer where the file ends); the
// count read, -1 on an error.
long readAt(int fd, std::int64_t offset, unsigned char* out, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;
  int fd;
};

}  // namespace

bool peekFile(const char* path, std::vector<PeekRead>& reads, d88image::FileIdentity* identity) {
  const Descriptor file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.fd < 0 || fstat(file.fd, &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) return false;
  identity->volume = static_cast<std::uint64_t>(info.st_dev);
  identity->file = static_cast<std::uint64_t>(info.st_ino);
  for (PeekRead& read : reads) {
    const long got = readAt(file.fd, read.offset, read.out, read.length);
    if (got < 0) return false;
    read.got = static_cast<std::size_t>(got);
  }
  return true;
}
