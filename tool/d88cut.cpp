// A run, top to bottom: options -> open -> the verdict on the file -> choose
// the disk -> the -C directory -> cut each file -> the tally -> the summary
// and the status.
#include "d88cut.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "catalogue.h"
#include "console.h"
#include "cut_file.h"
#include "documentation.h"
#include "extract.h"
#include "image_verdict.h"
#include "judge_image.h"
#include "listing.h"
#include "messages.h"
#include "options.h"
#include "output_file.h"
#include "printable.h"
#include "recognition.h"
#include "report.h"
#include "shell_word.h"
#include "version.h"
#include "workspace.h"

namespace {

// The one image reader of the process and the buffer every sector read
// lands in (all zero at start); handed down by reference, read nowhere
// else.
D88Image image;
unsigned char cutBuffer[kCutBufferSize];

// What the steps of one cut run share.
struct CutRun {
  Workspace& work;
  const Options& options;
  const char* program = nullptr;  // argv[0]
  const char* path = nullptr;     // the image, as given
  // Whether the file has a plausible disk header, and if not why (made
  // once the image is open; a file that cannot be read again counts as
  // one that has).
  ImageVerdict verdict;
};

// A path or a name as standard error shows it (printable.h): made only
// when a message needs it.
std::string shown(const char* path) { return printablePath(path, argumentsAreUtf8()); }

// Reports a failed read of the image, if there is one, and clears it.
bool readFailed(CutRun& run) {
  if (!run.work.image.ioError()) return false;
  tell(kImageReadErrorMessage, shown(run.path).c_str(), run.work.image.ioErrorReason());
  run.work.image.clearIoError();
  return true;
}

// After "none of DISK A, B, C": the --list command for the image, when the
// program's name and the path can both be written so that they paste. A
// path that begins with '-' would be read back as options: "./" keeps it
// the same file ("-" alone is a file name already).
void hint(const CutRun& run) {
  bool pathEscaped = false;
  bool programEscaped = false;
  printablePath(run.path, argumentsAreUtf8(), &pathEscaped);
  printablePath(run.program, argumentsAreUtf8(), &programEscaped);
  if (pathEscaped || programEscaped) return;  // the escaped form names another file
  const char* path = run.path;
  const std::string plain =
      path[0] == '-' && path[1] != '\0' ? std::string("./") + path : std::string(path);
  std::string program;
  std::string word;
  if (shellWord(run.program, &program) && shellWord(plain.c_str(), &word)) {
    tell(kListHintMessage, program.c_str(), word.c_str());
  }
}

// In place of what says that no disk of the set is there (none found, no
// disk N, disk N none of the set): for a file with no plausible disk
// header, that it is no D88 image at all. True when it said so.
bool saidNotAnImage(const CutRun& run) {
  if (run.verdict.isImage) return false;
  tell(kNotD88ImageMessage, shown(run.path).c_str(), run.verdict.reason.c_str());
  return true;
}

// The disk the run cuts: the first of the set in file order, or the one
// --disk names.
struct Choice {
  SetDisk disk = SetDisk::kNone;  // kNone: nothing to cut
  int index = -1;                 // of the disk, from 0
  bool failed = false;            // the run ends with status 1
};

Choice chooseDisk(CutRun& run) {
  D88Image& image = run.work.image;
  const int chosen = run.options.disk;  // from 1; 0: the first of the set
  Choice choice;
  // A failed seek or read in the scan (a failing drive) is an error, not a
  // file without disks.
  if (readFailed(run)) {
    choice.failed = true;
    return choice;
  }
  if (chosen > image.diskCount()) {
    if (saidNotAnImage(run)) {
      // No disk N to speak of.
    } else if (image.moreDisks()) {
      tell(kPastDiskLimitMessage, shown(run.path).c_str(), chosen);
    } else {
      tell(kNoSuchDiskMessage, shown(run.path).c_str(), chosen, image.diskCount());
    }
    choice.failed = true;
    return choice;
  }
  const int first = chosen > 0 ? chosen - 1 : 0;
  const int end = chosen > 0 ? chosen : image.diskCount();
  int examined = 0;
  for (int i = first; i < end; ++i) {
    if (!image.selectDisk(i)) {
      if (readFailed(run)) {
        choice.failed = true;
        return choice;
      }
      // The header the scan read is no longer there in full: the disks
      // after it are not looked at, and the note counts those that were.
      tell(kImageChangedMessage, shown(run.path).c_str(), i + 1);
      if (chosen > 0) {
        choice.failed = true;
        return choice;
      }
      break;
    }
    const Recognition found = recogniseSelectedDisk(run.work);
    if (found.readFailed) {
      readFailed(run);
      choice.failed = true;
      return choice;
    }
    if (found.disk != SetDisk::kNone) {
      choice.disk = found.disk;
      choice.index = i;
      return choice;
    }
    if (chosen > 0) {
      if (!saidNotAnImage(run)) tell(kNotASetDiskMessage, shown(run.path).c_str(), chosen);
      choice.failed = true;
      return choice;
    }
    if (image.budgetReached()) {
      // This disk was not read in full, and no later one is read at all.
      tell(kReadBoundMessage, shown(run.path).c_str(), i + 1);
      choice.failed = true;
      break;
    }
    ++examined;
  }
  if (saidNotAnImage(run)) {
    choice.failed = true;
    return choice;
  }
  tell(kNotFoundMessage, shown(run.path).c_str(), examined);
  hint(run);
  return choice;
}

// What became of the files of a catalogue.
struct Tally {
  int complete = 0;
  int shortRun = 0;    // written, the rest zeros
  int notCreated = 0;  // the first sector missing
  int failed = 0;      // not written (a read or a write error)
  int marked = 0;      // written, holding sectors the image marks as bad

