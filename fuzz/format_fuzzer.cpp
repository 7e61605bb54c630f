// Fuzzes the D88 format parsed from bytes alone (no file): the disk header,
// the end of the track table, each record header, and the UTF-16 converter.
// Each result must be within what the format allows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "d88_format.h"
#include "utf16.h"

namespace {

namespace format = d88image::format;
namespace utf16 = d88image::utf16;

#define CHECK(condition)            \
  do {                              \
    if (!(condition)) std::abort(); \
  } while (0)

void checkDiskHeader(const std::uint8_t* data) {
  const format::DiskHeader header = format::parseDiskHeader(data);
  const std::size_t length = std::strlen(header.name);
  CHECK(length <= static_cast<std::size_t>(format::kNameLength));
  CHECK(std::memcmp(header.name, data, length) == 0);
  CHECK(header.media == data[format::kMediaOffset]);
  CHECK(header.writeProtect == data[format::kWriteProtectOffset]);
  const int entries = format::tableEntries(header.entries);
  CHECK(entries == format::kTrackCount ||
        (entries >= format::kCommonTableEntries && entries < format::kTrackCount));
  if (entries < format::kTrackCount) {
    // Something inside the kept entries placed a track where the table ends.
    bool placed = false;
    for (int i = 0; i < entries; ++i) {
      placed = placed || (header.entries[i] >= format::kShortestTrackStart &&
                          (header.entries[i] - format::kTrackTableOffset) / 4 == entries);
    }
    CHECK(placed);
  }
  for (int i = 0; i < format::kTrackCount; ++i) {
    const std::int32_t entry = header.entries[i];
    CHECK(format::badEntry(entry) == (entry > 0 && entry < format::kShortestTrackStart));
  }
}

void checkRecords(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + format::kSectorHeaderSize <= size;
       at += format::kSectorHeaderSize) {
    const format::RecordHeader record = format::parseRecordHeader(data + at);
    CHECK(record.count == format::le16(data + at + format::kSectorCountOffset));
    CHECK(record.dataSize == format::le16(data + at + format::kDataSizeOffset));
    CHECK(std::memcmp(record.id, data + at, 4) == 0);
  }
}

// Any UTF-16 comes back from its UTF-8 form; any bytes decode without harm.
void checkUtf16(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const std::string utf8 = utf16::toUtf8(units.data(), units.size());
  std::u16string back;
  CHECK(utf16::fromUtf8(utf8, &back));
  CHECK(back == units);
  std::u16string decoded;
  const bool valid = utf16::fromUtf8(std::string(data, data + size), &decoded);
  CHECK(decoded.size() <= size);
  if (valid) {
    const std::string again = utf16::toUtf8(decoded.data(), decoded.size());
    CHECK(again.size() <= size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= static_cast<std::size_t>(format::kDiskHeaderSize)) {
    checkDiskHeader(data);
    checkRecords(data + format::kDiskHeaderSize, size - format::kDiskHeaderSize);
  } else {
    checkRecords(data, size);
  }
  checkUtf16(data, size);
  return 0;
}
