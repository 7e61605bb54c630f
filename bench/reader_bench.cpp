// Micro-benchmarks of the reader's hot paths on images built in code.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <d88image/d88_image.h>

#include "d88_builder.h"

namespace {

using d88image::D88Image;

// An image written once per process into the temporary directory and
// removed when the process ends.
class BenchImage {
 public:
  BenchImage(const char* name, const d88::Bytes& bytes)
      : path((std::filesystem::temp_directory_path() / name).string()) {
    d88::writeFile(path, bytes);
  }
  ~BenchImage() {
    // The error_code overload reports failure without throwing, so a file that is already gone
    // cannot raise an exception from the destructor.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  // A copy would name the same file, and whichever object died first would delete it under the
  // other.
  BenchImage(const BenchImage&) = delete;
  BenchImage& operator=(const BenchImage&) = delete;
  BenchImage(BenchImage&&) = delete;
  BenchImage& operator=(BenchImage&&) = delete;
  const char* c_str() const { return path.c_str(); }

 private:
  std::string path;
};

const BenchImage& oneDisk() {
  static const BenchImage image("d88cut-bench-one.d88", d88::demoDiskB().build());
  return image;
}

// The file is built on the first call only; later calls return the same object. Its 64 identical
// disks are the count BM_ScanOf64Disks checks.
const BenchImage& manyDisks() {
  static const BenchImage image("d88cut-bench-many.d88", [] {
    const d88::Bytes bytes = d88::paddedDisk(d88::formattedDisk(40), 1 << 20);
    return d88::concat(std::vector<d88::Bytes>(64, bytes));
  }());
  return image;
}

void BM_ScanOf64Disks(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh reader per iteration makes each pass open and scan the file anew.
    D88Image image;
    benchmark::DoNotOptimize(image.open(manyDisks().c_str()));
    if (image.diskCount() != 64) state.SkipWithError("scan found the wrong number of disks");
  }
}
BENCHMARK(BM_ScanOf64Disks);

void BM_ReadSector(benchmark::State& state) {
  D88Image image;
  image.open(oneDisk().c_str());
  image.selectDisk(0);
  // The R given by Arg below, 1 or 16.
  const int r = static_cast<int>(state.range(0));
  unsigned char buffer[256];
  for (auto _ : state) {
    // N 1 means 128 << 1 = 256 bytes, exactly the buffer. SkipWithError does not leave the loop
    // body by itself.
    if (image.readSector(20, 10, 0, r, 1, buffer, 256) != 256) state.SkipWithError("no sector");
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ReadSector)->Arg(1)->Arg(16)->ArgName("R");

void BM_ReadSectorsAcrossASideChange(benchmark::State& state) {
  D88Image image;
  image.open(oneDisk().c_str());
  image.selectDisk(0);
  image.setSectorRange(1, 16);
  // Twelve sectors of 256 bytes: four from track 10 and eight from track 11.
  unsigned char buffer[3072];
  for (auto _ : state) {
    // Track 10 R 13-16, then track 11 (the other side) R 1-8.
    if (image.readSectors(10, 5, 0, 13, 1, buffer, 3072) != 3072) state.SkipWithError("short run");
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ReadSectorsAcrossASideChange);

}  // namespace

BENCHMARK_MAIN();
