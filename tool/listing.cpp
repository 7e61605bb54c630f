#include "listing.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "console.h"
#include "crc32.h"
#include "cut_file.h"
#include "formatted.h"
#include "labels.h"
#include "messages.h"
#include "printable.h"
#include "recognition.h"
#include "report.h"

namespace {

// Writes one line of the listing.
void line(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): a printf format
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = formatted(format, arguments);
  va_end(arguments);
  say(kListLine, text.c_str());
}

// The lines of one disk after its first: held until the disk has been
// walked, so that its notes, some of which only the walk finds, come first.
using Lines = std::vector<std::string>;

void add(Lines& lines, const char* format, ...) {  // NOLINT(cert-dcl50-cpp): a printf format
  std::va_list arguments;
  va_start(arguments, format);
  lines.push_back(formatted(format, arguments));
  va_end(arguments);
}

// Whether the listing's texts are written in UTF-8.
bool utf8Listing() { return argumentsAreUtf8(); }

// The label bytes (1..17 of the first sector, as recognition read them),
// each byte outside printable ASCII as '.'.
std::string printableLabel(const Recognition& found) {
  std::string text;
  for (const unsigned char byte : found.label) {
    text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
  }
  return text;
}

std::string mediaName(int media) {
  switch (media) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    default: {
      char text[8];
      std::snprintf(text, sizeof text, "0x%02x", media);
      return text;
    }
  }
}

std::string protectName(int protect) {
  if (protect == 0x00) return "none";
  if (protect == 0x10) return "protected";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", protect);
  return text;
}

// At most this many records of a track are looked at: far more than any
// real track holds, and a bound on what a crafted image can make the
// listing read (every track of a 100 MiB image may start a walk of the
// whole file).
constexpr int kListedRecords = 1024;

// The `present` tracks and the most common shape among them: records per
// track and one sector size (128 << N) for all of a track's records. A
// track of kListedRecords records or more counts among the others.
void describeTracks(D88Image& image, int present, Lines& lines) {
  unsigned char ids[4 * kListedRecords];
  std::map<std::pair<int, int>, int> shapes;  // (records, sector size) -> tracks
  for (int track = 0; track < D88Image::kTrackCount; ++track) {
    if (!image.hasTrack(track)) continue;
    const int records = image.readTrackIds(track, ids, static_cast<int>(sizeof ids)) / 4;
    int size = -1;
    if (records > 0 && records < kListedRecords && ids[3] <= 7) {
      size = 128 << ids[3];
      for (int i = 1; i < records; ++i) {
        if (ids[4 * i + 3] != ids[3]) size = -1;
      }
    }
    ++shapes[{records, size}];
  }
  std::pair<int, int> common{0, -1};
  int most = 0;
  for (const auto& [shape, tracks] : shapes) {
    if (shape.first > 0 && shape.second >= 0 && tracks > most) {
      common = shape;
      most = tracks;
    }
  }
  if (present == 0) {
    add(lines, "  sectors: no track");
  } else if (most == 0) {
    add(lines, "  sectors: %d tracks, none of one sector size", present);
  } else if (most == present) {
    add(lines, "  sectors: %d tracks x %d x %d bytes", most, common.first, common.second);
  } else {
    add(lines, "  sectors: %d tracks x %d x %d bytes, %d other track%s", most, common.first,
        common.second, present - most, present - most == 1 ? "" : "s");
  }
}

// " marked N (REASON)" for a file with sectors the image marks as bad.
std::string markedText(const MarkedSectors& marked) {
  if (marked.count == 0) return "";
  return " marked " + std::to_string(marked.count) + " (" + marked.reason + ")";
}

// The catalogue of the disk the job would cut: each file's length, what of
// it the disk holds and the CRC-32 of the bytes the job would write.
bool describeCatalogue(Workspace& work, CatalogueDisk disk, Lines& lines) {
  bool readable = true;
  forEachCatalogueFile(disk, [&work, &readable, &lines](const NamedCut& cut) {
    if (!readable) return;
    CutBytes run;
    if (!readCut(work, cut, &run)) {
      readable = false;
      return;
    }
    const std::uint32_t crc =
        run.bytes != nullptr ? crc32(run.bytes, static_cast<std::size_t>(cut.length)) : 0;
    const std::string marked = markedText(run.marked);
    switch (run.status) {
      case CutBytes::Status::kComplete:
        add(lines, "    %-6s %5d complete %08lx%s", cut.name, cut.length,
            static_cast<unsigned long>(crc), marked.c_str());
        break;
      case CutBytes::Status::kShort:
        add(lines, "    %-6s %5d short %d/%d %08lx%s", cut.name, cut.length, run.fromDisk,
            cut.length, static_cast<unsigned long>(crc), marked.c_str());
        break;
      case CutBytes::Status::kMissing:
        add(lines, "    %-6s %5d missing", cut.name, cut.length);
        break;
    }
  });
  return readable;
}

