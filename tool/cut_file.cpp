#include "cut_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <filesystem>
#include <system_error>
#endif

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

// Writes bytes to the file just opened as `out` under `path`, and closes it;
// on failure reports it, removes what was written and returns false.
bool writeAndClose(std::FILE* out, const char* name, const char* path, const unsigned char* bytes,
                   int length) {
  // The file is written in one piece: no stream buffer to fill first.
  std::setvbuf(out, nullptr, _IONBF, 0);
  const std::size_t size = static_cast<std::size_t>(length);
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  const int writeErrno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    reportFailure(kWriteErrorMessage, name, std::strerror(written ? errno : writeErrno));
    std::remove(path);
    return false;
  }
  return true;
}

// Renames `from` over `to`, replacing a file of that name; reports a failure.
bool replaceFile(const char* from, const char* to) {
#ifdef _WIN32
  // std::rename does not replace an existing file there.
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) {
    reportFailure(kCreateErrorMessage, to, error.message().c_str());
    return false;
  }
#else
  if (std::rename(from, to) != 0) {
    reportFailure(kCreateErrorMessage, to, std::strerror(errno));
    return false;
  }
#endif
  return true;
}

}  // namespace

int cutFailures() { return failures; }
void resetCutFailures() { failures = 0; }

bool cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length) {
  const std::size_t nameLength = std::strlen(name);
  if (skip < 0 || length < 0 || skip > kCutBufferSize - length || nameLength > kMaxNameLength) {
    return false;
  }
  const int total = skip + length;
  const int got = image.readSectors(track, c, h, r, n, cutBuffer, total);
  if (got == 0) {
    return false;
  }
  std::fputs(kCuttingPrefix, stdout);
  std::fputs(name, stdout);
  std::fputc('\n', stdout);
  if (got < total) {
    // Nothing of an earlier cut may show through past the end of this run.
    std::memset(cutBuffer + got, 0, static_cast<std::size_t>(total - got));
    const int fromDisk = got > skip ? got - skip : 0;
    std::fprintf(stderr, kShortRunMessage, name, fromDisk, length);
  }

  const unsigned char* bytes = cutBuffer + skip;
#ifndef _WIN32
  // A name not taken yet is created exclusively ("x", C11) and written in
  // place; a failed write removes it again. (Windows' C library may take
  // "x" for "w", so there every file goes the way below.)
  if (std::FILE* out = std::fopen(name, "wbx")) {
    writeAndClose(out, name, name, bytes, length);
    return true;
  }
#endif
  // An existing file is replaced only by a complete new one: written under
  // a temporary name, then renamed over the old one.
  char temporary[kMaxNameLength + sizeof kTemporarySuffix];
  std::strcpy(temporary, name);  // the length was checked above
  std::strcat(temporary, kTemporarySuffix);
  std::FILE* out = std::fopen(temporary, "wb");
  if (out == nullptr) {
    reportFailure(kCreateErrorMessage, name, std::strerror(errno));
    return true;
  }
  if (writeAndClose(out, name, temporary, bytes, length) && !replaceFile(temporary, name)) {
    std::remove(temporary);
  }
  return true;
}
