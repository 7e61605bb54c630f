/* The tightest floor for the DISK B cut: what no implementation of the job
 * can do without, with the tool's write semantics kept. It reads the disk
 * header and label in one pread and each catalogue file in one pread that
 * spans its sectors, at offsets known in advance (floor_plan.h, made by
 * make_floor_plan from the image), checks the label, and writes the 23
 * files as d88cut does:
 *   - each under a temporary name nobody can predict ("NAME.d88cut-" and
 *     8 random characters), created exclusively (O_EXCL, O_NOFOLLOW), then
 *     renamed over the final name;
 *   - a new file gets 0666 less the umask; one that replaces a regular file
 *     gets that file's permission bits (never set-ID or sticky bits); a
 *     directory, the image itself or a file the user may not write is
 *     refused;
 *   - SIGINT, SIGTERM and SIGHUP remove the temporary being written and end
 *     the program as the signal would (one not ignored at the start);
 *     SIGPIPE and SIGXFSZ are ignored.
 * Every step costs as few system calls as it can: one lstat a file tells
 * existence, type, identity and mode; writability is decided from that
 * lstat unless only the kernel can tell (faccessat then); the signal
 * handler only records the signal, the loop acts on it between calls; the
 * sectors go out in one writev. What d88cut does beyond this is its
 * overhead.
 * Built with FLOOR_BARE (floor_bare), it looks at no old file: no lstat, so
 * no kept permission bits and no refusal of a directory, of the image or of
 * an unwritable file; the exclusive temporary and the rename stay. That is
 * below what the tool must do, and shows what the lstat costs. */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include "floor_plan.h"
#include "floor_write.h"

#define SECTOR 256
#define HEAD_MAX 4096

int main(int argc, char* argv[]) {
  static unsigned char head[HEAD_MAX];
  static unsigned char span[PLAN_MAX_SPAN];
  if (argc != 2) return 1;
  installSignalHandling();
  const int image = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (image < 0) return 1;
  struct stat imageInfo;
  if (fstat(image, &imageInfo) != 0) return 1;

  /* The disk header and the label sector, adjacent in any usual image. */
  const long headLength = PLAN_LABEL_OFFSET + 1 + PLAN_LABEL_LENGTH;
  if (headLength > HEAD_MAX) return 1;
  if (pread(image, head, (size_t)headLength, PLAN_DISK_OFFSET) != headLength) return 1;
  if (memcmp(head + PLAN_LABEL_OFFSET + 1, PLAN_LABEL, PLAN_LABEL_LENGTH) != 0) return 1;
  fputs("DISK B\n", stdout);

  mode_t umaskBits = 0;
  int umaskKnown = 0;
  for (int f = 0; f < PLAN_FILES; ++f) {
    const char* name = kPlan[f].name;
    if (pread(image, span, (size_t)kPlan[f].span, kPlan[f].first) != kPlan[f].span) return 1;

    mode_t mode = 0666;
    int keepMode = 0;
#ifndef FLOOR_BARE
    if (!inspectOld(name, &imageInfo, &mode, &keepMode)) return 1;
#endif

    char temporary[64];
    const int out = createTemporary(name, temporary, mode, keepMode, &umaskBits, &umaskKnown);
    if (out < 0) return 1;

    struct iovec vector[PLAN_MAX_SECTORS];
    for (int s = 0; s < kPlan[f].count; ++s) {
      vector[s].iov_base = span + kPlan[f].sectors[s];
      vector[s].iov_len = SECTOR;
    }
    const int written = writeAllVectors(out, vector, kPlan[f].count);
    if (!finishTemporary(out, written, temporary, name)) return 1;
    printf("cutting ... %s\n", name);
  }
  if (pendingSignal) dieOfPendingSignal(NULL);
  return close(image) == 0 ? 0 : 1;
}
