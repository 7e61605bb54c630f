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
#include "user_language.h"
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
  Reporter& out;
  output::Directory& files;  // where the files go; knows the image
  const Options& options;
  const char* program = nullptr;  // argv[0]
  const char* path = nullptr;     // the image, as given
  // Whether the file has a plausible disk header, and if not why (made
  // once the image is open; a file whose bytes cannot be read counts as
  // one that has).
  ImageVerdict verdict;
};

// A path or a name as standard error shows it (printable.h): made only
// when a message needs it.
std::string shown(const Reporter& out, const char* path) {
  return printablePath(path, out.argumentsAreUtf8());
}

// Reports a failed read of the image, if there is one, and clears it.
bool readFailed(CutRun& run) {
  if (!run.work.image.ioError()) return false;
  run.out.tell(kImageReadErrorMessage, shown(run.out, run.path).c_str(),
               run.work.image.ioErrorReason());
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
  printablePath(run.path, run.out.argumentsAreUtf8(), &pathEscaped);
  printablePath(run.program, run.out.argumentsAreUtf8(), &programEscaped);
  if (pathEscaped || programEscaped) return;  // the escaped form names another file
  const char* path = run.path;
  const std::string plain =
      path[0] == '-' && path[1] != '\0' ? std::string("./") + path : std::string(path);
  std::string program;
  std::string word;
  if (shellWord(run.program, &program) && shellWord(plain.c_str(), &word)) {
    run.out.tell(kListHintMessage, program.c_str(), word.c_str());
  }
}

// In place of what says that no disk of the set is there (none found, no
// disk N, disk N none of the set): for a file with no plausible disk
// header, that it is no D88 image at all. True when it said so.
bool saidNotAnImage(const CutRun& run) {
  if (run.verdict.isImage) return false;
  run.out.tell(kNotD88ImageMessage, shown(run.out, run.path).c_str(), run.verdict.reason.c_str());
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
      run.out.tell(kPastDiskLimitMessage, shown(run.out, run.path).c_str(), chosen);
    } else {
      run.out.tell(kNoSuchDiskMessage, shown(run.out, run.path).c_str(), chosen, image.diskCount());
    }
    choice.failed = true;
    return choice;
  }
  const int first = chosen > 0 ? chosen - 1 : 0;
  const int end = chosen > 0 ? chosen : image.diskCount();
  int examined = 0;
  for (int i = first; i < end; ++i) {
    // A disk whose start, as the scan read it, shows it is none of the set
    // is passed over unread: in a file of many disks, most are.
    if (chosen == 0 && scanShowsNoSetDisk(image, i)) {
      ++examined;
      continue;
    }
    if (!image.selectDisk(i)) {
      if (readFailed(run)) {
        choice.failed = true;
        return choice;
      }
      // The header the scan read is no longer there in full: the disks
      // after it are not looked at, and the note counts those that were.
      run.out.tell(kImageChangedMessage, shown(run.out, run.path).c_str(), i + 1);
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
      if (!saidNotAnImage(run)) {
        run.out.tell(kNotASetDiskMessage, shown(run.out, run.path).c_str(), chosen);
      }
      choice.failed = true;
      return choice;
    }
    if (image.budgetReached()) {
      // This disk was not read in full, and no later one is read at all.
      run.out.tell(kReadBoundMessage, shown(run.out, run.path).c_str(), i + 1);
      choice.failed = true;
      break;
    }
    ++examined;
  }
  if (saidNotAnImage(run)) {
    choice.failed = true;
    return choice;
  }
  run.out.tell(kNotFoundMessage, shown(run.out, run.path).c_str(), examined);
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
    const CutOutcome outcome = cutFile(run.work, run.out, run.files, cut);
    if (outcome.kind == CutOutcome::Kind::kReadError) readFailed(run);
    count(outcome, &tally);
  });
  return tally;
}

// Says, last, how much of the catalogue was written.
void summarise(Reporter& out, const Tally& tally) {
  out.tell(kSummaryMessage, tally.total(), tally.complete + tally.shortRun, tally.complete,
           tally.shortRun, tally.notCreated, tally.failed, tally.marked);
}

// Makes the -C directory, if one is asked for, and enters it.
bool enterOutputDirectory(Reporter& out, const Options& options) {
  if (options.directory == nullptr) return true;
  int error = 0;
  if (!output::makeDirectory(options.directory, &error)) {
    out.tell(kDirectoryCreateErrorMessage, shown(out, options.directory).c_str(),
             std::strerror(error));
    return false;
  }
  if (!output::enterDirectory(options.directory, &error)) {
    out.tell(kDirectoryEnterErrorMessage, shown(out, options.directory).c_str(),
             std::strerror(error));
    return false;
  }
  return true;
}

// The status a run ends with, standard output flushed: 1 when anything
// failed, or standard output or standard error could not be written.
int status(const Reporter& out, bool failed) { return failed || out.failures() != 0 ? 1 : 0; }

// The status of a cut: 1 as above; else 2 when the catalogue was not
// written whole (a file not created, short or holding marked sectors), so
// that a script can tell a damaged disk from a sound one; else 0.
int cutStatus(const Reporter& out, const Tally& tally) {
  if (status(out, tally.failed > 0) != 0) return 1;
  return tally.whole() ? 0 : 2;
}

int finish(Reporter& out, bool failed) {
  out.finishOutput();
  return status(out, failed);
}

