// Cutting one file of the catalogue out of a run of sectors.
#ifndef D88CUT_TOOL_CUT_FILE_H
#define D88CUT_TOOL_CUT_FILE_H

#include "catalogue.h"
#include "marked_sectors.h"

// What a run gave for a file.
struct CutBytes {
  enum class Status { kMissing, kShort, kComplete };
  Status status = Status::kMissing;
  int fromDisk = 0;                      // bytes of the file that came from the disk
  const unsigned char* bytes = nullptr;  // the file's `length` bytes, in cutBuffer
  MarkedSectors marked;                  // among the sectors whose bytes are in the file
};

// Reads the run of sectors of `cut` into cutBuffer and makes the file's
// bytes as the tool writes them: `length` bytes from `skip` bytes in, zeros
// past what the run read. Missing when the run's first sector cannot be read
// in full. False when the image could not be read (image.ioError() is then
// set).
bool readCut(const NamedCut& cut, CutBytes* result);

enum class CutResult {
  kMissing,    // the run's first sector cannot be read in full: nothing written
  kReadError,  // the image could not be read: nothing written, the error still set
  kCut,        // the file was cut (written, or its failure reported)
  kCutShort,   // the same, from a run that ended early (the rest zeros)
};

// Reads `cut` (readCut) and writes it to the file of its name in the
// current directory, after a "cutting ... NAME" line; a short run, and
// sectors the image marks as bad (written as the image holds them), are
// warned of on standard error.
//
// The file reaches its name only complete: it is written under a temporary
// name that nothing else can hold and renamed over the name. Whatever is
// there is replaced, never written through (a link is replaced, its target
// left alone); an existing file keeps its permission bits, never a set-ID
// or sticky bit. A directory, a
// file the user may not write, the image itself, or a file that cannot be
// created, written or renamed is reported on standard error and counted as
// a failure, and no temporary is left behind.
CutResult cutFile(const NamedCut& cut);

#endif  // D88CUT_TOOL_CUT_FILE_H