  int total() const { return complete + shortRun + notCreated + failed; }
  // Every file written complete, from sectors read cleanly.
  bool whole() const { return total() == complete && marked == 0; }
};

void count(const CutOutcome& outcome, Tally* tally) {
  const bool written =
      outcome.kind == CutOutcome::Kind::kComplete || outcome.kind == CutOutcome::Kind::kShort;
  if (written && outcome.marked > 0) ++tally->marked;
  switch (outcome.kind) {
    case CutOutcome::Kind::kComplete:
      ++tally->complete;
      break;
    case CutOutcome::Kind::kShort:
      ++tally->shortRun;
      break;
    case CutOutcome::Kind::kMissing:
      ++tally->notCreated;
      break;
    case CutOutcome::Kind::kReadError:
    case CutOutcome::Kind::kWriteError:
      ++tally->failed;
      break;
  }
}

// Cuts every file of the disk's catalogue; a file the image could not be
// read for is reported and the rest are still cut, and so is a file whose
// first sector is missing.
Tally cutCatalogue(CutRun& run, CatalogueDisk disk) {
  Tally tally;
  forEachCatalogueFile(disk, [&run, &tally](const NamedCut& cut) {
    const CutOutcome outcome = cutFile(run.work, cut);
    if (outcome.kind == CutOutcome::Kind::kReadError) readFailed(run);
    count(outcome, &tally);
  });
  return tally;
}

// Says, last, how much of the catalogue was written.
void summarise(const Tally& tally) {
  tell(kSummaryMessage, tally.total(), tally.complete + tally.shortRun, tally.complete,
       tally.shortRun, tally.notCreated, tally.failed, tally.marked);
}

// Makes the -C directory, if one is asked for, and enters it.
bool enterOutputDirectory(const Options& options) {
  if (options.directory == nullptr) return true;
  int error = 0;
  if (!output::makeDirectory(options.directory, &error)) {
    tell(kDirectoryCreateErrorMessage, shown(options.directory).c_str(), std::strerror(error));
    return false;
  }
  if (!output::enterDirectory(options.directory, &error)) {
    tell(kDirectoryEnterErrorMessage, shown(options.directory).c_str(), std::strerror(error));
    return false;
  }
  return true;
}

// The status a run ends with, standard output flushed: 1 when anything
// failed, or standard output or standard error could not be written.
int status(bool failed) { return failed || failures() != 0 ? 1 : 0; }

// The status of a cut: 1 as above; else 2 when the catalogue was not
// written whole (a file not created, short or holding marked sectors), so
// that a script can tell a damaged disk from a sound one; else 0.
int cutStatus(const Tally& tally) {
  if (status(tally.failed > 0) != 0) return 1;
  return tally.whole() ? 0 : 2;
}

int finish(bool failed) {
  finishOutput();
  return status(failed);
}

// The job on one image: returns the exit status.
int cutImage(Workspace& work, const char* program, const Options& options, bool sayDirectory) {
  CutRun run{work, options, program, options.images.front(), {}};
  if (!work.image.open(run.path)) {
    const int reason = errno;
    tell(kOpenErrorMessage);
    tell(kOpenReasonMessage, shown(run.path).c_str(), std::strerror(reason));
    return 1;
  }
  d88image::FileIdentity identity{};
  if (work.image.identity(&identity)) {
    output::rememberImage(identity);
  }
  run.verdict.isImage = true;
  judgeOpenImage(work.image, run.path, &run.verdict);
  const Choice choice = chooseDisk(run);
  if (choice.disk == SetDisk::kNone) return finish(choice.failed);
  if (choice.disk == SetDisk::kDiskA) {
    say(kDiskAMessage);
    return finish(false);
  }
  // The directory is made only now, when there is a catalogue to cut, and
  // before the disk is named: a directory that cannot be used cuts nothing.
  if (!enterOutputDirectory(options)) return finish(true);
  say(choice.disk == SetDisk::kDiskB ? kDiskBMessage : kDiskCMessage);
  if (work.image.diskCount() > 1) {
    tell(kDiskOfImageMessage, shown(run.path).c_str(), choice.index + 1, work.image.diskCount());
  }
  const Tally tally = cutCatalogue(
      run, choice.disk == SetDisk::kDiskB ? CatalogueDisk::kDiskB : CatalogueDisk::kDiskC);
  finishOutput();
  if (!tally.whole()) summarise(tally);
  if (sayDirectory && options.directory != nullptr) {
    say(kWrittenIntoMessage, shown(options.directory).c_str());
    finishOutput();
  }
  return cutStatus(tally);
}

// Memory ran out (an allocation of the reader's or of the tool's): said,
// and the run ends with status 1 rather than an exception.
[[noreturn]] void outOfMemory() {
  std::set_new_handler(nullptr);  // an allocation in the telling cannot come back here
  tell(kOutOfMemoryMessage);
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace

int runD88cut(int argc, char* argv[], bool sayDirectory) {
  std::set_new_handler(outOfMemory);
  Workspace work{image, cutBuffer};
  setUpConsole(Encoding::kLocale);
  static bool cleanupInstalled = false;
  if (!cleanupInstalled) {
    output::installSignalHandling();
    cleanupInstalled = true;
  }
  resetFailures();
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut";
  const Options options = parseOptions(argc, argv);
  setUpConsole(options.encoding);
  int result = 1;
  switch (options.action) {
    case Options::Action::kUsageError:
      tell(kUsageMessage, shown(program).c_str());
      break;
    case Options::Action::kOptionError:
      tellOptionError(options, shown(program).c_str());
      tell(kTryHelpMessage, shown(program).c_str());
      break;
    case Options::Action::kHelp:
      say(kHelpMessage, shown(program).c_str(), shown(program).c_str(), shown(program).c_str(),
          documentationName());
      result = finish(false);
      break;
    case Options::Action::kVersion:
      say(kVersionMessage, kVersion);
      result = finish(false);
      break;
    case Options::Action::kList: {
      const int listed = listImages(work, options.images, options.format);
      result = finish(listed != 0);
      break;
    }
    case Options::Action::kExtract: {
      const int extracted = extractImages(work, options);
      finishOutput();
      result = failures() != 0 ? 1 : extracted;
      break;
    }
    case Options::Action::kCut:
      result = cutImage(work, program, options, sayDirectory);
      break;
  }
  work.image.open(nullptr);
  return result;
}
