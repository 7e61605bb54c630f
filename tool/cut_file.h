// Cutting one file of the catalogue out of a run of sectors.
#ifndef D88CUT_TOOL_CUT_FILE_H
#define D88CUT_TOOL_CUT_FILE_H

// Reads the run of sectors that begins at sector ID (c, h, r, n) of track
// index `track` into cutBuffer and writes `length` bytes of it, from `skip`
// bytes in, to the file `name` in the current directory.
//
// Returns false, printing nothing and creating nothing, when the run's first
// sector cannot be read in full; true otherwise. A run that ends early still
// gives a file of full length: past the bytes the run read it holds zeros,
// and a warning on standard error says how much came from the disk.
//
// A new file is created exclusively and removed again if it cannot be
// written in full. An existing file is replaced only by a complete new one:
// the new one is written under a temporary name and renamed over `name`, so
// a failure leaves the earlier file as it was. A file that cannot be
// created, written or closed is reported on standard error and counted in
// cutFailures().
bool cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length);

// The number of files that could not be written since the last reset.
int cutFailures();
void resetCutFailures();

#endif  // D88CUT_TOOL_CUT_FILE_H
