#include "cut_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "d88cut.h"
#include "messages.h"

namespace {

int failures = 0;

// The name a file is written under until it is complete.
constexpr char kTemporarySuffix[] = ".d88cut-tmp";
constexpr int kMaxNameLength = 32;

void reportFailure(const char* format, const char* name, const char* reason) {
  std::fprintf(stderr, format, name, reason);
  ++failures;
}

// Writes bytes to a new file `temporary` and closes it; on failure reports
// it, removes what was written and returns false.
bool writeWhole(const char* name, const char* temporary, const unsigned char* bytes, int length) {
  std::FILE* out = std::fopen(temporary, "wb");
  if (out == nullptr) {
    reportFailure(kCreateErrorMessage, name, std::strerror(errno));
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(length);
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  const int writeErrno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    reportFailure(kWriteErrorMessage, name, std::strerror(written ? errno : writeErrno));
    std::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace

int cutFailures() { return failures; }
void resetCutFailures() { failures = 0; }

bool cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length) {
  if (skip < 0 || length < 0 || skip > kCutBufferSize - length ||
      std::strlen(name) > kMaxNameLength) {
    return false;
  }
  const int total = skip + length;
  const int got = image.readSectors(track, c, h, r, n, cutBuffer, total);
  if (got == 0) {
    return false;
  }
  std::printf(kCuttingMessage, name);
  if (got < total) {
    // Nothing of an earlier cut may show through past the end of this run.
    std::memset(cutBuffer + got, 0, static_cast<std::size_t>(total - got));
    const int fromDisk = got > skip ? got - skip : 0;
    std::fprintf(stderr, kShortRunMessage, name, fromDisk, length);
  }

  char temporary[kMaxNameLength + sizeof kTemporarySuffix];
  std::snprintf(temporary, sizeof temporary, "%s%s", name, kTemporarySuffix);
  if (!writeWhole(name, temporary, cutBuffer + skip, length)) {
    return true;
  }
  // Replaces an existing file of that name, on Windows too.
  std::error_code error;
  std::filesystem::rename(temporary, name, error);
  if (error) {
    reportFailure(kCreateErrorMessage, name, error.message().c_str());
    std::remove(temporary);
  }
  return true;
}
