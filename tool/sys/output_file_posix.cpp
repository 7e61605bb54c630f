// Writing an output file on POSIX systems: an exclusive open of a random
// name beside the final one, rename(2) over it, signal handlers that remove
// the temporary, SIGPIPE and SIGXFSZ ignored.
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>  // getentropy on macOS (glibc has it in unistd.h too)
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "output_file.h"
#include "temporary_name.h"

namespace output {
namespace {

bool imageKnown = false;
dev_t imageDevice = 0;
ino_t imageInode = 0;

// The temporary being written, for the signal handler: its path is stored
// before the file is created, and `active` set once it exists. Both change
// only while the cleanup signals are held off (HeldSignals), so that the
// handler never runs between a change of the file and that of the flag.
char activePath[kMaxPathLength];
volatile sig_atomic_t active = 0;

// The signals whose handler removes the temporary.
sigset_t cleanupSignals;

// Holds off the cleanup signals for its lifetime; one that arrives
// meanwhile is handled when it ends, with the flag telling the truth.
class HeldSignals {
 public:
  HeldSignals() { sigprocmask(SIG_BLOCK, &cleanupSignals, &saved); }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &saved, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  HeldSignals(HeldSignals&&) = delete;
  HeldSignals& operator=(HeldSignals&&) = delete;

 private:
  sigset_t saved{};
};

// A 64-bit value nobody can predict: a generator (splitmix64) seeded once
// from the system's entropy, with the clock and process as a fallback.
std::uint64_t nextRandom() {
  static std::uint64_t state = [] {
    std::uint64_t seed = 0;
    if (getentropy(&seed, sizeof seed) != 0) {
      seed = static_cast<std::uint64_t>(std::time(nullptr)) ^
             (static_cast<std::uint64_t>(getpid()) << 32);
    }
    return seed;
  }();
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Async-signal-safe: unlink(2) and raise(3) only.
extern "C" void removeTemporaryAndDie(int signalNumber) {
  if (active != 0) {
    unlink(activePath);
  }
  // The handler was installed with SA_RESETHAND: the signal raised again is
  // delivered, with its default action, as soon as the handler returns.
  raise(signalNumber);
}

}  // namespace

bool makeDirectory(const char* path, int* error) {
  if (mkdir(path, 0777) == 0 || errno == EEXIST) {
    return true;  // whether it is a directory, entering it tells
  }
  *error = errno;
  return false;
}

bool enterDirectory(const char* path, int* error) {
  if (chdir(path) == 0) {
    return true;
  }
  *error = errno;
  return false;
}

const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

bool holdDirectory(const char* path, int* error) {
  // Twice at most: a directory made by another process between the look
  // and the mkdir is looked at again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat info {};
    if (lstat(path, &info) == 0) {
      if (S_ISDIR(info.st_mode)) return true;
      *error = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
      return false;
    }
    if (errno != ENOENT) {
      *error = errno;
      return false;
    }
    if (mkdir(path, 0777) == 0) return true;
    if (errno != EEXIST) {
      *error = errno;
      return false;
    }
  }
  *error = EEXIST;
  return false;
}

bool setModifiedTime(Handle handle, const FileTime& time, int* error) {
  std::tm local{};
  local.tm_year = time.year - 1900;
  local.tm_mon = time.month - 1;
  local.tm_mday = time.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  local.tm_isdst = -1;  // the zone's rule for that day decides
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) {
    *error = EINVAL;
    return false;
  }
  struct timespec times[2]{};
  times[0].tv_sec = when;
  times[1].tv_sec = when;
  if (futimens(static_cast<int>(handle), times) != 0) {
    *error = errno;
    return false;
  }
  return true;
}

void rememberImage(const d88image::FileIdentity& image) {
  imageKnown = true;
  imageDevice = static_cast<dev_t>(image.volume);
  imageInode = static_cast<ino_t>(image.file);
}

void installSignalHandling() {
  // A closed pipe on standard output or error, or the file-size limit, is
  // a failed write the tool reports; it must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  sigemptyset(&cleanupSignals);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&cleanupSignals, signalNumber);
  }
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndDie;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = cleanupSignals;  // one cleanup at a time
    sigaction(signalNumber, &action, nullptr);
  }
}

bool inspect(const char* name, Existing* existing, int* error) {
  *existing = Existing{};
  struct stat info {};
  if (lstat(name, &info) != 0) {
    if (errno == ENOENT) {
      return true;
    }
    *error = errno;
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    *error = EISDIR;
    return false;
  }
  if (imageKnown && info.st_dev == imageDevice && info.st_ino == imageInode) {
    existing->isImage = true;
    return true;
  }
  // A link (or FIFO, or device) is replaced, never written through, so only
  // a regular file's own permissions matter.
  if (S_ISREG(info.st_mode)) {
    if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
      *error = errno;
      return false;
    }
    // The permission bits only: a set-ID or sticky bit planted on a file
    // in a directory others may write must not reach a file of this user's
    // (or root's) with the image's bytes in it, as cp and install do.
    existing->keepMode = true;
    existing->mode = static_cast<unsigned>(info.st_mode) & 0777U;
  }
  return true;
}

Handle createTemporary(const char* name, const Existing& existing, char* path, int* error) {
  // A file that replaces another stays private until it has that one's
  // permission bits; a new one gets 0666 less the umask, as "wb" gives.
  const mode_t mode = existing.keepMode ? 0600 : 0666;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    if (!temporaryName(name, nextRandom(), path, kMaxPathLength)) {
      *error = ENAMETOOLONG;
      return kNoHandle;
    }
    int fd = -1;
    int openError = 0;
    {
      const HeldSignals held;
      std::memcpy(activePath, path, kMaxPathLength);
      fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      openError = errno;
      if (fd >= 0) {
        active = 1;
      }
    }
    if (fd >= 0) {
      return fd;
    }
    if (openError != EEXIST) {
      *error = openError;
      return kNoHandle;
    }
  }
  *error = EEXIST;
  return kNoHandle;
}

bool writeAll(Handle handle, const unsigned char* bytes, int length, int* error) {
  const int fd = static_cast<int>(handle);
  std::size_t left = static_cast<std::size_t>(length);
  while (left > 0) {
    const ssize_t wrote = ::write(fd, bytes, left);
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      *error = errno;
      return false;
    }
    bytes += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  return true;
}

bool finish(Handle handle, const char* path, const char* name, const Existing& existing, int* error,
            FinishStep* failed) {
  const int fd = static_cast<int>(handle);
  if (existing.keepMode && fchmod(fd, static_cast<mode_t>(existing.mode)) != 0) {
    *error = errno;
    ::close(fd);
    *failed = FinishStep::kKeepMode;
    return false;
  }
  if (::close(fd) != 0) {
    *error = errno;
    *failed = FinishStep::kWriteOut;
    return false;
  }
  const HeldSignals held;
  if (std::rename(path, name) != 0) {
    *error = errno;
    *failed = FinishStep::kReplace;
    return false;
  }
  active = 0;
  return true;
}

void discard(Handle handle, const char* path) {
  if (handle != kNoHandle) {
    ::close(static_cast<int>(handle));
  }
  const HeldSignals held;
  unlink(path);
  active = 0;
}

}  // namespace output
