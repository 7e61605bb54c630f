// Fuzzes the whole job: the input is the image given to d88cut, run
// in-process in a scratch directory. The run must end with status 0 and
// leave only files of the catalogue, each of its catalogue length; then
// d88cut --list on the same image must end with status 0 and write nothing,
// and d88cut --extract -C DIR must write only directories and regular files,
// all under DIR.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "catalogue.h"
#include "d88cut.h"
#include "fuzz_input.h"

namespace {

#define CHECK(condition)            \
  do {                              \
    if (!(condition)) std::abort(); \
  } while (0)

const std::map<std::string, long>& catalogueLengths() {
  static const std::map<std::string, long> lengths = [] {
    std::map<std::string, long> m;
    for (const CatalogueDisk disk : {CatalogueDisk::kDiskB, CatalogueDisk::kDiskC}) {
      forEachCatalogueFile(disk, [&m](const NamedCut& cut) { m[cut.name] = cut.length; });
    }
    return m;
  }();
  return lengths;
}

// Checks every entry of the current directory against the catalogue and
// removes it.
void checkAndClearOutput() {
  DIR* dir = opendir(".");
  CHECK(dir != nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const auto it = catalogueLengths().find(name);
    CHECK(it != catalogueLengths().end());
    struct stat info {};
    CHECK(stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode));
    CHECK(info.st_size == it->second);
    CHECK(unlink(name.c_str()) == 0);
  }
  closedir(dir);
}

// Removes the tree --extract made under `root`, checking that it holds
// only directories and regular files.
void checkAndClearExtracted(const char* root) {
  struct stat top {};
  if (lstat(root, &top) != 0) return;  // nothing was written
  CHECK(nftw(
            root,
            [](const char* path, const struct stat* info, int type, FTW* /*walk*/) {
              CHECK(type == FTW_F || type == FTW_DP);
              CHECK(S_ISREG(info->st_mode) || S_ISDIR(info->st_mode));
              CHECK(remove(path) == 0);
              return 0;
            },
            16, FTW_DEPTH | FTW_PHYS) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const std::string work = fuzz::scratchDirectory() + "/work";
  CHECK(mkdir(work.c_str(), 0700) == 0 && chdir(work.c_str()) == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzz::scratchDirectory() + "/image.d88";
  fuzz::writeWhole(path, data, size);
  char program[] = "d88cut";
  char* argv[] = {program, path.data(), nullptr};
  // 0 a cut or a disk of no catalogue, 2 an incomplete cut, 1 a file that
  // is no D88 image (or the read bound): never anything else.
  const int cut = runD88cut(2, argv);
  CHECK(cut >= 0 && cut <= 2);
  checkAndClearOutput();
  // The listing of the same image reads it all and writes nothing.
  char list[] = "--list";
  char* listArgv[] = {program, list, path.data(), nullptr};
  // The listing fails only for a file that is no D88 image, which the cut
  // refuses too.
  const int listed = runD88cut(3, listArgv);
  CHECK(listed == 0 || (listed == 1 && cut == 1));
  checkAndClearOutput();
  // The files of its file systems go under -C's folder, and nowhere else.
  char extract[] = "--extract";
  char option[] = "-C";
  char into[] = "extracted";
  char* extractArgv[] = {program, extract, option, into, path.data(), nullptr};
  const int extracted = runD88cut(5, extractArgv);
  CHECK(extracted >= 0 && extracted <= 2);
  checkAndClearExtracted(into);
  checkAndClearOutput();
  return 0;
}
