#include "listing.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "crc32.h"
#include "cut_file.h"
#include "formatted.h"
#include "judge_image.h"
#include "labels.h"
#include "list_files.h"
#include "listing_model.h"
#include "listing_output.h"
#include "messages.h"
#include "printable.h"
#include "recognition.h"
#include "report.h"

namespace {

std::string text(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): a printf format
  std::va_list arguments;
  va_start(arguments, format);
  std::string made = formatted(format, arguments);
  va_end(arguments);
  return made;
}

const char* plural(long long count) { return count == 1 ? "" : "s"; }

void note(ListedDisk& disk, const char* keyword, std::string words) {
  disk.notes.push_back(ListedNote{keyword, std::move(words)});
}

// At most this many records of a track are looked at: far more than any
// real track holds, and a bound on what a crafted image can make the
// listing read (every track of a 100 MiB image may start a walk of the
// whole file).
constexpr int kListedRecords = 1024;

// The `present` tracks and the most common shape among them: records per
// track and one sector size (128 << N) for all of a track's records. A
// track of kListedRecords records or more counts among the others.
std::string describeTracks(D88Image& image, int present) {
  // (records, sector size) -> tracks, for the few shapes a disk has; the
  // last one found is looked at first, as the next track mostly has it.
  std::vector<std::pair<std::pair<int, int>, int>> shapes;
  std::size_t last = 0;
  D88Image::TrackShape walked[D88Image::kTrackCount];
  image.readTrackShapes(kListedRecords, walked);
  for (int track = 0; track < D88Image::kTrackCount; ++track) {
    if (!walked[track].usable) continue;
    const int records = walked[track].records;
    const int n = walked[track].sizeCode;
    const int size = records > 0 && records < kListedRecords && n >= 0 && n <= 7 ? 128 << n : -1;
    const std::pair<int, int> shape{records, size};
    if (last >= shapes.size() || shapes[last].first != shape) {
      last = 0;
      while (last < shapes.size() && shapes[last].first != shape) ++last;
      if (last == shapes.size()) shapes.push_back({shape, 0});
    }
    ++shapes[last].second;
  }
  // The shape of most tracks; of shapes as common, the least (fewest
  // records, then the smallest sectors).
  std::pair<int, int> common{0, -1};
  int most = 0;
  for (const auto& [shape, tracks] : shapes) {
    if (shape.first > 0 && shape.second >= 0 &&
        (tracks > most || (tracks == most && shape < common))) {
      common = shape;
      most = tracks;
    }
  }
  // Made by appends: this line is made for every disk listed.
  const auto count = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  if (present == 0) return "no track";
  if (most == 0) return count(present, "track") + ", none of one sector size";
  std::string line = count(most, "track") + " x " + std::to_string(common.first) + " x " +
                     std::to_string(common.second) + " bytes";
  if (most != present) line += ", " + count(present - most, "other track");
  return line;
}

// The catalogue of the disk the job would cut: each file's length, what of
// it the disk holds and the CRC-32 of the bytes the job would write. False
// when the image could not be read (the files before are kept).
bool describeCatalogue(Workspace& work, CatalogueDisk catalogue, const Crc32& crc,
                       ListedDisk& disk) {
  bool readable = true;
  forEachCatalogueFile(catalogue, [&work, &readable, &disk, &crc](const NamedCut& cut) {
    if (!readable) return;
    CutBytes run;
    if (!readCut(work, cut, &run)) {
      readable = false;
      return;
    }
    ListedFile file;
    file.name = cut.name;
    file.length = cut.length;
    file.status = run.status;
    file.fromDisk = run.fromDisk;
    file.crc32 = run.bytes != nullptr ? crc.of(run.bytes, static_cast<std::size_t>(cut.length)) : 0;
    file.marked = run.marked.count;
    file.markedReason = run.marked.reason;
    disk.catalogue.push_back(std::move(file));
  });
  return readable;
}