// The job on one image: returns the exit status.
int cutImage(Workspace& work, Reporter& out, const char* program, const Options& options,
             bool sayDirectory) {
  output::Directory files;
  CutRun run{work, out, files, options, program, options.images.front(), {}};
  if (!work.image.open(run.path)) {
    const int reason = errno;
    out.tell(kOpenErrorMessage);
    out.tell(kOpenReasonMessage, shown(out, run.path).c_str(), std::strerror(reason));
    return 1;
  }
  d88image::FileIdentity identity{};
  if (work.image.identity(&identity)) {
    files.rememberImage(identity);
  }
  run.verdict.isImage = true;
  judgeOpenImage(work.image, work.image.fileSize(), &run.verdict);
  const Choice choice = chooseDisk(run);
  if (choice.disk == SetDisk::kNone) return finish(out, choice.failed);
  if (choice.disk == SetDisk::kDiskA) {
    out.say(kDiskAMessage);
    return finish(out, false);
  }
  // The directory is made only now, when there is a catalogue to cut, and
  // before the disk is named: a directory that cannot be used cuts nothing.
  if (!enterOutputDirectory(out, options)) return finish(out, true);
  out.say(choice.disk == SetDisk::kDiskB ? kDiskBMessage : kDiskCMessage);
  if (work.image.diskCount() > 1) {
    out.tell(kDiskOfImageMessage, shown(out, run.path).c_str(), choice.index + 1,
             work.image.diskCount());
  }
  const Tally tally = cutCatalogue(
      run, choice.disk == SetDisk::kDiskB ? CatalogueDisk::kDiskB : CatalogueDisk::kDiskC);
  out.finishOutput();
  if (!tally.whole()) summarise(out, tally);
  if (sayDirectory && options.directory != nullptr) {
    out.say(kWrittenIntoMessage, shown(out, options.directory).c_str());
    out.finishOutput();
  }
  return cutStatus(out, tally);
}

// Memory ran out (an allocation of the reader's or of the tool's): said,
// and the run ends with status 1 rather than an exception. A new-handler
// takes no argument, so each way the streams can be (console.h), in each
// language, has its own, a Console's fields and English being the bits of
// kStreams.
template <unsigned kStreams>
[[noreturn]] void outOfMemory() {
  std::set_new_handler(nullptr);  // an allocation in the telling cannot come back here
  Console console;
  console.utf8 = (kStreams & 1U) != 0;
  console.outIsConsole = (kStreams & 2U) != 0;
  console.errIsConsole = (kStreams & 4U) != 0;
  Reporter out(console, (kStreams & 8U) != 0 ? Language::kEnglish : Language::kJapanese);
  out.tell(kOutOfMemoryMessage);
  std::fflush(stdout);
  std::_Exit(1);
}

// The new-handler for a run whose streams are `console`, in `language`.
std::new_handler outOfMemoryHandler(const Console& console,
                                    Language language = Language::kJapanese) {
  constexpr std::new_handler kHandlers[] = {
      outOfMemory<0>,  outOfMemory<1>,  outOfMemory<2>,  outOfMemory<3>,
      outOfMemory<4>,  outOfMemory<5>,  outOfMemory<6>,  outOfMemory<7>,
      outOfMemory<8>,  outOfMemory<9>,  outOfMemory<10>, outOfMemory<11>,
      outOfMemory<12>, outOfMemory<13>, outOfMemory<14>, outOfMemory<15>};
  return kHandlers[(console.utf8 ? 1U : 0U) | (console.outIsConsole ? 2U : 0U) |
                   (console.errIsConsole ? 4U : 0U) | (language == Language::kEnglish ? 8U : 0U)];
}

}  // namespace

int runD88cut(int argc, char* argv[], bool sayDirectory) {
  // Until the streams are looked at, the texts go out as Shift_JIS bytes.
  std::set_new_handler(outOfMemoryHandler(Console{}));
  const Console locale = localeConsole();
  std::set_new_handler(outOfMemoryHandler(locale));
  output::installSignalHandling();
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut";
  const Options options = parseOptions(argc, argv);
  const Console console = withEncoding(locale, options.encoding);
  const Language language = options.language.value_or(userLanguage());
  std::set_new_handler(outOfMemoryHandler(console, language));
  Reporter out(console, language);
  Workspace work{image, cutBuffer};
  int result = 1;
  switch (options.action) {
    case Options::Action::kUsageError:
      out.tell(kUsageMessage, shown(out, program).c_str());
      break;
    case Options::Action::kOptionError:
      tellOptionError(out, options, shown(out, program).c_str());
      out.tell(kTryHelpMessage, shown(out, program).c_str());
      break;
    case Options::Action::kHelp:
      out.say(kHelpMessage, shown(out, program).c_str(), shown(out, program).c_str(),
              shown(out, program).c_str(), documentationName());
      result = finish(out, false);
      break;
    case Options::Action::kVersion:
      out.say(kVersionMessage, kVersion);
      result = finish(out, false);
      break;
    case Options::Action::kList: {
      const int listed = listImages(work, out, options.images, options.format);
      result = finish(out, listed != 0);
      break;
    }
    case Options::Action::kExtract: {
      const int extracted = extractImages(work, out, options);
      out.finishOutput();
      result = out.failures() != 0 ? 1 : extracted;
      break;
    }
    case Options::Action::kCut:
      result = cutImage(work, out, program, options, sayDirectory);
      break;
  }
  work.image.open(nullptr);
  return result;
}
