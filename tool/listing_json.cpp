// The JSON listing, version 2 of the document docs/list-json.md describes:
// the same facts as the text listing, every name and path both as the text
// listing escapes it (in UTF-8) and as its raw bytes in hex. It is written
// as the listing goes, each disk when it is listed, so that a file of many
// disks full of entries costs the memory of one disk's listing.
#include "listing_json.h"

#include <cstdint>
#include <string>

#include "formatted.h"
#include "json_writer.h"
#include "list_files.h"
#include "printable.h"
#include "report.h"
#include "version.h"

namespace {

constexpr int kSchemaVersion = 2;

const char* statusName(CutBytes::Status status) {
  switch (status) {
    case CutBytes::Status::kComplete:
      return "complete";
    case CutBytes::Status::kShort:
      return "short";
    case CutBytes::Status::kMissing:
      break;
  }
  return "missing";
}

// A CRC-32 as the listings write it: eight lowercase hex digits.
std::string crcText(std::uint32_t crc) {
  std::string text;
  appendHex(crc, 8, &text);
  return text;
}

const char* setLetter(SetDisk set) {
  switch (set) {
    case SetDisk::kDiskA:
      return "A";
    case SetDisk::kDiskB:
      return "B";
    case SetDisk::kDiskC:
      return "C";
    case SetDisk::kNone:
      break;
  }
  return nullptr;
}

void stringOrNull(JsonWriter& json, const char* key, const char* text) {
  json.key(key);
  if (text == nullptr) {
    json.null();
  } else {
    json.string(text);
  }
}

void writeFile(JsonWriter& json, const ListedFile& file) {
  json.beginObject();
  json.key("name").string(file.name);
  json.key("name_hex").string(hexOf(file.name));
  json.key("length").number(file.length);
  json.key("status").string(statusName(file.status));
  json.key("bytes_from_disk").number(file.fromDisk);
  json.key("crc32");
  if (file.status == CutBytes::Status::kMissing) {
    json.null();
  } else {
    json.string(crcText(file.crc32));
  }
  json.key("marked").number(file.marked);
  stringOrNull(json, "marked_reason", file.marked == 0 ? nullptr : file.markedReason.c_str());
  json.endObject();
}

void numberOrNull(JsonWriter& json, const char* key, std::int64_t value, bool known) {
  json.key(key);
  if (known) {
    json.number(value);
  } else {
    json.null();
  }
}

void writeEntry(JsonWriter& json, const ListedEntry& e) {
  const bool file = !e.deleted && !e.directory;
  json.beginObject();
  json.key("path").string(e.path);
  json.key("path_hex").string(hexOf(e.rawPath));
  json.key("host_path").string(e.hostPath);
  json.key("deleted").boolean(e.deleted);
  json.key("directory").boolean(e.directory);
  json.key("type").string(e.type);
  json.key("attributes").beginArray();
  for (int bit = 0; bit < d88image::kAttributeCount; ++bit) {
    if ((e.attributes & (1u << bit)) != 0) json.string(attributeWord(1u << bit));
  }
  json.endArray();
  numberOrNull(json, "size", e.length, file);
  numberOrNull(json, "size_field", e.sizeField, e.sizeField >= 0);
  json.key("crc32");
  if (file && e.crcKnown) {
    json.string(crcText(e.crc32));
  } else {
    json.null();
  }
  json.key("faults").beginArray();
  for (int bit = 0; bit < d88image::kFaultCount && !e.deleted; ++bit) {
    if ((e.faults & (1u << bit)) != 0) json.string(d88image::faultName(1u << bit));
  }
  json.endArray();
  numberOrNull(json, "first_cluster", e.firstCluster, !e.deleted);
  numberOrNull(json, "clusters", e.clusterCount, !e.deleted);
  numberOrNull(json, "load", e.load, e.load >= 0);
  numberOrNull(json, "exec", e.exec, e.exec >= 0);
  numberOrNull(json, "end", e.end, e.end >= 0);
  numberOrNull(json, "loadm_length", e.imageLength, e.imageLength >= 0);
  json.key("date");
  if (e.hasDate) {
    // As stored: a two-digit year (Hu-BASIC) stays two digits.
    std::string date;
    appendDecimal(e.year, &date, e.year < 100 ? 2 : 4, '0');
    const auto field = [&date](char separator, int value) {
      date += separator;
      appendDecimal(value, &date, 2, '0');
    };
    field('-', e.month);
    field('-', e.day);
    field(' ', e.hour);
    field(':', e.minute);
    field(':', e.second);
    json.string(date);
  } else {
    json.null();
  }
  json.endObject();
}

// Writes out what `json` holds so far; its string keeps its room for the
// next part.
void flush(JsonWriter& json, Reporter& out) {
  out.sayBytes(json.written());
  json.clear();
}

// The disk's "files"; its entries are written out one by one, the text of
// thousands of them never held at once.
void writeFiles(JsonWriter& json, Reporter& out, const ListedDisk& disk) {
  json.key("files");
  if (!disk.filesRead) {
    json.null();
    return;
  }
  const ListedFiles& files = disk.files;
  json.beginObject();
  stringOrNull(json, "file_system", files.found ? files.fileSystem.c_str() : nullptr);
  stringOrNull(json, "variant", files.found ? files.variant.c_str() : nullptr);
  stringOrNull(json, "label", files.found && !files.label.empty() ? files.label.c_str() : nullptr);
  json.key("count").number(files.files);
  json.key("deleted").number(files.deleted);
  json.key("refusals");
  if (files.found) {
    json.null();
  } else {
    json.beginObject();
    for (const auto& [reader, reason] : files.refusals) json.key(reader.c_str()).string(reason);
    json.endObject();
  }
  json.key("notes").beginArray();
  for (const std::string& note : files.notes) json.string(note);
  json.endArray();
  json.key("entries").beginArray();
  for (const ListedEntry& e : files.entries) {
    writeEntry(json, e);
    flush(json, out);
  }
  json.endArray();
  json.endObject();
}

void writeDisk(JsonWriter& json, Reporter& out, const ListedDisk& disk) {
  json.beginObject();
  json.key("number").number(disk.number);
  json.key("offset").number(disk.offset);
  json.key("size_field").number(disk.sizeField);
  json.key("name").string(printableName(disk.name.c_str(), true));
  json.key("name_hex").string(hexOf(disk.name));
  json.key("media").string(mediaName(disk.media));
  json.key("media_byte").number(disk.media);
  json.key("write_protect").string(protectName(disk.writeProtect));
  json.key("write_protect_byte").number(disk.writeProtect);
  json.key("tracks").number(disk.tracks);
  json.key("notes").beginArray();
  for (const ListedNote& note : disk.notes) {
    json.beginObject();
    json.key("keyword").string(note.keyword);
    json.key("text").string(note.text);
    json.endObject();
  }
  json.endArray();
  json.key("sectors");
  if (disk.read) {
    json.beginObject().key("text").string(disk.sectors).endObject();
  } else {
    json.null();
  }
  json.key("label");
  if (disk.read) {
    json.beginObject();
    json.key("text").string(printableLabel(disk.label));
    json.key("hex").string(hexOf(disk.label));
    json.endObject();
  } else {
    json.null();
  }
  const bool ofTheSet = disk.read && disk.set != SetDisk::kNone;
  stringOrNull(json, "set_disk", ofTheSet ? setLetter(disk.set) : nullptr);
  json.key("selection");
  if (!ofTheSet) {
    json.null();
  } else if (disk.isDefault) {
    json.string("default");
  } else {
    json.string("--disk " + std::to_string(disk.number));
  }
  json.key("catalogue").beginArray();
  for (const ListedFile& file : disk.catalogue) writeFile(json, file);
  json.endArray();
  writeFiles(json, out, disk);
  json.endObject();
}

// An image's keys known when it is opened, up to its "disks" (opened).
void writeImageHead(JsonWriter& json, const ListedImage& image) {
  json.beginObject();
  json.key("path").string(printablePath(image.path.c_str(), true));
  json.key("path_hex").string(hexOf(image.path));
  json.key("size");
  if (image.opened && image.size >= 0) {
    json.number(image.size);
  } else {
    json.null();
  }
  json.key("d88");
  if (image.judged) {
    json.boolean(image.isD88);
  } else {
    json.null();
  }
  stringOrNull(json, "not_d88_reason",
               image.judged && !image.isD88 ? image.notD88Reason.c_str() : nullptr);
  json.key("more_disk_headers").boolean(image.moreDisks);
  json.key("disks").beginArray();
}

// Closes the image's "disks" and writes the keys known only once its
// disks are read: the disk the one-argument run acts on, the error.
void writeImageTail(JsonWriter& json, const ListedImage& image) {
  json.endArray();
  json.key("default_disk");
  if (image.defaultDisk > 0) {
    json.number(image.defaultDisk);
  } else {
    json.null();
  }
  json.key("error");
  if (image.error.empty()) {
    json.null();
  } else {
    json.beginObject().key("message").string(image.error).endObject();
  }
  json.endObject();
}

// The document: its opening at once, each image's head when it is opened,
// each disk when it is listed, the image's tail when it is done, the close
// at the end, so that a long run shows its progress and holds no more
// than a disk.
class JsonListing final : public ListingOutput {
 public:
  explicit JsonListing(Reporter& out) : out(out) {
    json.beginObject();
    json.key("schema").string("d88cut-list");
    json.key("version").number(kSchemaVersion);
    json.key("tool_version").string(kVersion);
    json.key("images").beginArray();
    flush(json, out);
  }

  void imageOpened(const ListedImage& image) override {
    writeImageHead(json, image);
    flush(json, out);
  }

  void diskListed(const ListedImage& /*image*/, const ListedDisk& disk) override {
    writeDisk(json, out, disk);
    flush(json, out);
  }

  void imageDone(const ListedImage& image) override {
    writeImageTail(json, image);
    flush(json, out);
  }

  void finish() override {
    json.endArray().endObject();
    out.sayBytes(json.take() + "\n");
  }

 private:
  Reporter& out;
  JsonWriter json;  // the whole document, written out as it goes
};

}  // namespace

std::unique_ptr<ListingOutput> makeJsonListing(Reporter& out) {
  return std::make_unique<JsonListing>(out);
}
