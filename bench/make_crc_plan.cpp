// Writes the plan of bench/read_loop_crc for images of make_fs_collection
// (bench/fs_ranges locates each file's bytes with the library's
// FileSystem): for every image, in the order named, the byte ranges of its
// files, sorted by offset, each with the number of its file in directory
// order. Images whose ranges are alike share them (a layout). The floor
// reads each image straight through, so a file's own ranges must come in
// ascending offsets and no two ranges may overlap; a plan that breaks this
// is refused.
//
// The plan, in the machine's byte order, each field 4 bytes:
//   0   "D8CR"
//   4   the number of images, I
//   8   the number of layouts, L
//   12  the number of ranges, R
//   16  the most files of one layout
//   20  I fields: each image's layout
//   then L records of 3 fields: the layout's first range, its number of
//        ranges, its number of files
//   then R records of 3 fields: a range's offset in the image, its length,
//        its file
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "fs_ranges.h"

namespace {

struct PlannedRange {
  std::uint32_t offset;
  std::uint32_t length;
  std::uint32_t file;
  bool operator<(const PlannedRange& o) const {
    return std::tie(offset, length, file) < std::tie(o.offset, o.length, o.file);
  }
};

struct Layout {
  std::vector<PlannedRange> ranges;
  std::uint32_t files = 0;
  bool operator<(const Layout& o) const {
    return std::tie(files, ranges) < std::tie(o.files, o.ranges);
  }
};

// The image's files as the floor reads them, or false after a message.
bool layoutOf(const char* path, const fsranges::LocatedImage& image, Layout* out) {
  out->files = static_cast<std::uint32_t>(image.files.size());
  for (std::size_t f = 0; f < image.files.size(); ++f) {
    long end = 0;
    for (const fsranges::Range& r : image.files[f].ranges) {
      if (r.offset < end || r.offset + r.length > 0xFFFFFFFFL) {
        std::fprintf(stderr, "%s: %s: its bytes do not come in ascending offsets\n", path,
                     image.files[f].host.c_str());
        return false;
      }
      end = r.offset + r.length;
      out->ranges.push_back({static_cast<std::uint32_t>(r.offset),
                             static_cast<std::uint32_t>(r.length), static_cast<std::uint32_t>(f)});
    }
  }
  std::sort(out->ranges.begin(), out->ranges.end());
  for (std::size_t k = 1; k < out->ranges.size(); ++k) {
    if (out->ranges[k].offset < out->ranges[k - 1].offset + out->ranges[k - 1].length) {
      std::fprintf(stderr, "%s: two files share bytes\n", path);
      return false;
    }
  }
  return true;
}

void put(std::vector<std::uint32_t>* out, std::uint32_t value) { out->push_back(value); }

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PLAN IMAGE.d88...\n", argv[0]);
    return 1;
  }
  std::map<Layout, std::uint32_t> numbers;
  std::vector<const Layout*> layouts;
  std::vector<std::uint32_t> imageLayouts;
  std::uint32_t mostFiles = 0;
  std::uint32_t rangeCount = 0;
  for (int i = 2; i < argc; ++i) {
    fsranges::LocatedImage image;
    Layout layout;
    if (!fsranges::locateFiles(argv[i], &image) || !layoutOf(argv[i], image, &layout)) return 1;
    const auto placed = numbers.emplace(layout, static_cast<std::uint32_t>(layouts.size()));
    if (placed.second) {
      layouts.push_back(&placed.first->first);
      rangeCount += static_cast<std::uint32_t>(layout.ranges.size());
      mostFiles = std::max(mostFiles, layout.files);
    }
    imageLayouts.push_back(placed.first->second);
  }

  std::vector<std::uint32_t> plan;
  std::uint32_t magic = 0;
  std::memcpy(&magic, "D8CR", sizeof magic);
  put(&plan, magic);
  put(&plan, static_cast<std::uint32_t>(imageLayouts.size()));
  put(&plan, static_cast<std::uint32_t>(layouts.size()));
  put(&plan, rangeCount);
  put(&plan, mostFiles);
  plan.insert(plan.end(), imageLayouts.begin(), imageLayouts.end());
  std::uint32_t first = 0;
  for (const Layout* l : layouts) {
    put(&plan, first);
    put(&plan, static_cast<std::uint32_t>(l->ranges.size()));
    put(&plan, l->files);
    first += static_cast<std::uint32_t>(l->ranges.size());
  }
  for (const Layout* l : layouts) {
    for (const PlannedRange& r : l->ranges) {
      put(&plan, r.offset);
      put(&plan, r.length);
      put(&plan, r.file);
    }
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(plan.data(), sizeof plan[0], plan.size(), out) == plan.size();
  std::fprintf(stderr, "%s: %zu images, %zu layouts, %u ranges\n", argv[1], imageLayouts.size(),
               layouts.size(), rangeCount);
  return std::fclose(out) == 0 && written ? 0 : 1;
}
