// Test support for the file-system layer: an image built in code opened
// through D88Image, listed by FileSystem, its files read whole.
#ifndef D88CUT_TESTS_FS_SUPPORT_H
#define D88CUT_TESTS_FS_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <d88image/d88_image.h>
#include <d88image/file_system.h>

#include "fs_builder.h"
#include "scratch.h"
#include "shift_jis.h"

namespace fst {

using d88::Bytes;
using d88image::FileEntry;
using d88image::FileSystem;

// The disk `bytes` (its first disk) opened and listed.
class Listed {
 public:
  explicit Listed(const Bytes& bytes, int disk = 0) {
    const std::string path = dir.put("disk.d88", bytes);
    image.open(path.c_str());
    image.selectDisk(disk);
    recognised = fs->open(image, shiftJisCharacter);
  }
  bool recognised = false;
  FileSystem& operator*() { return *fs; }
  FileSystem* operator->() { return fs.get(); }

  // The index of the entry whose host path is `path` (live first), -1 if none.
  int find(const std::string& path, bool deleted = false) const {
    char buffer[1024];
    for (int i = 0; i < fs->entryCount(); ++i) {
      if (fs->entry(i).deleted == deleted && fs->hostPath(i, buffer, sizeof buffer) &&
          path == buffer) {
        return i;
      }
    }
    return -1;
  }
  const FileEntry& at(const std::string& path) const {
    const int i = find(path);
    EXPECT_GE(i, 0) << "no entry " << path;
    return fs->entry(i < 0 ? 0 : i);
  }
  // The bytes readFile gives for `path`, and its faults.
  Bytes read(const std::string& path, std::uint32_t* faults = nullptr) {
    Bytes out;
    const int i = find(path);
    EXPECT_GE(i, 0) << "no entry " << path;
    const std::uint32_t f = fs->readFile(
        i,
        [](void* context, const unsigned char* bytes, std::size_t length) {
          auto* o = static_cast<Bytes*>(context);
          o->insert(o->end(), bytes, bytes + length);
          return true;
        },
        &out);
    if (faults != nullptr) *faults = f;
    return out;
  }
  // Host paths of the live entries, in listing order.
  std::vector<std::string> paths(bool deleted = false) const {
    std::vector<std::string> out;
    char buffer[1024];
    for (int i = 0; i < fs->entryCount(); ++i) {
      if (fs->entry(i).deleted == deleted && fs->hostPath(i, buffer, sizeof buffer)) {
        out.emplace_back(buffer);
      }
    }
    return out;
  }
  // The fault names of a fault set, joined by ",".
  static std::string faultNames(std::uint32_t faults) {
    std::string out;
    for (int b = 0; b < d88image::kFaultCount; ++b) {
      if ((faults & (1u << b)) == 0) continue;
      if (!out.empty()) out += ",";
      out += d88image::faultName(1u << b);
    }
    return out;
  }
  d88image::D88Image image;

 private:
  d88::ScratchDir dir;
  std::unique_ptr<FileSystem> fs = std::make_unique<FileSystem>();
};

}  // namespace fst

#endif  // D88CUT_TESTS_FS_SUPPORT_H
