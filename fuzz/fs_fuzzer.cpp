// Fuzzes the file-system layer: the input is the image file. Every disk
// found (the first four) is selected, its file system detected and listed,
// and every live file read; each entry must be sound (a host name that is
// one path part, a parent before it, a depth within bound) and each read
// must deliver the listed length unless it stopped at a named fault. The
// image's cost budget is set low so that every input ends quickly.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <d88image/d88_image.h>
#include <d88image/file_system.h>

#include "fuzz_input.h"
#include "shift_jis.h"

namespace {

using d88image::D88Image;
using d88image::FileEntry;
using d88image::FileSystem;

#define CHECK(condition)            \
  do {                              \
    if (!(condition)) std::abort(); \
  } while (0)

constexpr int kDisks = 4;
// A few full reads of a 2HD disk: enough for every file of a real one.
constexpr std::int64_t kBudget = std::int64_t{16} << 20;

struct Count {
  std::int64_t bytes = 0;
  int sectorSize = 0;
};

bool countBytes(void* context, const unsigned char* bytes, std::size_t length) {
  auto* count = static_cast<Count*>(context);
  CHECK(bytes != nullptr);
  CHECK(length > 0 && length <= static_cast<std::size_t>(count->sectorSize));
  count->bytes += static_cast<std::int64_t>(length);
  return true;
}

void checkEntry(const FileSystem& fs, int i) {
  const FileEntry& e = fs.entry(i);
  CHECK(e.parent < i && e.parent >= -1);
  CHECK(e.depth >= 0 && e.depth < FileSystem::kMaxDepth);
  CHECK(e.parent < 0 ? e.depth == 0 : e.depth == fs.entry(e.parent).depth + 1);
  CHECK(std::memchr(e.hostName, '\0', sizeof e.hostName) != nullptr);
  CHECK(std::memchr(e.name, '\0', sizeof e.name) != nullptr);
  CHECK(e.hostName[0] != '\0');
  CHECK(std::strchr(e.hostName, '/') == nullptr && std::strchr(e.hostName, '\\') == nullptr);
  CHECK(std::strcmp(e.hostName, ".") != 0 && std::strcmp(e.hostName, "..") != 0);
  CHECK(e.rawNameLength >= 0 && e.rawNameLength <= FileEntry::kRawNameSize);
  CHECK(e.type != nullptr);
  CHECK(e.length >= 0);
  char path[FileSystem::kMaxDepth * FileEntry::kHostNameSize + 16];
  CHECK(fs.hostPath(i, path, sizeof path));
  CHECK(fs.displayPath(i, path, sizeof path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::scratchDirectory() + "/image.d88";
  fuzz::writeWhole(path, data, size);
  D88Image image;
  CHECK(image.open(path.c_str()));
  image.setCostBudget(kBudget);
  static FileSystem fs;  // its tables are made once, as a caller keeps one
  for (int d = 0; d < image.diskCount() && d < kDisks; ++d) {
    if (!image.selectDisk(d)) continue;
    if (!fs.open(image, shiftJisCharacter)) {
      CHECK(std::strncmp(fs.refusal(), "no file system recognised: ", 27) == 0 ||
            std::strcmp(fs.refusal(), "out of memory") == 0);
      CHECK(fs.entryCount() == 0);
      continue;
    }
    CHECK(fs.entryCount() >= 0 && fs.entryCount() <= FileSystem::kMaxEntries);
    CHECK(fs.noteCount() >= 0 && fs.noteCount() <= FileSystem::kMaxNotes);
    CHECK(fs.fileCount() + fs.deletedCount() <= fs.entryCount());
    for (int i = 0; i < fs.entryCount(); ++i) {
      checkEntry(fs, i);
      const FileEntry& e = fs.entry(i);
      if (e.deleted || e.directory) continue;
      Count count;
      count.sectorSize = fs.sectorSize();
      const std::uint32_t faults = fs.readFile(i, countBytes, &count);
      const bool stopped = (faults & (d88image::kFaultBudget | d88image::kFaultReadError)) != 0;
      CHECK(stopped ? count.bytes <= e.length : count.bytes == e.length);
    }
  }
  return 0;
}