// The notes on the selected disk that its header and the file's size tell:
// why the scan ended at it, a file that ends inside it, track offsets past
// its size.
void headerNotes(const D88Image& image, long long fileSize, Lines& notes) {
  const int size = image.diskSizeField();
  if (size < 0) {
    add(notes, "  note: size-field: %d is negative: no disk is read after this one", size);
  } else if (size < D88Image::kDiskHeaderSize) {
    add(notes,
        "  note: size-field: %d is below the header's %d bytes: no disk is read after this one",
        size, D88Image::kDiskHeaderSize);
  } else if (fileSize >= 0 && fileSize - image.diskOffset() < size) {
    add(notes, "  note: truncated: the file ends %lld bytes into this disk of %d bytes",
        fileSize - static_cast<long long>(image.diskOffset()), size);
  }
  int outside = 0;
  for (int track = 0; track < D88Image::kTrackCount; ++track) {
    const int offset = image.trackOffset(track);
    outside += offset != 0 && (offset < 0 || offset > size) ? 1 : 0;
  }
  if (outside > 0) {
    add(notes, "  note: tracks-outside: %d track offset%s point%s past the disk's size", outside,
        outside == 1 ? "" : "s", outside == 1 ? "s" : "");
  }
  // Entries that point inside the header name no track (the reader skips
  // them); a table that ends short of 164 entries, other than the common
  // 160, is worth a word too.
  std::string bad;
  int bads = 0;
  for (int track = 0; track < D88Image::kTrackCount; ++track) {
    if (image.badTrackEntry(track)) {
      bad += (bads++ == 0 ? "" : ", ") + std::to_string(track);
    }
  }
  if (bads > 0) {
    add(notes, "  note: bad-entries: track%s %s point%s inside the disk header",
        bads == 1 ? "" : "s", bad.c_str(), bads == 1 ? "s" : "");
  }
  const int entries = image.trackTableEntries();
  if (entries != D88Image::kTrackCount && entries != 160) {
    add(notes, "  note: short-table: %d entries", entries);
  }
}

// Lists one image; false when it could not be opened or read.
bool listImage(Workspace& work, const char* path) {
  D88Image& image = work.image;
  // Standard error shows the path as the listing does: no file name of a
  // collection drives the terminal.
  const std::string shownPath = printablePath(path, argumentsAreUtf8());
  if (!image.open(path)) {
    const int reason = errno;
    tell(kOpenErrorMessage);
    tell(kOpenReasonMessage, shownPath.c_str(), std::strerror(reason));
    return false;
  }
  const int disks = image.diskCount();
  const long long size = image.fileSize();
  // A FIFO, a socket or a terminal is not read at all: only the error below.
  if (!image.ioError()) {
    line("%s: %lld bytes, %d disk%s%s", printablePath(path, utf8Listing()).c_str(), size, disks,
         disks == 1 ? "" : "s",
         image.moreDisks() ? " (more disk headers follow; only the first 64 are read)" : "");
  }
  bool acted = false;  // a disk of the set was found: the one the job acts on by default
  for (int i = 0; i < disks && !image.ioError(); ++i) {
    if (!image.selectDisk(i)) {
      if (image.ioError()) break;
      // The header the scan read is no longer there in full.
      tell(kImageChangedMessage, shownPath.c_str(), i + 1);
      return false;
    }
    int tracks = 0;
    for (int track = 0; track < D88Image::kTrackCount; ++track) {
      tracks += image.hasTrack(track) ? 1 : 0;
    }
    line("disk %d: offset %lld, size %d, name \"%s\", media %s, write-protect %s, %d tracks", i + 1,
         static_cast<long long>(image.diskOffset()), image.diskSizeField(),
         printableName(image.diskName(), utf8Listing()).c_str(),
         mediaName(image.mediaType()).c_str(), protectName(image.writeProtect()).c_str(), tracks);
    Lines notes;
    headerNotes(image, size, notes);
    Lines body;
    const Recognition found = recogniseSelectedDisk(work);
    const SetDisk set = found.disk;
    bool readable = !found.readFailed;
    if (readable) {
      const std::string label = printableLabel(found);
      describeTracks(image, tracks, body);
      if (set == SetDisk::kNone) {
        add(body, "  label: \"%s\" none", label.c_str());
      } else {
        // The first disk of the set is the one the job acts on; --disk N
        // reaches the others.
        if (acted) {
          add(body, "  label: \"%s\" %s (--disk %d)", label.c_str(), setDiskName(set), i + 1);
        } else {
          add(body, "  label: \"%s\" %s (default)", label.c_str(), setDiskName(set));
        }
        acted = true;
        if (set != SetDisk::kDiskA) {
          readable = describeCatalogue(
              work, set == SetDisk::kDiskB ? CatalogueDisk::kDiskB : CatalogueDisk::kDiskC, body);
        }
      }
    }
    if (image.budgetReached()) {
      add(notes,
          "  note: budget: the reads of this image reached their bound: this disk was not "
          "read in full");
    }
    for (const std::string& text : notes) say(kListLine, text.c_str());
    for (const std::string& text : body) say(kListLine, text.c_str());
    if (!readable) break;
  }
  if (image.ioError()) {
    tell(kImageReadErrorMessage, shownPath.c_str(), image.ioErrorReason());
    image.clearIoError();
    return false;
  }
  return true;
}

}  // namespace

int listImages(Workspace& work, const std::vector<const char*>& images) {
  bool allRead = true;
  for (const char* path : images) {
    // Standard output is all a listing makes: once it cannot be written
    // (a closed pipe, as `| head` leaves it), the rest is not read.
    if (outputFailed()) break;
    allRead = listImage(work, path) && allRead;
  }
  work.image.open(nullptr);
  return allRead ? 0 : 1;
}
