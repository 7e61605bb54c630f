#include "catalogue.h"

#include <iterator>

namespace {

constexpr NamedCut kDiskCFiles[] = {
    // name, track index, C, H, R, length; then the sectors read
    {"OPDEMO", 18, 9, 0, 1, 2560},   // track 18, R 1-10
    {"EDDEMO", 18, 9, 0, 11, 2560},  // track 18, R 11-16; track 19, R 1-4
};

constexpr NamedCut kDiskBFiles[] = {
    {"VIZIVE", 9, 4, 1, 5, 1024},    // track 9, R 5-8
    {"ZEDODA", 53, 26, 1, 13, 768},  // track 53, R 13-15
    {"BACKUP", 67, 33, 1, 9, 1792},  // track 67, R 9-15
    // Twelve sectors a row, each row starting where the one before ended:
    // 120 sectors from track 10, R 1 to track 17, R 8.
    {"MA000", 10, 5, 0, 1, 3072},
    {"MA001", 10, 5, 0, 13, 3072},
    {"MA002", 11, 5, 1, 9, 3072},
    {"MA003", 12, 6, 0, 5, 3072},
    {"MA004", 13, 6, 1, 1, 3072},
    {"MA005", 13, 6, 1, 13, 3072},
    {"MA006", 14, 7, 0, 9, 3072},
    {"MA007", 15, 7, 1, 5, 3072},
    {"MA008", 16, 8, 0, 1, 3072},
    {"MA009", 16, 8, 0, 13, 3072},
    // The same shape from track 60, R 1 to track 67, R 8.
    {"MB000", 60, 30, 0, 1, 3072},
    {"MB001", 60, 30, 0, 13, 3072},
    {"MB002", 61, 30, 1, 9, 3072},
    {"MB003", 62, 31, 0, 5, 3072},
    {"MB004", 63, 31, 1, 1, 3072},
    {"MB005", 63, 31, 1, 13, 3072},
    {"MB006", 64, 32, 0, 9, 3072},
    {"MB007", 65, 32, 1, 5, 3072},
    {"MB008", 66, 33, 0, 1, 3072},
    {"MB009", 66, 33, 0, 13, 3072},
};

constexpr bool wellPlaced(const NamedCut* rows, int count) {
  for (int i = 0; i < count; ++i) {
    const NamedCut& row = rows[i];
    if (row.c != row.track / 2 || row.h != row.track % 2 || row.length > kLongestCut) return false;
  }
  return true;
}
static_assert(wellPlaced(kDiskCFiles, static_cast<int>(std::size(kDiskCFiles))) &&
                  wellPlaced(kDiskBFiles, static_cast<int>(std::size(kDiskBFiles))),
              "each row's C and H are its track's, and no file is longer than kLongestCut");

}  // namespace

Catalogue catalogueOf(CatalogueDisk disk) {
  if (disk == CatalogueDisk::kDiskC) {
    return {kDiskCFiles, static_cast<int>(std::size(kDiskCFiles))};
  }
  return {kDiskBFiles, static_cast<int>(std::size(kDiskBFiles))};
}
