// The text listing (docs/d88cut.1.in, LISTING): one line for the image,
// then per disk its line, its notes, its sectors, its label and the
// catalogue of a disk of the set. Paths and names are shown as the
// listing's encoding allows (printable.h). The lines of the image and of
// each disk are made in one string, its room kept from disk to disk, and
// written out at once: a listing of thousands of disks costs little more
// than reading them.
#include "listing_text.h"

#include <string>

#include "formatted.h"
#include "list_files.h"
#include "printable.h"
#include "report.h"

namespace {

void appendPlural(long long count, std::string* text) {
  if (count != 1) *text += 's';
}

void appendFileLine(const ListedFile& file, std::string* text) {
  *text += "    ";
  appendLeftAligned(file.name, 6, text);
  *text += ' ';
  appendDecimal(file.length, text, 5);
  switch (file.status) {
    case CutBytes::Status::kComplete:
      *text += " complete ";
      break;
    case CutBytes::Status::kShort:
      *text += " short ";
      appendDecimal(file.fromDisk, text);
      *text += '/';
      appendDecimal(file.length, text);
      *text += ' ';
      break;
    case CutBytes::Status::kMissing:
      *text += " missing\n";
      return;
  }
  appendHex(file.crc32, 8, text);
  if (file.marked != 0) {
    *text += " marked ";
    appendDecimal(file.marked, text);
    *text += " (";
    *text += file.markedReason;
    *text += ')';
  }
  *text += '\n';
}

class TextListing final : public ListingOutput {
 public:
  explicit TextListing(Reporter& out) : out(out) {}

  void imageOpened(const ListedImage& image) override {
    const bool notD88 = image.judged && !image.isD88;
    if (!notD88 && !image.described) return;
    appendPrintablePath(image.path.c_str(), out.argumentsAreUtf8(), &lines);
    lines += ": ";
    appendDecimal(image.size, &lines);
    lines += " bytes, ";
    if (notD88) {
      lines += "not a D88 image (";
      lines += image.notD88Reason;
      lines += ')';
    } else {
      appendDecimal(image.diskCount, &lines);
      lines += " disk";
      appendPlural(image.diskCount, &lines);
      if (image.moreDisks) lines += " (more disk headers follow; only the first 64 are read)";
    }
    lines += '\n';
    writeLines();
  }

  void diskListed(const ListedImage& /*image*/, const ListedDisk& disk) override {
    lines += "disk ";
    appendDecimal(disk.number, &lines);
    lines += ": offset ";
    appendDecimal(disk.offset, &lines);
    lines += ", size ";
    appendDecimal(disk.sizeField, &lines);
    lines += ", name \"";
    appendPrintableName(disk.name.c_str(), out.argumentsAreUtf8(), &lines);
    lines += "\", media ";
    lines += mediaName(disk.media);
    lines += ", write-protect ";
    lines += protectName(disk.writeProtect);
    lines += ", ";
    appendDecimal(disk.tracks, &lines);
    lines += " track";
    appendPlural(disk.tracks, &lines);
    lines += '\n';
    for (const ListedNote& note : disk.notes) {
      lines += "  note: ";
      lines += note.keyword;
      lines += ": ";
      lines += note.text;
      lines += '\n';
    }
    if (disk.read) {
      lines += "  sectors: ";
      lines += disk.sectors;
      lines += "\n  label: \"";
      lines += printableLabel(disk.label);
      lines += '"';
      if (disk.set == SetDisk::kNone) {
        lines += " none\n";
      } else {
        lines += ' ';
        lines += setDiskName(disk.set);
        if (disk.isDefault) {
          lines += " (default)\n";
        } else {
          lines += " (--disk ";
          appendDecimal(disk.number, &lines);
          lines += ")\n";
        }
      }
      for (const ListedFile& file : disk.catalogue) appendFileLine(file, &lines);
      if (disk.filesRead) filesLines(disk.files, encoder, out.argumentsAreUtf8(), &lines);
    }
    writeLines();
  }

  void imageDone(const ListedImage& /*image*/) override {}
  void finish() override {}

 private:
  // Writes out the lines made so far; their string keeps its room.
  void writeLines() {
    out.sayLines(lines);
    lines.clear();
  }

  Reporter& out;
  ShiftJisEncoder encoder;  // the files' names for a Shift_JIS listing
  std::string lines;        // the lines not yet written, each with its newline
};

}  // namespace

std::unique_ptr<ListingOutput> makeTextListing(Reporter& out) {
  return std::make_unique<TextListing>(out);
}
