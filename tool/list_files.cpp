/*
 * Copies a disk's file system into a ListedFiles and writes that copy out as text. readFiles works
 * on the disk the image has selected, so selectDisk comes first; it takes the entries in the file
 * system's order and reads live files through a CrcSink for their CRC-32. filesLines then needs
 * the filled ListedFiles alone, not the image. Attribute and fault masks are turned into words one
 * bit at a time, from the lowest bit up, which fixes the order of the words.
 */
#include "list_files.h"

#include "crc32.h"
#include "formatted.h"

using d88image::FileEntry;
using d88image::FileSystem;

namespace {

// Room for any path of the file systems: every level of directories.
constexpr int kPathSize = (FileSystem::kMaxDepth + 2) * FileEntry::kHostNameSize;

// Appends the words of `attributes` joined by ",", or "-" for none.
void appendAttributes(std::uint32_t attributes, std::string* text) {
  bool any = false;
  for (int bit = 0; bit < d88image::kAttributeCount; ++bit) {
    const std::uint32_t one = 1u << bit;
    if ((attributes & one) == 0) continue;
    if (any) *text += ',';
    *text += attributeWord(one);
    any = true;
  }
  if (!any) *text += '-';
}

// Appends " " and the names of `faults`' bits joined by ",", nothing for none.
void appendFaults(std::uint32_t faults, std::string* text) {
  // The first name is set off from the CRC column by a blank and later ones by commas: two faults
  // give " a,b". With no bit set even the blank is left out.
  char separator = ' ';
  for (int bit = 0; bit < d88image::kFaultCount; ++bit) {
    const std::uint32_t one = 1u << bit;
    if ((faults & one) == 0) continue;
    *text += separator;
    *text += d88image::faultName(one);
    separator = ',';
  }
}

// The CRC-32 of a file's bytes as the file system reads them.
struct CrcSink {
  const Crc32& tables;
  std::uint32_t crc = 0;
  // Static, so that it can be passed as a plain callback; the sink comes back through `context`.
  // `crc` carries over between calls, so a file may arrive in several pieces.
  static bool add(void* context, const unsigned char* bytes, std::size_t length) {
    auto* sink = static_cast<CrcSink*>(context);
    sink->crc = sink->tables.update(sink->crc, bytes, length);
    return true;
  }
};

// The stored name fields of `index` and its directories, joined by "/".
std::string rawPathOf(const FileSystem& files, int index) {
  std::string path;
  // Climbs from the entry to the top level, where `parent` is negative. The depth bound allows
  // kMaxDepth + 2 names, as kPathSize does, and ends the walk even if the parents formed a loop.
  for (int i = index, depth = 0; i >= 0 && depth <= FileSystem::kMaxDepth + 1;
       i = files.entry(i).parent, ++depth) {
    const FileEntry& e = files.entry(i);
    std::string name(static_cast<const char*>(static_cast<const void*>(e.rawName)),
                     static_cast<std::size_t>(e.rawNameLength));
    // Each directory goes in front of what is gathered so far: "GAME", then "SUB/GAME".
    if (!path.empty()) {
      name += '/';
      name += path;
    }
    path = std::move(name);
  }
  return path;
}

}  // namespace

// Matches a single bit: a mask of several falls to the default, so appendAttributes splits it
// first.
const char* attributeWord(std::uint32_t attribute) {
  switch (attribute) {
    case d88image::kAttributeWriteProtect:
      return "W";
    case d88image::kAttributeProtected:
      return "P";
    // "R" is verify; read-only is "RO".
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
    // With faults 0b0110 and except 0b0010, bit 2 alone is named.
    if ((faults & one) == 0 || (except & one) != 0) continue;
    if (!text.empty()) text += ',';
    text += d88image::faultName(one);
  }
  return text;
}

std::string shownName(const ShiftJisEncoder& encoder, bool utf8, const std::string& name) {
  return utf8 ? name : encoder.encode(name);
}

