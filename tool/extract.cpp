#include "extract.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <d88image/file_system.h>

#include "cut_file.h"
#include "image_stem.h"
#include "image_verdict.h"
#include "judge_image.h"
#include "list_files.h"
#include "messages.h"
#include "output_file.h"
#include "printable.h"
#include "report.h"
#include "shift_jis.h"

using d88image::FileEntry;
using d88image::FileSystem;

namespace {

// Room for any host path of the file systems: every level of directories.
constexpr int kHostPathSize = (FileSystem::kMaxDepth + 2) * FileEntry::kHostNameSize;

// Faults that leave a written file sound: the chain is longer than the
// size needs (FAT12), undefined attribute bits.
constexpr std::uint32_t kHarmlessFaults =
    d88image::kFaultChainLongerThanSize | d88image::kFaultBadAttribute;
// Faults that mean the file's bytes could not be had: it is not written.
constexpr std::uint32_t kUnreadFaults = d88image::kFaultBudget | d88image::kFaultReadError;

// What the images of one run share.
struct Extraction {
  Workspace& work;
  Reporter& out;
  output::Directory& files;  // where the files go; knows the image being read
  const Options& options;
  FileLister lister;  // the file system and the Shift_JIS encoder
  bool failed = false;
  bool faulted = false;
  bool directoryMade = false;  // -C DIR made (or found) already
};

// What one image's extraction has come to.
struct ImageRun {
  const char* path = nullptr;  // as given
  std::string shownPath;       // as standard error shows it
  std::string root;            // DIR/STEM (or STEM), where its files go
  std::string stem;            // STEM, as the progress lines begin
  std::string heldFolder;      // the last folder made sure of, "" for none
  bool stopped = false;        // a folder or a read failed: no more files
  int written = 0;
  int withFaults = 0;
  int notWritten = 0;
};

// The bytes of a file as the file system reads them, into its temporary.
struct WriteSink {
  output::Handle handle = output::kNoHandle;
  int error = 0;  // the first write error, 0 for none
  static bool add(void* context, const unsigned char* bytes, std::size_t length) {
    auto* sink = static_cast<WriteSink*>(context);
    return output::writeAll(sink->handle, bytes, static_cast<int>(length), &sink->error);
  }
};

// A path or text of the run for the user's stream: the stem and the host
// path (UTF-8) as the stream's encoding takes them.
std::string shown(const Extraction& run, const std::string& utf8Path) {
  return printablePath(shownName(run.lister.encoder, run.out.argumentsAreUtf8(), utf8Path).c_str(),
                       run.out.argumentsAreUtf8());
}

// Makes sure every folder of `folder` below DIR is a directory of its own
// (never a link), from STEM down; false (told, the image stopped) if not.
bool holdFolders(Extraction& run, ImageRun& image, const std::string& folder) {
  if (folder == image.heldFolder) return true;
  if (run.options.directory != nullptr && !run.directoryMade) {
    int error = 0;
    if (!output::makeDirectory(run.options.directory, &error)) {
      run.out.tell(kDirectoryCreateErrorMessage,
                   printablePath(run.options.directory, run.out.argumentsAreUtf8()).c_str(),
                   std::strerror(error));
      return false;
    }
    run.directoryMade = true;
  }
  // From the end of DIR/ on, each "/" ends a folder to hold.
  const std::size_t first = image.root.size() - image.stem.size();
  for (std::size_t end = folder.find('/', first + 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    int error = 0;
    if (!output::holdDirectory(part.c_str(), &error)) {
      const std::string named = shown(run, part.substr(first));
      if (error == ELOOP) {
        run.out.tell(kFolderIsLinkMessage, named.c_str());
      } else {
        run.out.tell(kFolderErrorMessage, named.c_str(), std::strerror(error));
      }
      return false;
    }
    if (end == std::string::npos) break;
  }
  image.heldFolder = folder;
  return true;
}

// A directory entry's date and time, when it is one the calendar has.
bool entryTime(const FileEntry& e, output::FileTime* time) {
  if (!e.hasDate) return false;
  // Two-digit years (Hu-BASIC) as the machines' clocks meant them.
  const int year = e.year >= 100 ? e.year : e.year >= 80 ? 1900 + e.year : 2000 + e.year;
  if (e.month < 1 || e.month > 12 || e.day < 1 || e.day > 31 || e.hour < 0 || e.hour > 23 ||
      e.minute < 0 || e.minute > 59 || e.second < 0 || e.second > 59) {
    return false;
  }
  *time = {year, e.month, e.day, e.hour, e.minute, e.second};
  return true;
}

// Writes file `index` of the open file system to folder/hostPath through a
// temporary of its own; counts and tells what became of it.
void extractFile(Extraction& run, ImageRun& image, const std::string& folder,
                 const std::string& shownFolder, int index) {
  FileSystem& files = run.lister.fileSystem;
  const FileEntry& e = files.entry(index);
  char host[kHostPathSize];
  if (!files.hostPath(index, host, sizeof host)) return;
  const std::string name = folder + "/" + host;
  const std::string named = shownFolder + "/" + shown(run, host);
  const std::size_t slash = name.rfind('/');
  if (!holdFolders(run, image, name.substr(0, slash))) {
    image.stopped = true;
    run.failed = true;
    return;
  }
  run.out.say(kExtractingMessage, named.c_str());
  const auto notWritten = [&run, &image] {
    ++image.notWritten;
    run.failed = true;
  };
  output::Existing existing;
  int error = 0;
  if (!run.files.inspect(name.c_str(), &existing, &error)) {
    run.out.tell(kCreateErrorMessage, named.c_str(), std::strerror(error));
    notWritten();
    return;
  }
  if (existing.isImage) {
    run.out.tell(kImageIsOutputMessage, named.c_str());
    notWritten();
    return;
  }
  char temporary[output::kMaxPathLength];
  WriteSink sink;
  sink.handle = run.files.createTemporary(name.c_str(), existing, temporary, &error);
  if (sink.handle == output::kNoHandle) {
    run.out.tell(kCreateErrorMessage, named.c_str(), std::strerror(error));
    notWritten();
    return;
  }
  const std::uint32_t faults = files.readFile(index, WriteSink::add, &sink);
  output::FileTime time{};
  if (sink.error == 0 && (faults & kUnreadFaults) == 0 && entryTime(e, &time) &&
      !output::setModifiedTime(sink.handle, time, &error)) {
    sink.error = error;
  }
  // The temporary goes before anything is told: telling may end the tool
  // (standard error a closed pipe).
  if (sink.error != 0 || (faults & kUnreadFaults) != 0) {
    output::discard(sink.handle, temporary);
    if (sink.error != 0) {
      run.out.tell(kWriteErrorMessage, named.c_str(), std::strerror(sink.error));
    } else if ((faults & d88image::kFaultBudget) != 0) {
      run.out.tell(kFileBudgetMessage, named.c_str());
    } else {
      run.out.tell(kImageReadErrorMessage, image.shownPath.c_str(), run.work.image.ioErrorReason());
      run.work.image.clearIoError();
      image.stopped = true;
    }
    notWritten();
    return;
  }
  output::FinishStep failed = output::FinishStep::kReplace;
  if (!output::finish(sink.handle, temporary, name.c_str(), existing, &error, &failed)) {
    output::discard(output::kNoHandle, temporary);
    tellFinishFailure(run.out, named.c_str(), failed, error);
    notWritten();
    return;
  }
  ++image.written;
  const std::string listed = faultList(faults);
  if (!listed.empty()) {
    run.out.tell(kFileFaultsMessage, named.c_str(), listed.c_str());
    ++image.withFaults;
  }
  if ((faults & ~kHarmlessFaults) != 0) run.faulted = true;
}

// Extracts the open file system of disk `disk` (from 0) into `folder`.
void extractDisk(Extraction& run, ImageRun& image, int disk, bool severalDisks) {
  FileSystem& files = run.lister.fileSystem;
  std::string folder = image.root;
  std::string shownFolder = shown(run, image.stem);
  if (severalDisks) {
    const std::string part = "/disk-" + std::to_string(disk + 1);
    folder += part;
    shownFolder += part;
  }
  if (files.systemSectorFault()) {
    run.out.tell(kSystemSectorFaultMessage, image.shownPath.c_str(), disk + 1);
    run.faulted = true;
  }
  for (int i = 0; i < files.entryCount() && !image.stopped; ++i) {
    const FileEntry& e = files.entry(i);
    if (e.deleted) continue;
    if (!e.directory) {
      extractFile(run, image, folder, shownFolder, i);
      continue;
    }
    // A directory is not written; one not entered, or whose chain is
    // faulty, may hold files that are not written: told, and status 2.
    char host[kHostPathSize];
    const std::string listed = faultList(e.faults, kHarmlessFaults);
    if (listed.empty() || !files.hostPath(i, host, sizeof host)) continue;
    run.out.tell(kDirectoryFaultsMessage, (shownFolder + "/" + shown(run, host)).c_str(),
                 listed.c_str());
    run.faulted = true;
  }
}

// Reports a failed read of the image, if there is one, and clears it.
bool readFailed(Extraction& run, const ImageRun& image) {
  D88Image& reader = run.work.image;
  if (!reader.ioError()) return false;
  run.out.tell(kImageReadErrorMessage, image.shownPath.c_str(), reader.ioErrorReason());
  reader.clearIoError();
  run.failed = true;
  return true;
}

// Extracts one image; run.failed tells, after it, whether it failed.
void extractOneImage(Extraction& run, const char* path, const std::string& stem) {
  D88Image& reader = run.work.image;
  ImageRun image;
  image.path = path;
  image.shownPath = printablePath(path, run.out.argumentsAreUtf8());
  image.stem = stem;
  image.root =
      run.options.directory != nullptr ? std::string(run.options.directory) + "/" + stem : stem;
  if (!reader.open(path)) {
    const int reason = errno;
    run.out.tell(kOpenErrorMessage);
    run.out.tell(kOpenReasonMessage, image.shownPath.c_str(), std::strerror(reason));
    run.failed = true;
    return;
  }
  d88image::FileIdentity identity{};
  if (reader.identity(&identity)) run.files.rememberImage(identity);
  if (readFailed(run, image)) return;
  const int chosen = run.options.disk;
  const int disks = reader.diskCount();
  if (chosen > disks) {
    if (reader.moreDisks()) {
      run.out.tell(kPastDiskLimitMessage, image.shownPath.c_str(), chosen);
    } else {
      run.out.tell(kNoSuchDiskMessage, image.shownPath.c_str(), chosen, disks);
    }
    run.failed = true;
    return;
  }
  const int first = chosen > 0 ? chosen - 1 : 0;
  const int end = chosen > 0 ? chosen : disks;
  std::vector<std::string> refusals;  // "disk K" and the reason, where none was found
  int found = 0;
  for (int i = first; i < end && !image.stopped; ++i) {
    if (!reader.selectDisk(i)) {
      if (!readFailed(run, image)) {
        run.out.tell(kImageChangedMessage, image.shownPath.c_str(), i + 1);
      }
      run.failed = true;
      break;
    }
    FileSystem& files = run.lister.fileSystem;
    if (!files.open(reader, shiftJisCharacter)) {
      if (readFailed(run, image)) break;
      refusals.emplace_back(files.refusal());
      continue;
    }
    ++found;
    extractDisk(run, image, i, disks > 1);
    if (readFailed(run, image)) break;
  }
  if (found == 0 && !run.failed) {
    ImageVerdict verdict;
    verdict.isImage = true;
    if (judgeOpenImage(reader, reader.fileSize(), &verdict) && !verdict.isImage) {
      // No disk header is plausible: the file is no D88 image at all.
      run.out.tell(kNotD88ImageMessage, image.shownPath.c_str(), verdict.reason.c_str());
      run.failed = true;
      return;
    }
    run.out.tell(kNoFileSystemMessage, image.shownPath.c_str());
    for (std::size_t k = 0; k < refusals.size(); ++k) {
      run.out.tell(kDiskRefusalMessage, image.shownPath.c_str(), first + static_cast<int>(k) + 1,
                   refusals[k].c_str());
    }
    run.failed = true;
    return;
  }
  if (found > 0) {
    run.out.tell(kExtractSummaryMessage, image.shownPath.c_str(), image.written, image.withFaults,
                 image.notWritten);
  }
}

// Extracts one image, its failure added to those of the images before it.
void extractImage(Extraction& run, const char* path, const std::string& stem) {
  const bool failedBefore = run.failed;
  run.failed = false;
  extractOneImage(run, path, stem);
  run.failed = run.failed || failedBefore;
}

}  // namespace

int extractImages(Workspace& work, Reporter& out, const Options& options) {
  std::vector<std::string> stems;
  stems.reserve(options.images.size());
  for (const char* path : options.images) stems.push_back(imageStem(path));
  makeStemsUnique(stems);
  output::Directory files;
  Extraction run{work, out, files, options, {}, false, false, false};
  for (std::size_t i = 0; i < options.images.size(); ++i) {
    if (out.outputFailed()) {
      run.failed = true;
      break;
    }
    extractImage(run, options.images[i], stems[i]);
  }
  work.image.open(nullptr);
  if (run.failed) return 1;
  return run.faulted ? 2 : 0;
}
