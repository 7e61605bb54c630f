/* What the floors share with d88cut's way of writing a file: signals
 * recorded and acted on between calls, temporary names nobody can predict,
 * writability decided from one lstat, all of a file in one writev. Each
 * floor is one C file that includes this once. */
#ifndef D88CUT_BENCH_FLOOR_WRITE_H
#define D88CUT_BENCH_FLOOR_WRITE_H

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t pendingSignal = 0;

static inline void recordSignal(int signalNumber) { pendingSignal = signalNumber; }

/* Removes the temporary (if any) and ends as the recorded signal would. */
static inline void dieOfPendingSignal(const char* temporary) {
  if (temporary != NULL) unlink(temporary);
  signal(pendingSignal, SIG_DFL);
  raise(pendingSignal);
  _exit(128 + pendingSignal);
}

static inline void installSignalHandling(void) {
  static const int cleanup[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  for (size_t i = 0; i < sizeof cleanup / sizeof cleanup[0]; ++i) {
    struct sigaction old;
    /* Set and asked in one call; a signal ignored at the start is given
     * back its SIG_IGN (a second call only then). */
    if (sigaction(cleanup[i], &action, &old) == 0 && old.sa_handler == SIG_IGN) {
      sigaction(cleanup[i], &old, NULL);
    }
  }
}

/* splitmix64, seeded once from the system's entropy. */
static inline uint64_t nextRandom(void) {
  static uint64_t state;
  static int seeded;
  if (!seeded) {
    if (getentropy(&state, sizeof state) != 0) {
      state = (uint64_t)time(NULL) ^ ((uint64_t)getpid() << 32);
    }
    seeded = 1;
  }
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

/* NAME.d88cut-XXXXXXXX into `path` (64 bytes; catalogue names are short). */
static inline void temporaryName(const char* name, char* path) {
  static const char alphabet[] = "0123456789abcdefghijklmnopqrstuv";
  static const char infix[] = ".d88cut-";
  size_t length = strlen(name);
  memcpy(path, name, length);
  memcpy(path + length, infix, sizeof infix - 1);
  length += sizeof infix - 1;
  uint64_t random = nextRandom();
  for (int i = 0; i < 8; ++i, random >>= 5) path[length + i] = alphabet[random & 31U];
  path[length + 8] = '\0';
}

/* Whether the effective user may write the file `info` describes, decided
 * from its mode where that is the whole answer: root may, and an owner
 * whose write bit is set. Otherwise the kernel decides (groups, ACLs). */
static inline int mayWrite(const char* name, const struct stat* info) {
  static uid_t user;
  static int userKnown;
  if (!userKnown) {
    user = geteuid();
    userKnown = 1;
  }
  if (user == 0) return 1;
  if (info->st_uid == user && (info->st_mode & S_IWUSR)) return 1;
  return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0;
}

/* What is at NAME already, as the tool looks at it before it writes: 0
 * (refused) for a directory, the image itself or a file the user may not
 * write; else 1, with *mode and *keepMode the old regular file's bits to
 * give the new one (0666 and 0 where there is none). */
static inline int inspectOld(const char* name, const struct stat* image, mode_t* mode,
                             int* keepMode) {
  struct stat old;
  *mode = 0666;
  *keepMode = 0;
  if (lstat(name, &old) != 0) return errno == ENOENT;
  if (S_ISDIR(old.st_mode)) return 0;
  if (old.st_dev == image->st_dev && old.st_ino == image->st_ino) return 0;
  if (S_ISREG(old.st_mode)) {
    if (!mayWrite(name, &old)) return 0;
    *mode = old.st_mode & 0777;
    *keepMode = 1;
  }
  return 1;
}

/* Creates NAME's exclusive temporary into `temporary` (64 bytes) with
 * `mode`, the old file's bits when `keepMode`: fchmod only where the umask
 * (asked once, into *umaskBits) took some. The open descriptor, or -1. */
static inline int createTemporary(const char* name, char* temporary, mode_t mode, int keepMode,
                                  mode_t* umaskBits, int* umaskKnown) {
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    temporaryName(name, temporary);
    /* Created with the old file's own bits: never more open than that. */
    out = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0 && errno != EEXIST) return -1;
  }
  if (out < 0) return -1;
  if (pendingSignal) dieOfPendingSignal(temporary);
  if (keepMode) {
    if (!*umaskKnown) {
      *umaskBits = umask(0);
      umask(*umaskBits);
      *umaskKnown = 1;
    }
    if ((mode & *umaskBits) != 0 && fchmod(out, mode) != 0) {
      close(out);
      unlink(temporary);
      return -1;
    }
  }
  return out;
}

/* Closes the temporary written (`written` false: it was not) and renames
 * it over NAME, or removes it; a signal met meanwhile ends the run as it
 * would. 1 when NAME holds the new file. */
static inline int finishTemporary(int out, int written, const char* temporary, const char* name) {
  if (close(out) != 0 || !written) {
    unlink(temporary);
    return 0;
  }
  if (pendingSignal) dieOfPendingSignal(temporary);
  if (rename(temporary, name) != 0) {
    unlink(temporary);
    return 0;
  }
  if (pendingSignal) dieOfPendingSignal(NULL);
  return 1;
}

/* Writes all the iovecs, resuming after a short write. */
static inline int writeAllVectors(int fd, struct iovec* vector, int count) {
  while (count > 0) {
    ssize_t wrote = writev(fd, vector, count);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    while (count > 0 && (size_t)wrote >= vector->iov_len) {
      wrote -= (ssize_t)vector->iov_len;
      ++vector;
      --count;
    }
    if (count > 0) {
      vector->iov_base = (char*)vector->iov_base + wrote;
      vector->iov_len -= (size_t)wrote;
    }
  }
  return 1;
}

#endif /* D88CUT_BENCH_FLOOR_WRITE_H */
