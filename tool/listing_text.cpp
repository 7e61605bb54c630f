// The text listing (docs/d88cut.1.in, LISTING): one line for the image,
// then per disk its line, its notes, its sectors, its label and the
// catalogue of a disk of the set. Paths and names are shown as the
// listing's encoding allows (printable.h).
#include "listing_text.h"

#include <cstdarg>
#include <string>

#include "formatted.h"
#include "list_files.h"
#include "messages.h"
#include "printable.h"
#include "report.h"

namespace {

// Writes one line of the listing.
void line(Reporter& out, const char* format, ...) {  // NOLINT(cert-dcl50-cpp): a printf format
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = formatted(format, arguments);
  va_end(arguments);
  out.say(kListLine, text.c_str());
}

const char* plural(long long count) { return count == 1 ? "" : "s"; }

void fileLine(Reporter& out, const ListedFile& file) {
  const std::string marked =
      file.marked == 0 ? std::string()
                       : " marked " + std::to_string(file.marked) + " (" + file.markedReason + ")";
  const auto crc = static_cast<unsigned long>(file.crc32);
  switch (file.status) {
    case CutBytes::Status::kComplete:
      line(out, "    %-6s %5d complete %08lx%s", file.name.c_str(), file.length, crc,
           marked.c_str());
      break;
    case CutBytes::Status::kShort:
      line(out, "    %-6s %5d short %d/%d %08lx%s", file.name.c_str(), file.length, file.fromDisk,
           file.length, crc, marked.c_str());
      break;
    case CutBytes::Status::kMissing:
      line(out, "    %-6s %5d missing", file.name.c_str(), file.length);
      break;
  }
}

class TextListing final : public ListingOutput {
 public:
  explicit TextListing(Reporter& out) : out(out) {}

  void imageOpened(const ListedImage& image) override {
    const std::string path = printablePath(image.path.c_str(), out.argumentsAreUtf8());
    if (image.judged && !image.isD88) {
      line(out, "%s: %lld bytes, not a D88 image (%s)", path.c_str(),
           static_cast<long long>(image.size), image.notD88Reason.c_str());
      return;
    }
    if (!image.described) return;
    line(out, "%s: %lld bytes, %d disk%s%s", path.c_str(), static_cast<long long>(image.size),
         image.diskCount, plural(image.diskCount),
         image.moreDisks ? " (more disk headers follow; only the first 64 are read)" : "");
  }

  void diskListed(const ListedImage& /*image*/, const ListedDisk& disk) override {
    line(out, "disk %d: offset %lld, size %d, name \"%s\", media %s, write-protect %s, %d track%s",
         disk.number, static_cast<long long>(disk.offset), disk.sizeField,
         printableName(disk.name.c_str(), out.argumentsAreUtf8()).c_str(),
         mediaName(disk.media).c_str(), protectName(disk.writeProtect).c_str(), disk.tracks,
         plural(disk.tracks));
    for (const ListedNote& note : disk.notes) {
      line(out, "  note: %s: %s", note.keyword.c_str(), note.text.c_str());
    }
    if (!disk.read) return;
    line(out, "  sectors: %s", disk.sectors.c_str());
    const std::string label = printableLabel(disk.label);
    if (disk.set == SetDisk::kNone) {
      line(out, "  label: \"%s\" none", label.c_str());
    } else if (disk.isDefault) {
      line(out, "  label: \"%s\" %s (default)", label.c_str(), setDiskName(disk.set));
    } else {
      line(out, "  label: \"%s\" %s (--disk %d)", label.c_str(), setDiskName(disk.set),
           disk.number);
    }
    for (const ListedFile& file : disk.catalogue) fileLine(out, file);
    if (!disk.filesRead) return;
    std::vector<std::string> lines;
    filesLines(disk.files, encoder, out.argumentsAreUtf8(), lines);
    for (const std::string& text : lines) out.say(kListLine, text.c_str());
  }

  void imageDone(const ListedImage& /*image*/) override {}
  void finish() override {}

 private:
  Reporter& out;
  ShiftJisEncoder encoder;  // the files' names for a Shift_JIS listing
};

}  // namespace

std::unique_ptr<ListingOutput> makeTextListing(Reporter& out) {
  return std::make_unique<TextListing>(out);
}
