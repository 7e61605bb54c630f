/* The floor for --list: reads every byte of each file named through one
 * 128 KiB buffer and does nothing with them. (cat maps a fresh buffer for
 * every file, which a fair floor does not pay.) Exits 1 on the first file
 * it cannot open or read. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
  static unsigned char buffer[128 * 1024];
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    }
    if (got < 0 || close(fd) != 0) return 1;
  }
  return 0;
}