bool readFiles(D88Image& image, FileSystem& files, const Crc32& crc, ListedFiles* listed) {
  *listed = ListedFiles{};
  if (!files.open(image, shiftJisCharacter)) {
    // Tested before the refusals are gathered: a failed read must not be listed as a disk without
    // a file system, which is a true result with `found` false.
    if (image.ioError()) return false;
    for (int reader = 0; reader < FileSystem::kReaderCount; ++reader) {
      listed->refusals.emplace_back(FileSystem::readerName(reader), files.readerRefusal(reader));
    }
    return true;
  }
  listed->found = true;
  listed->fileSystem = files.name();
  listed->variant = files.variant();
  listed->label = files.label();
  listed->files = files.fileCount();
  listed->deleted = files.deletedCount();
  for (int i = 0; i < files.noteCount(); ++i) listed->notes.emplace_back(files.note(i));
  char path[kPathSize];
  char host[kPathSize];
  // Room for every entry at once: a vector grown by doubling would hold up
  // to twice what a directory of thousands of entries needs.
  listed->entries.reserve(static_cast<std::size_t>(files.entryCount()));
  for (int i = 0; i < files.entryCount(); ++i) {
    const FileEntry& e = files.entry(i);
    // An entry whose paths cannot be made is left out, so `entries` may be shorter than
    // entryCount() and its indexes need not match the file system's.
    if (!files.displayPath(i, path, sizeof path) || !files.hostPath(i, host, sizeof host)) {
      continue;
    }
    ListedEntry entry;
    entry.deleted = e.deleted;
    entry.directory = e.directory;
    entry.path = path;
    entry.rawPath = rawPathOf(files, i);
    entry.hostPath = host;
    entry.type = e.type;
    entry.attributes = e.attributes;
    entry.faults = e.faults;
    entry.sizeField = e.sizeField;
    entry.length = e.length;
    // Deleted entries and directories are not read: they keep the faults of the entry itself, and
    // crcKnown stays false.
    if (!e.deleted && !e.directory) {
      CrcSink sink{crc};
      entry.faults = files.readFile(i, CrcSink::add, &sink);
      // The entries before this one stay in *listed, with `found` true; the one being read is
      // dropped.
      if (image.ioError()) return false;
      // Other faults leave the CRC known, as it covers the bytes that were read. After these two,
      // crc32 may cover just a part, so crcKnown must be looked at first.
      entry.crcKnown = (entry.faults & (d88image::kFaultBudget | d88image::kFaultReadError)) == 0;
      entry.crc32 = sink.crc;
    }
    entry.firstCluster = e.firstCluster;
    entry.clusterCount = e.clusterCount;
    // -1 stands for none because 0 can be a real address.
    entry.load = e.hasLoad ? static_cast<int>(e.load) : -1;
    entry.exec = e.hasExec ? static_cast<int>(e.exec) : -1;
    entry.end = e.hasEnd ? static_cast<int>(e.end) : -1;
    entry.imageLength = e.hasImageLength ? static_cast<int>(e.imageLength) : -1;
    entry.hasDate = e.hasDate;
    entry.year = e.year;
    entry.month = e.month;
    entry.day = e.day;
    entry.hour = e.hour;
    entry.minute = e.minute;
    entry.second = e.second;
    listed->entries.push_back(std::move(entry));
  }
  return true;
}

// Must run while `entries` is still filled: listImage empties it after diskListed, and a later
// call would give the counts without the entries' lines.
void filesLines(const ListedFiles& files, const ShiftJisEncoder& encoder, bool utf8,
                std::string* lines) {
  std::string& text = *lines;
  if (!files.found) {
    text += "  files: none (";
    bool first = true;
    for (const auto& [reader, reason] : files.refusals) {
      if (!first) text += " | ";
      first = false;
      text += reader;
      text += ": ";
      text += reason;
    }
    text += ")\n";
    return;
  }
  text += "  files: ";
  text += files.fileSystem;
  text += " (";
  text += files.variant;
  text += "), ";
  appendDecimal(files.files, &text);
  text += files.files == 1 ? " file, " : " files, ";
  appendDecimal(files.deleted, &text);
  text += " deleted\n";
  for (const std::string& note : files.notes) {
    text += "    note: ";
    text += note;
    text += '\n';
  }
  for (const ListedEntry& e : files.entries) {
    text += e.deleted ? "    deleted \"" : "    \"";
    if (utf8) {
      text += e.path;
    } else {
      encoder.append(e.path, &text);
    }
    text += '"';
    // A deleted entry's line ends after its name, without type, attributes or faults.
    if (e.deleted) {
      text += '\n';
      continue;
    }
    text += ' ';
    text += e.type;
    text += ' ';
    appendAttributes(e.attributes, &text);
    if (e.directory) {
      // Holds the places of length and CRC, so a directory's line has as many columns as a file's.
      text += " - -";
    } else {
      text += ' ';
      appendDecimal(e.length, &text);
      text += ' ';
      if (e.crcKnown) {
        appendHex(e.crc32, 8, &text);
      } else {
        text += '-';
      }
    }
    appendFaults(e.faults, &text);
    text += '\n';
  }
}