// The notes on the selected disk that its header and the file's size tell:
// why the scan ended at it, a file that ends inside it, track offsets past
// its size (`counts`: its track table's, as trackCounts tells them).
void headerNotes(const D88Image& image, const D88Image::TrackCounts& counts, long long fileSize,
                 ListedDisk& disk) {
  const int size = image.diskSizeField();
  if (size < 0) {
    note(disk, "size-field", text("%d is negative: no disk is read after this one", size));
  } else if (size < D88Image::kDiskHeaderSize) {
    note(disk, "size-field",
         text("%d is below the header's %d bytes: no disk is read after this one", size,
              D88Image::kDiskHeaderSize));
  } else if (fileSize >= 0 && fileSize - image.diskOffset() < size) {
    note(disk, "truncated",
         text("the file ends %lld bytes into this disk of %d bytes",
              fileSize - static_cast<long long>(image.diskOffset()), size));
  }
  const int outside = counts.pastSize;
  if (outside > 0) {
    note(disk, "tracks-outside",
         text("%d track offset%s point%s past the disk's size", outside, plural(outside),
              outside == 1 ? "s" : ""));
  }
  // Entries that point inside the header name no track (the reader skips
  // them); a table that ends short of 164 entries, other than the common
  // 160, is worth a word too.
  std::string bad;
  int bads = 0;
  for (int track = 0; counts.bad > 0 && track < D88Image::kTrackCount; ++track) {
    if (image.badTrackEntry(track)) {
      bad += (bads++ == 0 ? "" : ", ") + std::to_string(track);
    }
  }
  if (bads > 0) {
    note(disk, "bad-entries",
         text("track%s %s point%s inside the disk header", plural(bads), bad.c_str(),
              bads == 1 ? "s" : ""));
  }
  const int entries = image.trackTableEntries();
  if (entries != D88Image::kTrackCount && entries != 160) {
    note(disk, "short-table", text("%d entries", entries));
  }
}

// Whether any disk of the open image is one of the set (the cut's test
// before it calls a file no D88 image).
bool holdsDiskOfTheSet(Workspace& work) {
  D88Image& image = work.image;
  for (int i = 0; i < image.diskCount() && !image.ioError(); ++i) {
    if (image.selectDisk(i) && recogniseSelectedDisk(work).disk != SetDisk::kNone) return true;
  }
  return false;
}

// The notes the verdict on the file gives disk `index` (0-based): a header
// that is not plausible in a file that is an image all the same, and the
// bytes after the last disk too few to be one.
void verdictNotes(const ImageVerdict& verdict, int index, int disks, ListedDisk& disk) {
  if (index < static_cast<int>(verdict.headers.size()) && verdict.headers[index].notADisk) {
    note(disk, "not-a-disk",
         text("header not plausible (media 0x%02x)", verdict.headers[index].media));
  }
  if (index == disks - 1 && verdict.trailingBytes > 0) {
    note(disk, "trailing",
         text("%lld byte%s after the last disk", static_cast<long long>(verdict.trailingBytes),
              plural(verdict.trailingBytes)));
  }
}

// The error said on standard error for the image, kept for the listing
// (the first one only).
void keepError(ListedImage& listed, std::string line) {
  while (!line.empty() && line.back() == '\n') line.pop_back();
  if (listed.error.empty()) listed.error = std::move(line);
}

