#include "d88cut.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "catalogue.h"
#include "console.h"
#include "cut_file.h"
#include "listing.h"
#include "messages.h"
#include "options.h"
#include "output_file.h"
#include "recognition.h"
#include "report.h"
#include "shell_word.h"
#include "user_language.h"
#include "version.h"

D88Image image;
unsigned char cutBuffer[kCutBufferSize];

namespace {

// Reports a failed read of the image, if there was one since the last
// report, and clears it.
bool readFailed(const char* imagePath) {
  if (!image.ioError()) {
    return false;
  }
  fail(kImageReadErrorMessage, imagePath, image.ioErrorReason());
  image.clearIoError();
  return true;
}

// What became of the files of a catalogue.
struct Tally {
  int complete = 0;
  int shortRun = 0;    // written, the rest zeros
  int notCreated = 0;  // the first sector missing
  int failed = 0;      // not written, or not replaced
};

// Cuts every file of the disk's catalogue; a file the image could not be
// read for is reported and the rest are still cut, and so is a file whose
// first sector is missing.
Tally cutCatalogue(CatalogueDisk disk, const char* imagePath) {
  Tally tally;
  forEachCatalogueFile(disk, [imagePath, &tally](const NamedCut& cut) {
    const int failedBefore = failures();
    const CutResult result = cutFile(cut);
    const bool failed = failures() != failedBefore;
    switch (result) {
      case CutResult::kReadError:
        readFailed(imagePath);
        ++tally.failed;
        break;
      case CutResult::kMissing:
        tell(kFirstSectorMissingMessage, cut.name);
        ++tally.notCreated;
        break;
      case CutResult::kCut:
        ++(failed ? tally.failed : tally.complete);
        break;
      case CutResult::kCutShort:
        ++(failed ? tally.failed : tally.shortRun);
        break;
    }
  });
  return tally;
}

// Reports the disk and cuts its catalogue; true when the catalogue was not
// written complete (`tally` then says how).
bool actOn(SetDisk set, const char* imagePath, Tally* tally) {
  switch (set) {
    case SetDisk::kDiskA:
      say(kDiskAMessage);
      return false;
    case SetDisk::kDiskB:
      say(kDiskBMessage);
      *tally = cutCatalogue(CatalogueDisk::kDiskB, imagePath);
      break;
    case SetDisk::kDiskC:
      say(kDiskCMessage);
      *tally = cutCatalogue(CatalogueDisk::kDiskC, imagePath);
      break;
    case SetDisk::kNone:
      return false;
  }
  return tally->shortRun + tally->notCreated + tally->failed > 0;
}

// Walks the disks and acts on the first one recognised; says so when none
// is. True when a catalogue was not written complete.
bool recogniseAndCut(const char* imagePath, Tally* tally) {
  const int disks = image.diskCount();
  int examined = 0;
  for (int i = 0; i < disks; ++i) {
    if (!image.selectDisk(i)) {
      if (readFailed(imagePath)) {
        return false;
      }
      // The header the scan read is no longer there in full: the disks
      // after it are not looked at, and the note counts those that were.
      tell(kImageChangedMessage, imagePath, i + 1);
      break;
    }
    ++examined;
    const SetDisk set = recogniseSelectedDisk();
    if (readFailed(imagePath)) {
      return false;
    }
    if (set != SetDisk::kNone) {
      return actOn(set, imagePath, tally);
    }
  }
  tell(kNotFoundMessage, imagePath, examined);
  // A path that begins with '-' would be read back as options: "./" keeps
  // it the same file ("-" alone is a file name already).
  const std::string path =
      imagePath[0] == '-' && imagePath[1] != '\0' ? std::string("./") + imagePath : imagePath;
  tell(kListHintMessage, shellWord(path.c_str()).c_str());
  return false;
}

// Which disk of the set disk `number` (from 1) is; reports why it cannot be
// cut (kNone) when there is no such disk, it is none of the set or the
// image cannot be read.
SetDisk recogniseChosenDisk(const char* imagePath, int number) {
  if (readFailed(imagePath)) {
    return SetDisk::kNone;
  }
  if (number > image.diskCount()) {
    tell(kNoSuchDiskMessage, imagePath, number, image.diskCount());
    return SetDisk::kNone;
  }
  if (!image.selectDisk(number - 1)) {
    if (!readFailed(imagePath)) {
      tell(kImageChangedMessage, imagePath, number);
    }
    return SetDisk::kNone;
  }
  const SetDisk set = recogniseSelectedDisk();
  if (readFailed(imagePath)) {
    return SetDisk::kNone;
  }
  if (set == SetDisk::kNone) {
    tell(kNotASetDiskMessage, imagePath, number);
  }
  return set;
}

// Says, last, how much of the catalogue was written.
void summarise(const Tally& tally) {
  const int total = tally.complete + tally.shortRun + tally.notCreated + tally.failed;
  tell(kSummaryMessage, total, tally.complete + tally.shortRun, tally.complete, tally.shortRun,
       tally.notCreated, tally.failed);
}

// The job on one image: returns the exit status.
int cutImage(const char* imagePath, const Options& options) {
  if (!image.open(imagePath)) {
    const int reason = errno;
    tell(kOpenErrorMessage);
    tell(kOpenReasonMessage, imagePath, std::strerror(reason));
    return 1;
  }
  output::rememberImage(image.openFile());
  // --disk N: the disk is looked at before anything is made, so that a
  // wrong number writes nothing.
  SetDisk chosen = SetDisk::kNone;
  if (options.disk > 0) {
    chosen = recogniseChosenDisk(imagePath, options.disk);
    if (chosen == SetDisk::kNone) {
      finishOutput();
      return 1;
    }
  } else if (readFailed(imagePath)) {
    // A failed seek or read in the scan (a pipe, a failing drive) is an
    // error, not a file without disks, and makes no -C directory either.
    finishOutput();
    return 1;
  }
  int error = 0;
  if (options.directory != nullptr) {
    if (!output::makeDirectory(options.directory, &error)) {
      tell(kDirectoryCreateErrorMessage, options.directory, std::strerror(error));
      return 1;
    }
    if (!output::enterDirectory(options.directory, &error)) {
      tell(kDirectoryEnterErrorMessage, options.directory, std::strerror(error));
      return 1;
    }
  }
  Tally tally;
  bool incomplete = false;
  if (options.disk > 0) {
    incomplete = actOn(chosen, imagePath, &tally);
  } else {
    incomplete = recogniseAndCut(imagePath, &tally);
  }
  finishOutput();
  if (incomplete) {
    summarise(tally);
  }
  return failures() == 0 ? 0 : 1;
}

}  // namespace

int runD88cut(int argc, char* argv[]) {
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
  setLanguage(options.language.value_or(userLanguage()));
  switch (options.action) {
    case Options::Action::kUsageError:
      tell(kUsageMessage, program);
      return 1;
    case Options::Action::kOptionError:
      tellOptionError(options, program);
      tell(kTryHelpMessage, program);
      return 1;
    case Options::Action::kHelp:
      say(kHelpMessage, program, program);
      finishOutput();
      return failures() == 0 ? 0 : 1;
    case Options::Action::kVersion:
      say(kVersionMessage, kVersion);
      finishOutput();
      return failures() == 0 ? 0 : 1;
    case Options::Action::kList: {
      const int status = listImages(options.images);
      finishOutput();
      return failures() == 0 ? status : 1;
    }
    case Options::Action::kCut:
      break;
  }
  return cutImage(options.images.front(), options);
}
