// Shared by the fuzz harnesses: puts the input's image bytes in a file on a
// memory-backed file system where there is one.
#ifndef D88CUT_FUZZ_FUZZ_INPUT_H
#define D88CUT_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// The harnesses exist to find what the reader's and the tool's assert()s
// catch: a build that turns them off is refused.
#ifdef NDEBUG
#error "the fuzz harnesses are built with assertions on (no -DNDEBUG)"
#endif

namespace fuzz {

// A directory for the harness's files, made once per process and removed
// with everything in it when the process exits.
inline const std::string& scratchDirectory() {
  static const std::string dir = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(base) + "/d88cut-fuzz-" + std::to_string(getpid());
    path += "-XXXXXX";
    if (mkdtemp(path.data()) == nullptr) std::abort();
    return path;
  }();
  static const bool removeAtExit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(scratchDirectory(), ignored);
           }) == 0;
  }();
  static_cast<void>(removeAtExit);
  return dir;
}

// Writes bytes to `path`, replacing it; aborts if it cannot.
inline void writeWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || (size > 0 && std::fwrite(data, 1, size, out) != size) ||
      std::fclose(out) != 0) {
    std::abort();
  }
}

}  // namespace fuzz

#endif  // D88CUT_FUZZ_FUZZ_INPUT_H
