/* The floor for --list of file-system disks: bench/read_loop plus the
 * CRC-32 of every file's bytes. Reads every byte of each image named
 * through one 128 KiB buffer and, as the bytes go by, runs the CRC-32 of
 * each file over the byte ranges that hold it, taken from a plan made
 * beforehand with the library's FileSystem (bench/make_crc_plan.cpp, whose
 * header gives the layout): the floor does only the reads and the CRCs.
 * The CRC is the tool's: reflected, polynomial 0xEDB88320, eight tables
 * and eight bytes at a time (the rest a byte at a time). Prints the exclusive-or of all the CRCs (so that none of
 * the work can be left out), or with -v each file's CRC instead, in the
 * images' order and each image's directory order, one "%08lx" a line.
 * Exits 1 on a plan that does not fit the images named, or on the first
 * image it cannot open or read, or that ends before its files do.
 *
 * usage: read_loop_crc [-v] PLAN IMAGE... */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kHeaderFields = 5, kLayoutFields = 3, kRangeFields = 3 };

/* The plan file, mapped (its pages come straight from the page cache);
 * NULL when it cannot be. */
static const uint32_t* mapPlan(const char* path, size_t* fields) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size % 4 != 0 || info.st_size == 0) return NULL;
  void* plan = mmap(NULL, (size_t)info.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (close(fd) != 0 || plan == MAP_FAILED) return NULL;
  *fields = (size_t)info.st_size / 4;
  return plan;
}

int main(int argc, char* argv[]) {
  static unsigned char buffer[128 * 1024];
  static uint32_t t[8][256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (int k = 1; k < 8; ++k) {
    for (int n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFU];
  }
  const int verbose = argc > 1 && strcmp(argv[1], "-v") == 0;
  const int first = 2 + verbose;
  if (argc < first) return 1;
  size_t fields = 0;
  const uint32_t* plan = mapPlan(argv[first - 1], &fields);
  if (plan == NULL || fields < kHeaderFields || memcmp(plan, "D8CR", 4) != 0) return 1;
  const size_t images = plan[1];
  const size_t layouts = plan[2];
  const size_t ranges = plan[3];
  if (images != (size_t)(argc - first) ||
      fields != kHeaderFields + images + kLayoutFields * layouts + kRangeFields * ranges) {
    return 1;
  }
  const uint32_t* imageLayout = plan + kHeaderFields;
  const uint32_t* layout = imageLayout + images;
  const uint32_t* range = layout + kLayoutFields * layouts;
  uint32_t* crcs = malloc(sizeof *crcs * (plan[4] + 1));
  if (crcs == NULL) return 1;

  uint32_t all = 0;
  for (size_t i = 0; i < images; ++i) {
    if (imageLayout[i] >= layouts) return 1;
    const uint32_t* l = layout + kLayoutFields * imageLayout[i];
    if ((size_t)l[0] + l[1] > ranges || l[2] > plan[4]) return 1;
    const uint32_t* r = range + kRangeFields * (size_t)l[0];
    const uint32_t* end = r + kRangeFields * (size_t)l[1];
    const uint32_t files = l[2];
    for (uint32_t f = 0; f < files; ++f) crcs[f] = 0xFFFFFFFFU;
    const int fd = open(argv[first + (int)i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    /* The bytes base .. base + got of the image are in the buffer: each
     * range that begins before their end gets the part of it they hold. */
    uint64_t base = 0;
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
      const uint64_t top = base + (uint64_t)got;
      for (; r < end && r[0] < top; r += kRangeFields) {
        const uint64_t from = r[0] > base ? r[0] : base;
        const uint64_t to = (uint64_t)r[0] + r[1] < top ? (uint64_t)r[0] + r[1] : top;
        if (r[2] >= files) return 1;
        uint32_t c = crcs[r[2]];
        const unsigned char* p = buffer + (from - base);
        const unsigned char* const stop = buffer + (to - base);
        for (; stop - p >= 8; p += 8) {
          const uint32_t one = c ^ ((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                                    (uint32_t)p[3] << 24);
          const uint32_t two =
              (uint32_t)p[4] | (uint32_t)p[5] << 8 | (uint32_t)p[6] << 16 | (uint32_t)p[7] << 24;
          c = t[7][one & 0xFFU] ^ t[6][(one >> 8) & 0xFFU] ^ t[5][(one >> 16) & 0xFFU] ^
              t[4][one >> 24] ^ t[3][two & 0xFFU] ^ t[2][(two >> 8) & 0xFFU] ^
              t[1][(two >> 16) & 0xFFU] ^ t[0][two >> 24];
        }
        for (; p < stop; ++p) c = t[0][(c ^ *p) & 0xFFU] ^ (c >> 8);
        crcs[r[2]] = c;
        if ((uint64_t)r[0] + r[1] > top) break; /* it goes on in the next read */
      }
      base = top;
    }
    if (got < 0 || close(fd) != 0 || r < end) return 1;
    for (uint32_t f = 0; f < files; ++f) {
      all ^= crcs[f] ^ 0xFFFFFFFFU;
      if (verbose) printf("%08lx\n", (unsigned long)(crcs[f] ^ 0xFFFFFFFFU));
    }
  }
  free(crcs);
  if (!verbose) printf("%08lx\n", (unsigned long)all);
  return fflush(stdout) == 0 ? 0 : 1;
}
