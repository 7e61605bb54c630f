// What the catalogue must give for the demo disks: where each file comes
// from on the disk, stated sector by sector, in the order the files are cut.
#ifndef D88CUT_TESTS_CATALOGUE_EXPECTATIONS_H
#define D88CUT_TESTS_CATALOGUE_EXPECTATIONS_H

#include <string>
#include <utility>
#include <vector>

#include "d88_builder.h"

namespace d88 {

// A stretch of sectors R first..last of cylinder C, head H.
struct Stretch {
  int c, h, first, last;
};

struct ExpectedFile {
  std::string name;
  std::vector<Stretch> sectors;
};

// Where each file of the catalogue comes from, in the order it is cut.
inline const std::vector<ExpectedFile> kDiskCFiles = {
    {"OPDEMO", {{9, 0, 1, 10}}},
    {"EDDEMO", {{9, 0, 11, 16}, {9, 1, 1, 4}}},
};

inline std::vector<ExpectedFile> diskBFiles() {
  std::vector<ExpectedFile> files = {
      {"VIZIVE", {{4, 1, 5, 8}}},
      {"ZEDODA", {{26, 1, 13, 15}}},
      {"BACKUP", {{33, 1, 9, 15}}},
  };
  // Each table: 120 sectors from cylinder `base`, head 0, R 1 on, twelve a file.
  const std::vector<std::vector<Stretch>> rows = {
      {{0, 0, 1, 12}},
      {{0, 0, 13, 16}, {0, 1, 1, 8}},
      {{0, 1, 9, 16}, {1, 0, 1, 4}},
      {{1, 0, 5, 16}},
      {{1, 1, 1, 12}},
      {{1, 1, 13, 16}, {2, 0, 1, 8}},
      {{2, 0, 9, 16}, {2, 1, 1, 4}},
      {{2, 1, 5, 16}},
      {{3, 0, 1, 12}},
      {{3, 0, 13, 16}, {3, 1, 1, 8}},
  };
  for (const auto& [prefix, base] : {std::pair<std::string, int>{"MA", 5}, {"MB", 30}}) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      ExpectedFile file{prefix + "00" + std::to_string(k), rows[k]};
      for (Stretch& s : file.sectors) s.c += base;
      files.push_back(file);
    }
  }
  return files;
}

inline Bytes expectedBytes(const ExpectedFile& file) {
  Bytes bytes;
  for (const Stretch& s : file.sectors) {
    for (int r = s.first; r <= s.last; ++r) {
      const Bytes data = d88::patternData(s.c, s.h, r, 256);
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
  }
  return bytes;
}

}  // namespace d88

#endif  // D88CUT_TESTS_CATALOGUE_EXPECTATIONS_H
