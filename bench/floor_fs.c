/* The floor for --extract of one image of make_fs_full: what no
 * implementation can do without, with the tool's write semantics kept. Its
 * plan (floor_fs_plan.h, made by make_fs_plan from the image with the
 * library's FileSystem) gives the folder (the image's stem) and, for each
 * file, its name, its date and time and the byte ranges of the image that
 * hold its bytes. It makes sure of the folder (lstat, mkdir when absent,
 * never a link), then for each file reads its ranges with pread into one
 * buffer and writes it as d88cut --extract does (floor_write.h; as
 * bench/floor.c for the cut): lstat of the old file, an exclusive temporary
 * with the old file's permission bits, one write, the entry's date and
 * time (mktime, futimens) where it keeps one, rename over the final name,
 * and an "extracting ... STEM/NAME" line. What the tool does beyond this
 * (detecting the file system, walking its directory and chains) is its
 * overhead. */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include "floor_fs_plan.h"
#include "floor_write.h"

/* Reads `length` bytes at `offset` of the image; false on a short read. */
static int readRange(int image, unsigned char* into, long offset, long length) {
  while (length > 0) {
    const ssize_t got = pread(image, into, (size_t)length, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    into += got;
    offset += got;
    length -= got;
  }
  return 1;
}

/* The folder STEM, a directory of its own: made when absent, refused when
 * it is anything else (a link above all). */
static int holdFolder(const char* folder) {
  struct stat info;
  if (lstat(folder, &info) == 0) return S_ISDIR(info.st_mode);
  return errno == ENOENT && (mkdir(folder, 0777) == 0 || errno == EEXIST);
}

int main(int argc, char* argv[]) {
  static unsigned char data[PLAN_MAX_LENGTH];
  if (argc != 2) return 1;
  installSignalHandling();
  const int image = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (image < 0) return 1;
  struct stat imageInfo;
  if (fstat(image, &imageInfo) != 0) return 1;
  if (!holdFolder(PLAN_STEM)) return 1;

  mode_t umaskBits = 0;
  int umaskKnown = 0;
  for (int f = 0; f < PLAN_FILES; ++f) {
    char name[64];
    if (snprintf(name, sizeof name - 20, "%s/%s", PLAN_STEM, kFiles[f].name) >=
        (int)sizeof name - 20) {
      return 1;
    }
    long at = 0;
    for (int r = kFiles[f].firstRange; r < kFiles[f].firstRange + kFiles[f].rangeCount; ++r) {
      if (!readRange(image, data + at, kRanges[r].offset, kRanges[r].length)) return 1;
      at += kRanges[r].length;
    }

    mode_t mode = 0666;
    int keepMode = 0;
    if (!inspectOld(name, &imageInfo, &mode, &keepMode)) return 1;

    char temporary[64];
    const int out = createTemporary(name, temporary, mode, keepMode, &umaskBits, &umaskKnown);
    if (out < 0) return 1;

    struct iovec vector = {data, (size_t)kFiles[f].length};
    int written = kFiles[f].length == 0 || writeAllVectors(out, &vector, 1);
    if (written && kFiles[f].hasTime) {
      struct tm local;
      memset(&local, 0, sizeof local);
      local.tm_year = kFiles[f].time[0] - 1900;
      local.tm_mon = kFiles[f].time[1] - 1;
      local.tm_mday = kFiles[f].time[2];
      local.tm_hour = kFiles[f].time[3];
      local.tm_min = kFiles[f].time[4];
      local.tm_sec = kFiles[f].time[5];
      local.tm_isdst = -1;
      struct timespec times[2];
      memset(times, 0, sizeof times);
      times[0].tv_sec = times[1].tv_sec = mktime(&local);
      written = times[0].tv_sec != (time_t)-1 && futimens(out, times) == 0;
    }
    if (!finishTemporary(out, written, temporary, name)) return 1;
    printf("extracting ... %s\n", name);
  }
  if (pendingSignal) dieOfPendingSignal(NULL);
  return close(image) == 0 ? 0 : 1;
}
