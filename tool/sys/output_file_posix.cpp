// Writing an output file on POSIX systems: an exclusive open of a random
// name beside the final one, rename(2) over it, signal handlers that remove
// the temporary, SIGPIPE and SIGXFSZ ignored.
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>  // getentropy on macOS (glibc has it in unistd.h too)
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

// The one global outside the entry point: the temporary being written, for
// the signal handler, which can be handed nothing. Where it stands: a
// call that creates being written stands, for the signal handler. A
// call that creates, renames or removes it is a change: whether the file
// exists is known only once the call returns, so a signal that lands
// meanwhile is recorded and acted on then (settle()); at any other moment
// the handler acts at once. No system call is spent on this per file.
enum TemporaryState : int {
  kNoTemporary = 0,  // none exists
  kTemporary = 1,    // `activePath` exists, and is the tool's
  kChanging = 2,     // a call is creating, renaming or removing it
};
char activePath[kMaxPathLength];
volatile sig_atomic_t temporaryState = kNoTemporary;
volatile sig_atomic_t pendingSignal = 0;  // a signal that came during a change

// Async-signal-safe (unlink, sigaction, raise): removes the temporary if
// there is one and ends the tool as `signalNumber` ends it, with its
// default action. Called from the handler, the signal is delivered as soon
// as the handler returns; called outside it, at once.
void endBySignal(int signalNumber) {
  if (temporaryState == kTemporary) {
    std::atomic_signal_fence(std::memory_order_acquire);  // the path, as stored before
    unlink(activePath);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signalNumber, &byDefault, nullptr);
  raise(signalNumber);
}

extern "C" void onCleanupSignal(int signalNumber) {
  if (temporaryState == kChanging) {
    pendingSignal = signalNumber;
    return;
  }
  endBySignal(signalNumber);
}

// Starts a change of the temporary (its path already in `activePath`).
void beginChange() { temporaryState = kChanging; }

// Ends a change: records whether the temporary now exists, then acts on a
// signal that came during it. One that comes after the record finds the
// state true, so the handler acts on it itself.
void settle(bool exists) {
  temporaryState = exists ? kTemporary : kNoTemporary;
  const int signalNumber = pendingSignal;
  if (signalNumber != 0) {
    endBySignal(signalNumber);
  }
}

// Whether the effective user may write the regular file `info` describes
// (false with errno set), as an open for writing would decide. Its mode
// is the whole answer for root and for an owner whose write bit is set;
// otherwise groups and access lists count, which only the system tells.
// (An immutable file passes here, and its rename then fails as the open
// would have: EPERM.)
bool mayWrite(const char* name, const struct stat& info, uid_t user) {
  if (user == 0 || (info.st_uid == user && (info.st_mode & S_IWUSR) != 0)) {
    return true;
  }
  return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0;
}

// The process's umask (reading it means setting it).
mode_t processUmask() {
  const mode_t old = umask(0);
  umask(old);
  return old;
}

// The permission bits a temporary is created with: a replacing file's own
// (the umask may take some), so that it is never more open than the old
// one, but 0600 where they would not let its owner write (not every file
// system lets a file be written through the open that made it read-only);
// a new file's 0666, as "wb" gives.
mode_t creationMode(const Existing& existing) {
  if (!existing.keepMode) {
    return 0666;
  }
  const mode_t mode = static_cast<mode_t>(existing.mode);
  return (mode & S_IWUSR) != 0 ? mode : 0600;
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

// A generator (splitmix64) seeded at the first value from the system's
// entropy, with the clock and process as a fallback.
std::uint64_t Directory::nextRandom() {
  if (!seeded) {
    std::uint64_t seed = 0;
    if (getentropy(&seed, sizeof seed) != 0) {
      seed = static_cast<std::uint64_t>(std::time(nullptr)) ^
             (static_cast<std::uint64_t>(getpid()) << 32);
    }
    randomState = seed;
    seeded = true;
  }
  randomState += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = randomState;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void Directory::rememberImage(const d88image::FileIdentity& identity) {
  imageKnown = true;
  image = identity;
}

void installSignalHandling() {
  // A closed pipe on standard output or error, or the file-size limit, is
  // a failed write the tool reports; it must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  sigset_t cleanupSignals;
  sigemptyset(&cleanupSignals);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&cleanupSignals, signalNumber);
  }
  // Asked first, then set: a signal ignored at the start is never handled,
  // not even for a moment.
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = onCleanupSignal;
    action.sa_mask = cleanupSignals;  // one cleanup at a time
    sigaction(signalNumber, &action, nullptr);
  }
}

bool Directory::inspect(const char* name, Existing* existing, int* error) {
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
  if (imageKnown && info.st_dev == static_cast<dev_t>(image.volume) &&
      info.st_ino == static_cast<ino_t>(image.file)) {
    existing->isImage = true;
    return true;
  }
  // A link (or FIFO, or device) is replaced, never written through, so only
  // a regular file's own permissions matter.
  if (S_ISREG(info.st_mode)) {
    if (!userKnown) {
      user = static_cast<unsigned>(geteuid());
      umaskBits = static_cast<unsigned>(processUmask());  // asked over an existing file only
      userKnown = true;
    }
    if (!mayWrite(name, info, static_cast<uid_t>(user))) {
      *error = errno;
      return false;
    }
    // The permission bits only: a set-ID or sticky bit planted on a file
    // in a directory others may write must not reach a file of this user's
    // (or root's) with the image's bytes in it, as cp and install do.
    existing->keepMode = true;
    existing->mode = static_cast<unsigned>(info.st_mode) & 0777U;
    existing->umask = umaskBits;
  }
  return true;
}

Handle Directory::createTemporary(const char* name, const Existing& existing, char* path,
                                  int* error) {
  const mode_t mode = creationMode(existing);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    if (!temporaryName(name, nextRandom(), path, kMaxPathLength)) {
      *error = ENAMETOOLONG;
      return kNoHandle;
    }
    int fd = -1;
    int openError = 0;
    // The name only, not all its room (4 KiB a file).
    std::memcpy(activePath, path, std::strlen(path) + 1);
    std::atomic_signal_fence(std::memory_order_release);  // the path before the state
    beginChange();
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    openError = errno;
    settle(fd >= 0);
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
  // fchmod only where the bits the file was made with, less the umask, are
  // not the old file's already.
  const mode_t mode = static_cast<mode_t>(existing.mode);
  if (existing.keepMode &&
      (creationMode(existing) & ~static_cast<mode_t>(existing.umask)) != mode &&
      fchmod(fd, mode) != 0) {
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
  beginChange();
  const bool renamed = std::rename(path, name) == 0;
  const int renameError = errno;
  settle(!renamed);  // renamed, it is the finished file, no temporary
  if (!renamed) {
    *error = renameError;
    *failed = FinishStep::kReplace;
    return false;
  }
  return true;
}

void discard(Handle handle, const char* path) {
  if (handle != kNoHandle) {
    ::close(static_cast<int>(handle));
  }
  beginChange();
  unlink(path);
  settle(false);
}

}  // namespace output
