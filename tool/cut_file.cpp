/*
 * Cuts one catalogue file from the disk image to a host file. cutFile() has readCut() fill the
 * workspace's buffer, tells what is wrong with the run, and hands the bytes to writeOutput(). That
 * looks at what already holds the name, and the same `existing` then goes to the making of the
 * temporary and to the finish that puts it in place. A step that fails ends the file there, and
 * the outcome tells the caller which kind of failure it was.
 */
#include "cut_file.h"

#include <cstring>

#include "messages.h"
#include "output_file.h"
#include "report.h"

namespace {

// The text may lie in a buffer that the next strerror call reuses, so use it at once.
const char* reason(int error) { return std::strerror(error); }

// Writes `length` bytes to the file `name` through a temporary of its own;
// false when it was not written (told on standard error).
bool writeOutput(Reporter& out, output::Directory& files, const char* name,
                 const unsigned char* bytes, int length) {
  output::Existing existing;
  int error = 0;
  if (!files.inspect(name, &existing, &error)) {
    out.tell(kCreateErrorMessage, name, reason(error));
    return false;
  }
  if (existing.isImage) {
    out.tell(kImageIsOutputMessage, name);
    return false;
  }
  char path[output::kMaxPathLength];
  const output::Handle handle = files.createTemporary(name, existing, path, &error);
  if (handle == output::kNoHandle) {
    out.tell(kCreateErrorMessage, name, reason(error));
    return false;
  }
  // The temporary goes before the failure is told: telling it may end the
  // tool (standard error a closed pipe).
  if (!output::writeAll(handle, bytes, length, &error)) {
    output::discard(handle, path);
    out.tell(kWriteErrorMessage, name, reason(error));
    return false;
  }
  output::FinishStep failed = output::FinishStep::kReplace;
  if (!output::finish(handle, path, name, existing, &error, &failed)) {
    // Unlike after a failed writeAll, no handle is passed: finish() was given it, and only the
    // path is left to discard.
    output::discard(output::kNoHandle, path);
    tellFinishFailure(out, name, failed, error);
    return false;
  }
  return true;
}

}  // namespace

// The switch has no default, so a FinishStep added without a case here would go untold.
void tellFinishFailure(Reporter& out, const char* name, output::FinishStep failed, int error) {
  switch (failed) {
    case output::FinishStep::kKeepMode:
      out.tell(kKeepModeErrorMessage, name, reason(error));
      break;
    case output::FinishStep::kWriteOut:
      out.tell(kWriteErrorMessage, name, reason(error));
      break;
    case output::FinishStep::kReplace:
      out.tell(kCreateErrorMessage, name, reason(error));
      break;
  }
}

bool readCut(Workspace& work, const NamedCut& cut, CutBytes* result) {
  *result = CutBytes{};
  // Nothing is read for such a length: the result stays kMissing, and true keeps it from counting
  // as a read error.
  if (cut.length < 0 || cut.length > kLongestCut) {
    return true;
  }
  // A record for every sector a run of the longest file can read.
  D88Image::SectorRecord records[kLongestCut / 128];
  constexpr int kRecords = static_cast<int>(sizeof records / sizeof records[0]);
  const int got = work.image.readSectors(cut.track, cut.c, cut.h, cut.r, kCatalogueSizeCode,
                                         work.buffer, cut.length, records, kRecords);
  // Asked before `got` is looked at, or a failing drive would pass for a missing sector or a short
  // run.
  if (work.image.ioError()) {
    return false;
  }
  if (got == 0) {
    return true;
  }
  constexpr int kSectorBytes = 128 << kCatalogueSizeCode;
  // Rounds up, since a sector used only in part still has bytes in the file: with 256-byte
  // sectors, 600 bytes count as 3.
  int read = (got + kSectorBytes - 1) / kSectorBytes;
  // Keeps markedSectors() within the records array.
  read = read < kRecords ? read : kRecords;
  result->marked = markedSectors(records, read);
  // Nothing of an earlier cut may show through past the end of this run.
  std::memset(work.buffer + got, 0, static_cast<std::size_t>(cut.length - got));
  result->status = got < cut.length ? CutBytes::Status::kShort : CutBytes::Status::kComplete;
  result->fromDisk = got;
  // Borrowed from the workspace: the next read into its buffer overwrites these bytes.
  result->bytes = work.buffer;
  return true;
}

CutOutcome cutFile(Workspace& work, Reporter& out, output::Directory& files, const NamedCut& cut) {
  CutOutcome outcome;
  CutBytes run;
  if (!readCut(work, cut, &run)) {
    // Not told here: the error stays set in the image for the caller to report and clear.
    outcome.kind = CutOutcome::Kind::kReadError;
    return outcome;
  }
  if (run.status == CutBytes::Status::kMissing) {
    out.tell(kFirstSectorMissingMessage, cut.name);
    // The outcome still has its initial kind, kMissing.
    return outcome;
  }
  outcome.marked = run.marked.count;
  out.say(kCuttingMessage, cut.name);
  if (run.status == CutBytes::Status::kShort) {
    out.tell(kShortRunMessage, cut.name, run.fromDisk, cut.length);
  }
  if (run.marked.count > 0) {
    out.tell(kMarkedSectorsMessage, cut.name, run.marked.count, run.marked.reason);
  }
  // Writes cut.length bytes, not run.fromDisk, so a short run keeps its full size with zeros at
  // the end; a failed write outranks kShort.
  if (!writeOutput(out, files, cut.name, run.bytes, cut.length)) {
    outcome.kind = CutOutcome::Kind::kWriteError;
  } else if (run.status == CutBytes::Status::kShort) {
    outcome.kind = CutOutcome::Kind::kShort;
  } else {
    outcome.kind = CutOutcome::Kind::kComplete;
  }
  return outcome;
}
