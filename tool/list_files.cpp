#include "list_files.h"

#include <cstdio>

#include "console.h"
#include "crc32.h"

using d88image::FileEntry;
using d88image::FileSystem;

namespace {

// Room for any path of the file systems: every level of directories.
constexpr int kPathSize = (FileSystem::kMaxDepth + 2) * FileEntry::kHostNameSize;

std::string attributeList(std::uint32_t attributes) {
  std::string text;
  for (int bit = 0; bit < d88image::kAttributeCount; ++bit) {
    const std::uint32_t one = 1u << bit;
    if ((attributes & one) == 0) continue;
    if (!text.empty()) text += ',';
    text += attributeWord(one);
  }
  return text.empty() ? "-" : text;
}

// The CRC-32 of a file's bytes as the file system reads them.
struct CrcSink {
  std::uint32_t crc = 0;
  static bool add(void* context, const unsigned char* bytes, std::size_t length) {
    auto* sink = static_cast<CrcSink*>(context);
    sink->crc = crc32Update(sink->crc, bytes, length);
    return true;
  }
};

}  // namespace

const char* attributeWord(std::uint32_t attribute) {
  switch (attribute) {
    case d88image::kAttributeWriteProtect:
      return "W";
    case d88image::kAttributeProtected:
      return "P";
    case d88image::kAttributeVerify:
      return "R";
    case d88image::kAttributeHidden:
      return "H";
    case d88image::kAttributePassword:
      return "PW";
    case d88image::kAttributeReadOnly:
      return "RO";
    case d88image::kAttributeSystem:
      return "S";
    case d88image::kAttributeArchive:
      return "A";
    case d88image::kAttributeAscii:
      return "asc";
    case d88image::kAttributeRandom:
      return "rnd";
    default:
      return "";
  }
}

std::string faultList(std::uint32_t faults, std::uint32_t except) {
  std::string text;
  for (int bit = 0; bit < d88image::kFaultCount; ++bit) {
    const std::uint32_t one = 1u << bit;
    if ((faults & one) == 0 || (except & one) != 0) continue;
    if (!text.empty()) text += ',';
    text += d88image::faultName(one);
  }
  return text;
}

std::string shownName(const FileLister& lister, const char* name) {
  return argumentsAreUtf8() ? std::string(name) : lister.encoder.encode(name);
}

bool describeFiles(D88Image& image, FileLister& lister, std::vector<std::string>& lines) {
  FileSystem& files = lister.fileSystem;
  char text[FileSystem::kTextSize + 64];
  if (!files.open(image, shiftJisCharacter)) {
    if (image.ioError()) return false;
    std::string refusals;
    for (int reader = 0; reader < FileSystem::kReaderCount; ++reader) {
      if (!refusals.empty()) refusals += " | ";
      refusals += FileSystem::readerName(reader);
      refusals += ": ";
      refusals += files.readerRefusal(reader);
    }
    lines.push_back("  files: none (" + refusals + ")");
    return true;
  }
  const int count = files.fileCount();
  const int deleted = files.deletedCount();
  std::snprintf(text, sizeof text, "  files: %s (%s), %d file%s, %d deleted", files.name(),
                files.variant(), count, count == 1 ? "" : "s", deleted);
  lines.emplace_back(text);
  for (int i = 0; i < files.noteCount(); ++i) {
    lines.push_back(std::string("    note: ") + files.note(i));
  }
  char path[kPathSize];
  for (int i = 0; i < files.entryCount(); ++i) {
    const FileEntry& e = files.entry(i);
    if (!files.displayPath(i, path, sizeof path)) continue;
    const std::string shown = shownName(lister, path);
    if (e.deleted) {
      lines.push_back("    deleted \"" + shown + "\"");
      continue;
    }
    std::string line = "    \"" + shown + "\" " + e.type + " " + attributeList(e.attributes);
    std::uint32_t faults = e.faults;
    if (e.directory) {
      line += " - -";
    } else {
      CrcSink sink;
      faults = files.readFile(i, CrcSink::add, &sink);
      if (image.ioError()) return false;
      std::snprintf(text, sizeof text, " %lld ", static_cast<long long>(e.length));
      line += text;
      if ((faults & (d88image::kFaultBudget | d88image::kFaultReadError)) != 0) {
        line += "-";
      } else {
        std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(sink.crc));
        line += text;
      }
    }
    const std::string named = faultList(faults);
    if (!named.empty()) line += " " + named;
    lines.push_back(line);
  }
  return true;
}
