#include "cut_file.h"

#include <cstring>

#include "d88cut.h"
#include "messages.h"
#include "output_file.h"
#include "report.h"

namespace {

const char* reason(int error) { return std::strerror(error); }

// Writes `length` bytes to the file `name` through a temporary of its own.
void writeOutput(const char* name, const unsigned char* bytes, int length) {
  output::Existing existing;
  int error = 0;
  if (!output::inspect(name, &existing, &error)) {
    fail(kCreateErrorMessage, name, reason(error));
    return;
  }
  if (existing.isImage) {
    fail(kImageIsOutputMessage, name);
    return;
  }
  char path[output::kMaxPathLength];
  const output::Handle handle = output::createTemporary(name, existing, path, &error);
  if (handle == output::kNoHandle) {
    fail(kCreateErrorMessage, name, reason(error));
    return;
  }
  // The temporary goes before the failure is told: telling it may end the
  // tool (standard error a closed pipe).
  if (!output::writeAll(handle, bytes, length, &error)) {
    output::discard(handle, path);
    fail(kWriteErrorMessage, name, reason(error));
    return;
  }
  bool writeOutFailed = false;
  if (!output::finish(handle, path, name, existing, &error, &writeOutFailed)) {
    output::discard(output::kNoHandle, path);
    fail(writeOutFailed ? kWriteErrorMessage : kCreateErrorMessage, name, reason(error));
  }
}

}  // namespace

bool readCut(const NamedCut& cut, CutBytes* result) {
  *result = CutBytes{};
  if (cut.skip < 0 || cut.length < 0 || cut.skip > kCutBufferSize - cut.length) {
    return true;
  }
  const int total = cut.skip + cut.length;
  // A record for every sector a run can read into the buffer.
  static D88Image::SectorRecord records[kCutBufferSize / 128];
  constexpr int kRecords = static_cast<int>(sizeof records / sizeof records[0]);
  const int got =
      image.readSectors(cut.track, cut.c, cut.h, cut.r, cut.n, cutBuffer, total, records, kRecords);
  if (image.ioError()) {
    return false;
  }
  if (got == 0) {
    return true;
  }
  // The sectors read, from the first whose bytes reach past `skip` (a run
  // that read anything has a size code of 0..23).
  const int sectorBytes = 128 << cut.n;
  const int first = cut.skip / sectorBytes;
  int read = (got + sectorBytes - 1) / sectorBytes;
  read = read < kRecords ? read : kRecords;
  if (read > first) {
    result->marked = markedSectors(records + first, read - first);
  }
  // Nothing of an earlier cut may show through past the end of this run.
  std::memset(cutBuffer + got, 0, static_cast<std::size_t>(total - got));
  result->status = got < total ? CutBytes::Status::kShort : CutBytes::Status::kComplete;
  result->fromDisk = got > cut.skip ? got - cut.skip : 0;
  result->bytes = cutBuffer + cut.skip;
  return true;
}

CutResult cutFile(const NamedCut& cut) {
  CutBytes run;
  if (!readCut(cut, &run)) {
    return CutResult::kReadError;
  }
  if (run.status == CutBytes::Status::kMissing) {
    return CutResult::kMissing;
  }
  say(kCuttingMessage, cut.name);
  if (run.status == CutBytes::Status::kShort) {
    tell(kShortRunMessage, cut.name, run.fromDisk, cut.length);
  }
  if (run.marked.count > 0) {
    tell(kMarkedSectorsMessage, cut.name, run.marked.count, run.marked.reason);
  }
  writeOutput(cut.name, run.bytes, cut.length);
  return run.status == CutBytes::Status::kShort ? CutResult::kCutShort : CutResult::kCut;
}
