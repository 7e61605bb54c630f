#include "d88cut.h"

#include <cerrno>
#include <cstring>

#include "catalogue.h"
#include "console.h"
#include "cut_file.h"
#include "listing.h"
#include "messages.h"
#include "options.h"
#include "output_file.h"
#include "recognition.h"
#include "report.h"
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

// Cuts every file of the disk's catalogue; a file the image could not be
// read for is reported and the rest are still cut, and so is a file whose
// first sector is missing.
void cutCatalogue(CatalogueDisk disk, const char* imagePath) {
  forEachCatalogueFile(disk, [imagePath](const NamedCut& cut) {
    switch (cutFile(cut)) {
      case CutResult::kReadError:
        readFailed(imagePath);
        break;
      case CutResult::kMissing:
        tell(kFirstSectorMissingMessage, cut.name);
        break;
      case CutResult::kCut:
        break;
    }
  });
}

// Walks the disks and acts on the first one recognised; says so when none
// is.
void recogniseAndCut(const char* imagePath) {
  const int disks = image.diskCount();
  int examined = 0;
  for (int i = 0; i < disks; ++i) {
    if (!image.selectDisk(i)) {
      if (readFailed(imagePath)) {
        return;
      }
      // The header the scan read is no longer there in full: the disks
      // after it are not looked at, and the note counts those that were.
      tell(kImageChangedMessage, imagePath, i + 1);
      break;
    }
    ++examined;
    const SetDisk set = recogniseSelectedDisk();
    if (readFailed(imagePath)) {
      return;
    }
    switch (set) {
      case SetDisk::kDiskA:
        say(kDiskAMessage);
        return;
      case SetDisk::kDiskB:
        say(kDiskBMessage);
        cutCatalogue(CatalogueDisk::kDiskB, imagePath);
        return;
      case SetDisk::kDiskC:
        say(kDiskCMessage);
        cutCatalogue(CatalogueDisk::kDiskC, imagePath);
        return;
      case SetDisk::kNone:
        break;
    }
  }
  tell(kNotFoundMessage, imagePath, examined);
  tell(kListHintMessage, imagePath);
}

// The job on one image: returns the exit status.
int cutImage(const char* imagePath, const char* directory) {
  if (!image.open(imagePath)) {
    const int reason = errno;
    tell(kOpenErrorMessage);
    tell(kOpenReasonMessage, imagePath, std::strerror(reason));
    return 1;
  }
  output::rememberImage(imagePath);
  int error = 0;
  if (directory != nullptr) {
    if (!output::makeDirectory(directory, &error)) {
      tell(kDirectoryCreateErrorMessage, directory, std::strerror(error));
      return 1;
    }
    if (!output::enterDirectory(directory, &error)) {
      tell(kDirectoryEnterErrorMessage, directory, std::strerror(error));
      return 1;
    }
  }
  // A failed seek or read in the scan (a pipe, a failing drive) is an
  // error, not a file without disks.
  if (!readFailed(imagePath)) {
    recogniseAndCut(imagePath);
  }
  finishOutput();
  return failures() == 0 ? 0 : 1;
}

}  // namespace

int runD88cut(int argc, char* argv[]) {
  setUpConsole();
  static bool cleanupInstalled = false;
  if (!cleanupInstalled) {
    output::installInterruptCleanup();
    cleanupInstalled = true;
  }
  resetFailures();
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut";
  const Options options = parseOptions(argc, argv);
  switch (options.action) {
    case Options::Action::kUsageError:
      tell(kUsageMessage, program);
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
  return cutImage(options.images.front(), options.directory);
}
