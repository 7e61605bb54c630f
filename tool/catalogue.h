// The files cut from DISK B and DISK C: where each one lies and how long it
// is. Every cut reads 256-byte sectors (size code 1) from the start of its
// run, with the track's sectors numbered R 1 to 16.
#ifndef D88CUT_TOOL_CATALOGUE_H
#define D88CUT_TOOL_CATALOGUE_H

#include <cstdio>

// A file cut from a run of sectors that begins at sector ID (c, h, r, n) of
// track index `track`; the file is `length` bytes from `skip` bytes in.
struct NamedCut {
  const char* name;
  int track, c, h, r, n, skip, length;
};

// One row of a run table: the run begins at sector R `firstSector` of track
// index `track`, whose cylinder is track / 2 and head track % 2.
struct CutRun {
  int track;
  int firstSector;
  int length;
};

// A run table of `count` rows and the printf format that names its row k
// ("MA%03d").
struct RunTable {
  const char* nameFormat;
  const CutRun* rows;
  int count;
};

constexpr int kCatalogueSizeCode = 1;
constexpr int kCatalogueFirstSector = 1;
constexpr int kCatalogueLastSector = 16;

extern const NamedCut kDiskCCuts[2];
extern const NamedCut kDiskBCuts[3];
extern const CutRun kMaRuns[10];
extern const CutRun kMbRuns[10];
extern const RunTable kDiskBRunTables[2];

enum class CatalogueDisk { kDiskB, kDiskC };

// The one walk over a disk's catalogue: calls visit(cut) for each file, in
// the order the tool cuts them, with the runs' rows named and placed.
template <typename Visit>
void forEachCatalogueFile(CatalogueDisk disk, Visit&& visit) {
  if (disk == CatalogueDisk::kDiskC) {
    for (const NamedCut& cut : kDiskCCuts) {
      visit(cut);
    }
    return;
  }
  for (const NamedCut& cut : kDiskBCuts) {
    visit(cut);
  }
  for (const RunTable& table : kDiskBRunTables) {
    for (int k = 0; k < table.count; ++k) {
      const CutRun& row = table.rows[k];
      char name[16];
      std::snprintf(name, sizeof name, table.nameFormat, k);
      visit(NamedCut{name, row.track, row.track >> 1, row.track & 1, row.firstSector,
                     kCatalogueSizeCode, 0, row.length});
    }
  }
}

#endif  // D88CUT_TOOL_CATALOGUE_H