// Lists one image; false when it could not be opened or read, or is no D88
// image.
bool listImage(Workspace& work, Reporter& out, const char* path, ListingOutput& output,
               d88image::FileSystem& fileSystem, const Crc32& crc) {
  D88Image& image = work.image;
  ListedImage listed;
  listed.path = path;
  // Standard error shows the path as the listing does: no file name of a
  // collection drives the terminal.
  const std::string shownPath = printablePath(path, out.argumentsAreUtf8());
  // The path in UTF-8, for the error the listing keeps: made only for one.
  const auto utf8Path = [path] { return printablePath(path, true); };
  if (!image.open(path)) {
    const int reason = errno;
    out.tell(kOpenErrorMessage);
    out.tell(kOpenReasonMessage, shownPath.c_str(), std::strerror(reason));
    keepError(listed,
              out.textOf(kOpenErrorMessage) + " " +
                  out.textOf(kOpenReasonMessage, utf8Path().c_str(), std::strerror(reason)));
    output.imageOpened(listed);
    output.imageDone(listed);
    return false;
  }
  listed.opened = true;
  listed.diskCount = image.diskCount();
  // A FIFO, a socket or a terminal has no size to tell: it is not read.
  listed.size = image.ioError() ? -1 : image.fileSize();
  listed.moreDisks = image.moreDisks();
  ImageVerdict verdict;
  verdict.isImage = true;
  listed.judged = judgeOpenImage(image, listed.size, &verdict);
  // A disk of the set makes the file an image whatever its headers look
  // like, as it does for the cut (which then cuts it).
  if (!verdict.isImage && holdsDiskOfTheSet(work)) verdict.isImage = true;
  listed.isD88 = verdict.isImage;
  listed.notD88Reason = verdict.reason;
  // A FIFO, a socket or a terminal is not read at all: only the error below.
  listed.described = !image.ioError() && verdict.isImage;
  output.imageOpened(listed);
  if (!verdict.isImage) {
    output.imageDone(listed);
    return false;
  }
  bool acted = false;  // a disk of the set was found: the one the job acts on by default
  bool changed = false;
  for (int i = 0; i < listed.diskCount && !image.ioError(); ++i) {
    if (!image.selectDisk(i)) {
      if (image.ioError()) break;
      // The header the scan read is no longer there in full.
      out.tell(kImageChangedMessage, shownPath.c_str(), i + 1);
      keepError(listed, out.textOf(kImageChangedMessage, utf8Path().c_str(), i + 1));
      changed = true;
      break;
    }
    listed.disks.emplace_back();
    ListedDisk& disk = listed.disks.back();
    disk.number = i + 1;
    disk.offset = image.diskOffset();
    disk.sizeField = image.diskSizeField();
    disk.name = image.diskName();
    disk.media = image.mediaType();
    disk.writeProtect = image.writeProtect();
    const D88Image::TrackCounts counts = image.trackCounts();
    disk.tracks = counts.usable;
    headerNotes(image, counts, listed.size, disk);
    verdictNotes(verdict, i, listed.diskCount, disk);
    const Recognition found = recogniseSelectedDisk(work);
    disk.set = found.disk;
    bool readable = !found.readFailed;
    if (readable) {
      disk.read = true;
      disk.label.assign(std::begin(found.label), std::end(found.label));
      disk.sectors = describeTracks(image, disk.tracks);
      if (disk.set != SetDisk::kNone) {
        // The first disk of the set is the one the job acts on; --disk N
        // reaches the others.
        disk.isDefault = !acted;
        if (!acted) listed.defaultDisk = disk.number;
        acted = true;
        if (disk.set != SetDisk::kDiskA) {
          readable = describeCatalogue(
              work, disk.set == SetDisk::kDiskB ? CatalogueDisk::kDiskB : CatalogueDisk::kDiskC,
              crc, disk);
        }
      }
    }
    if (readable) {
      readable = readFiles(image, fileSystem, crc, &disk.files);
      disk.filesRead = readable;
    }
    if (image.budgetReached()) {
      note(disk, "budget",
           "the reads of this image reached their bound: this disk was not read in full");
    }
    output.diskListed(listed, disk);
    // Each disk is written out as it is listed; its entries are not held
    // for the image's end: a file of many disks full of entries stays
    // within memory.
    std::vector<ListedEntry>().swap(disk.files.entries);
    if (!readable) break;
  }
  bool failed = changed;
  if (image.ioError()) {
    out.tell(kImageReadErrorMessage, shownPath.c_str(), image.ioErrorReason());
    keepError(listed,
              out.textOf(kImageReadErrorMessage, utf8Path().c_str(), image.ioErrorReason()));
    image.clearIoError();
    failed = true;
  }
  output.imageDone(listed);
  return !failed;
}

}  // namespace

int listImages(Workspace& work, Reporter& out, const std::vector<const char*>& images,
               ListingFormat format) {
  const std::unique_ptr<ListingOutput> output = makeListingOutput(out, format);
  d88image::FileSystem fileSystem;  // its tables are made once, at the first disk
  const Crc32 crc;
  // Every track of a disk is walked and its file system looked at: each
  // disk is read whole, in one read where the reader's cache holds it.
  work.image.readWholeDisks(true);
  bool allRead = true;
  for (const char* path : images) {
    // Standard output is all a listing makes: once it cannot be written
    // (a closed pipe, as `| head` leaves it), the rest is not read.
    if (out.outputFailed()) break;
    allRead = listImage(work, out, path, *output, fileSystem, crc) && allRead;
  }
  output->finish();
  work.image.open(nullptr);
  work.image.readWholeDisks(false);
  return allRead ? 0 : 1;
}
