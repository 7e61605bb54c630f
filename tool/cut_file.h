// Cutting one file of the catalogue out of a run of sectors.
#ifndef D88CUT_TOOL_CUT_FILE_H
#define D88CUT_TOOL_CUT_FILE_H

#include "catalogue.h"
#include "marked_sectors.h"
#include "output_file.h"
#include "report.h"
#include "workspace.h"

// What a run gave for a file.
struct CutBytes {
  enum class Status { kMissing, kShort, kComplete };
  Status status = Status::kMissing;
  int fromDisk = 0;                      // bytes of the file that came from the disk
  const unsigned char* bytes = nullptr;  // the file's `length` bytes, in the buffer
  MarkedSectors marked;                  // among the sectors whose bytes are in the file
};

// Reads the run of sectors of `cut` into the workspace's buffer and makes
// the file's bytes as the tool writes them: `length` bytes, zeros past what
// the run read. Missing when the run's first sector cannot be read in full.
// False when the image could not be read (its error is then left set).
bool readCut(Workspace& work, const NamedCut& cut, CutBytes* result);

// What became of one file.
struct CutOutcome {
  enum class Kind {
    kComplete,
    kShort,       // written, the rest zeros
    kMissing,     // the run's first sector cannot be read in full: nothing written
    kReadError,   // the image could not be read: nothing written, its error left set
    kWriteError,  // not written, or not replaced (reported)
  };
  Kind kind = Kind::kMissing;
  int marked = 0;  // sectors the image marks as bad among those in the file
};

// Reads `cut` (readCut) and writes it to the file of its name in `files`
// (the current directory), after a "cutting ... NAME" line; a short run, and
// sectors the image marks as bad (written as the image holds them), are
// warned of on standard error, and so is a file that fails.
//
// The file reaches its name only complete: it is written under a temporary
// name that nothing else can hold and renamed over the name. Whatever is
// there is replaced, never written through (a link is replaced, its target
// left alone); an existing file keeps its permission bits, never a set-ID
// or sticky bit, and is left as it was when they cannot be kept. A
// directory, a file the user may not write, the image itself, or a file
// that cannot be created, written or renamed is a write error, and no
// temporary is left behind.
CutOutcome cutFile(Workspace& work, Reporter& out, output::Directory& files, const NamedCut& cut);

// Tells on standard error why output::finish() failed for the file `name`
// at step `failed` with the system's `error`.
void tellFinishFailure(Reporter& out, const char* name, output::FinishStep failed, int error);

#endif  // D88CUT_TOOL_CUT_FILE_H
