// The files cut from DISK B and DISK C: where each one lies and how long it
// is. Every cut reads 256-byte sectors (size code 1) from the start of its
// run, with the track's sectors numbered R 1 to 16.
#ifndef D88CUT_TOOL_CATALOGUE_H
#define D88CUT_TOOL_CATALOGUE_H

// A file cut from a run of sectors that begins at sector ID (c, h, r, n) of
// track index `track`; the file is `length` bytes from `skip` bytes in.
struct NamedCut {
  const char* name;
  int track, c, h, r, n, skip, length;
};

// One row of a run table: the run begins at sector R `firstSector` of track
// index `track`, whose cylinder is track / 2 and head track % 2. A row whose
// first sector is 0 ends the table.
struct CutRun {
  int track;
  int firstSector;
  int length;
};

// A run table and the printf format that names its row k ("MA%03d").
struct RunTable {
  const char* nameFormat;
  const CutRun* rows;
};

constexpr int kCatalogueSizeCode = 1;
constexpr int kCatalogueFirstSector = 1;
constexpr int kCatalogueLastSector = 16;

extern const NamedCut kDiskCCuts[2];
extern const NamedCut kDiskBCuts[3];
extern const CutRun kMaRuns[11];
extern const CutRun kMbRuns[11];
extern const RunTable kDiskBRunTables[2];

#endif  // D88CUT_TOOL_CATALOGUE_H
