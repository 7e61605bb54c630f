#include "d88cut.h"

#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "cut_file.h"
#include "labels.h"
#include "messages.h"
#include "output_file.h"
#include "report.h"

D88Image image;
unsigned char cutBuffer[kCutBufferSize];

namespace {

// Byte 256 of the buffer receives the first byte of sector C 1, H 1, R 3 of
// track index 3; '3' there tells DISK C from DISK A.
constexpr int kDiskCProbeOffset = 256;
constexpr int kDiskCProbeLength = 256;
constexpr unsigned char kDiskCMark = '3';

bool labelIs(const char* label) { return std::memcmp(cutBuffer + 1, label, kLabelLength) == 0; }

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
// read for is reported and the rest are still cut.
void cutCatalogue(CatalogueDisk disk, const char* imagePath) {
  forEachCatalogueFile(disk, [imagePath](const NamedCut& cut) {
    if (cutFile(cut) == CutResult::kReadError) {
      readFailed(imagePath);
    }
  });
}

// Walks the disks and acts on the first one recognised.
void recogniseAndCut(const char* imagePath) {
  const int disks = image.diskCount();
  for (int i = 0; i < disks; ++i) {
    image.selectDisk(i);
    image.setSectorRange(kCatalogueFirstSector, kCatalogueLastSector);
    // The label is compared only against bytes of this disk: a first sector
    // that is missing or shorter than the label leaves zeros, never bytes
    // of an earlier disk.
    std::memset(cutBuffer, 0, kLabelLength + 2);
    image.readSector(0, 0, 0, 1, kCatalogueSizeCode, cutBuffer, kLabelLength + 2);
    if (readFailed(imagePath)) {
      return;
    }
    if (labelIs(kMainDiskLabel)) {
      cutBuffer[kDiskCProbeOffset] = 0;
      image.readSector(3, 1, 1, 3, kCatalogueSizeCode, cutBuffer + kDiskCProbeOffset,
                       kDiskCProbeLength);
      if (readFailed(imagePath)) {
        return;
      }
      if (cutBuffer[kDiskCProbeOffset] == kDiskCMark) {
        say(kDiskCMessage);
        cutCatalogue(CatalogueDisk::kDiskC, imagePath);
      } else {
        say(kDiskAMessage);
      }
      return;
    }
    if (labelIs(kToolDiskLabel)) {
      say(kDiskBMessage);
      cutCatalogue(CatalogueDisk::kDiskB, imagePath);
      return;
    }
  }
}

}  // namespace

int runD88cut(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, kUsageMessage, argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut");
    return 1;
  }
  static bool cleanupInstalled = false;
  if (!cleanupInstalled) {
    output::installInterruptCleanup();
    cleanupInstalled = true;
  }
  resetFailures();
  const char* imagePath = argv[1];
  if (!image.open(imagePath)) {
    tell("%s", kOpenErrorMessage);
    return 1;
  }
  output::rememberImage(imagePath);
  // A failed seek or read in the scan (a pipe, a failing drive) is an
  // error, not a file without disks.
  if (!readFailed(imagePath)) {
    recogniseAndCut(imagePath);
  }
  finishOutput();
  return failures() == 0 ? 0 : 1;
}
