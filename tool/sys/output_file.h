// The file system calls behind writing one output file safely: the one
// place where POSIX and Windows differ (output_file_posix.cpp,
// output_file_windows.cpp). Errors are errno values (Windows' own codes are
// mapped to the nearest one), so that messages give the system's reason
// through strerror on both.
#ifndef D88CUT_TOOL_OUTPUT_FILE_H
#define D88CUT_TOOL_OUTPUT_FILE_H

#include <cstdint>
#include <cstdio>

#include <d88image/d88_image.h>

namespace output {

// Paths are bytes as they are on POSIX, UTF-8 on Windows.

// An open temporary file: a descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = -1;

// Room for any path written: a catalogue name, or an extracted file's
// DIR/STEM/disk-K/SUB/.../NAME, and the temporary's random part.
constexpr int kMaxPathLength = 4096;

// Makes the directory `path` if it is not there (its parent must be);
// false with *error set when it can be neither made nor found.
bool makeDirectory(const char* path, int* error);
// Makes `path` the current directory, where the files are written; false
// with *error set.
bool enterDirectory(const char* path, int* error);

// The base name of `path`: what follows its last directory separator
// ("/"; on Windows also "\\" and a drive's "X:").
const char* baseName(const char* path);

// Makes sure `path` is a directory of its own, never through a link: a
// directory there is used, nothing there is made one (0777 less the umask
// on POSIX). False with *error set: ELOOP for a symbolic link (a junction
// or other reparse point on Windows), ENOTDIR for anything else there, or
// the system's reason.
bool holdDirectory(const char* path, int* error);

// A date and time as a directory entry keeps it, read as local time.
struct FileTime {
  int year, month, day, hour, minute, second;
};

// Sets the modification time of the temporary being written (before
// finish()); false with *error set.
bool setModifiedTime(Handle handle, const FileTime& time, int* error);

// Makes SIGINT, SIGTERM and SIGHUP (Ctrl-C, Ctrl-Break and closing the
// console on Windows) remove the temporary file being written before the
// tool ends as the signal would end it; a signal ignored when the tool
// starts stays ignored. On POSIX, also ignores SIGPIPE and SIGXFSZ for the
// whole run: a write to a closed pipe or past the file-size limit then
// fails (EPIPE, EFBIG) and is reported like any other failed write, and
// the other files are still cut. Called again (a later run in the same
// process), it changes nothing.
void installSignalHandling();

// What the final name holds now.
struct Existing {
  bool isImage = false;  // it is the image being read
  // A regular file whose `mode` the new file keeps: its permission bits
  // (0777, never the set-user-ID, set-group-ID or sticky bit) on POSIX, its
  // hidden, system, archive and not-content-indexed attributes on Windows.
  bool keepMode = false;
  unsigned mode = 0;
  unsigned umask = 0;  // POSIX: the process's umask, with keepMode
};

// Where a run writes its files (the current directory): knows the image,
// so that no output replaces it, and draws the temporaries' names. One per
// run, owned by the entry point and handed down by reference.
class Directory {
 public:
  // Remembers which file the open image is, so that no output replaces it:
  // taken from the open file itself, not from its path, which may name
  // another file by now.
  void rememberImage(const d88image::FileIdentity& identity);

  // Looks at `name` without following a link. False, with *error set, when
  // it cannot be replaced: a directory (EISDIR), or a file the user may not
  // write (EACCES, decided as an open for writing would be: from its mode
  // where that is the whole answer, else by the system).
  bool inspect(const char* name, Existing* existing, int* error);

  // Creates a new temporary file in the directory of `name`, exclusively
  // and under a name nobody can predict (retrying on a collision), and
  // writes its path to `path` (kMaxPathLength bytes). Its permission bits
  // are those a new file gets ("wb" and the umask), or the old file's less
  // the umask (0600 where those would not let the owner write) until
  // finish() gives it the old file's. kNoHandle with *error set on failure.
  //
  // The interrupt cleanup always knows exactly whether the temporary
  // exists: a signal that lands while it is being created, while finish()
  // renames it or discard() removes it is acted on as soon as that call
  // returns.
  Handle createTemporary(const char* name, const Existing& existing, char* path, int* error);

 private:
  // A 64-bit value nobody can predict, for a temporary's name.
  std::uint64_t nextRandom();

  bool imageKnown = false;
  d88image::FileIdentity image{};
  // POSIX: the generator's state, seeded at the first name drawn (Windows
  // draws each value from the system).
  bool seeded = false;
  std::uint64_t randomState = 0;
  // POSIX: the effective user and the umask, asked at the first existing
  // file (a write permission and a kept mode depend on them).
  bool userKnown = false;
  unsigned user = 0;
  unsigned umaskBits = 0;
};

// Writes all `length` bytes; false with *error set.
bool writeAll(Handle handle, const unsigned char* bytes, int length, int* error);

// The step of finish() that failed.
enum class FinishStep {
  kKeepMode,  // the old file's permission bits could not be given to the new one
  kWriteOut,  // the system reported a write error late, on close
  kReplace,   // the temporary could not be renamed over the name
};

// Gives the temporary the old file's permission bits where it keeps them
// and has not got them yet (fchmod only then),
// closes it and renames it over `name`. The handle is closed whatever the
// result. False with *error and *failed set; the temporary is then still
// there, for discard(kNoHandle, path).
bool finish(Handle handle, const char* path, const char* name, const Existing& existing, int* error,
            FinishStep* failed);

// Closes (if open) and removes a temporary that will not be used.
void discard(Handle handle, const char* path);

}  // namespace output

#endif  // D88CUT_TOOL_OUTPUT_FILE_H
