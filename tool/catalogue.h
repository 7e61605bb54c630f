// The files cut from DISK B and DISK C: where each one lies and how long it
// is. Every cut reads 256-byte sectors (size code 1) from the start of its
// run, with the track's sectors numbered R 1 to 16.
#ifndef D88CUT_TOOL_CATALOGUE_H
#define D88CUT_TOOL_CATALOGUE_H

// A file of the catalogue: `length` bytes from the start of the run of
// sectors that begins at sector ID (c, h, r, kCatalogueSizeCode) of track
// index `track` (c = track / 2, h = track % 2).
struct NamedCut {
  const char* name;
  int track, c, h, r, length;
};

constexpr int kCatalogueSizeCode = 1;
constexpr int kCatalogueFirstSector = 1;
constexpr int kCatalogueLastSector = 16;
// The longest file of the catalogue.
constexpr int kLongestCut = 3072;

enum class CatalogueDisk { kDiskB, kDiskC };

// A disk's catalogue: `count` rows, in the order the tool cuts them.
struct Catalogue {
  const NamedCut* rows;
  int count;
};

Catalogue catalogueOf(CatalogueDisk disk);

// Calls visit(cut) for each file of the disk's catalogue, in order.
template <typename Visit>
void forEachCatalogueFile(CatalogueDisk disk, Visit&& visit) {
  const Catalogue catalogue = catalogueOf(disk);
  for (int i = 0; i < catalogue.count; ++i) visit(catalogue.rows[i]);
}

#endif  // D88CUT_TOOL_CATALOGUE_H
