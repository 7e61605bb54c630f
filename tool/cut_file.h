// Cutting one file of the catalogue out of a run of sectors.
#ifndef D88CUT_TOOL_CUT_FILE_H
#define D88CUT_TOOL_CUT_FILE_H

#include "catalogue.h"

enum class CutResult {
  kSkipped,    // the run's first sector cannot be read in full: nothing done
  kReadError,  // the image could not be read: nothing written, the error still set
  kCut,        // the file was cut (written, or its failure reported)
};

// Reads the run of sectors of `cut` into cutBuffer and writes its `length`
// bytes, from `skip` bytes in, to the file of its name in the current
// directory.
//
// A run that ends early still gives a file of full length: past the bytes
// the run read it holds zeros, and a warning on standard error says how
// much came from the disk.
//
// The file reaches its name only complete: it is written under a temporary
// name that nothing else can hold and renamed over the name. Whatever is
// there is replaced, never written through (a link is replaced, its target
// left alone); an existing file keeps its permission bits. A directory, a
// file the user may not write, the image itself, or a file that cannot be
// created, written or renamed is reported on standard error and counted as
// a failure, and no temporary is left behind.
CutResult cutFile(const NamedCut& cut);

#endif  // D88CUT_TOOL_CUT_FILE_H
