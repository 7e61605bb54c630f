// d88cut --extract: writes the files of the file system of every disk of
// each image (or of disk N) into DIR/STEM/PATH, or DIR/STEM/disk-K/PATH
// when the image file holds more than one disk (docs/d88cut.1.in,
// EXTRACTING). STEM is the image's (image_stem.h), PATH the entry's host
// path; every file written as the cut writes its files (output_file.h).
#ifndef D88CUT_TOOL_EXTRACT_H
#define D88CUT_TOOL_EXTRACT_H

#include "options.h"
#include "report.h"
#include "workspace.h"

// Extracts the images of `options` in turn, an image that fails not
// stopping the others. Returns the exit status: 1 when anything failed (an
// image that cannot be read, has no file system on any disk looked at, a
// file not written, a folder on the way that is a link), else 2 when a file
// written or a disk's FAT or directory has a fault, else 0. Its files go
// through a Directory of its own, which knows the image being read.
int extractImages(Workspace& work, Reporter& out, const Options& options);

#endif  // D88CUT_TOOL_EXTRACT_H
