#include "image_verdict.h"

#include <d88image/d88_image.h>

#include <cstdio>
#include <utility>

namespace {

using d88image::D88Image;
using d88image::readLe32;

static_assert(kVerdictHeaderSize == D88Image::kDiskHeaderSize, "one disk header size");

// The smallest size field a disk can have: the header less its last four
// track-table entries (a 160-entry table, tracks from 0x2A0).
constexpr std::int32_t kMinDiskSize = 672;
// Where the tracks begin right after the header: after a 160-entry table
// (0x2A0) or the full 164 entries (0x2B0).
constexpr std::int32_t kShortTableTracks = 0x2A0;
constexpr std::int32_t kFullTableTracks = 0x2B0;
constexpr int kProtectNone = 0x00;
constexpr int kProtectOn = 0x10;

// A file format known by the bytes it begins with. A strong signature is
// one no D88 disk name begins with in practice: such a file has no
// plausible header whatever follows. A weak one is short enough to open a
// name, and only names what a file already judged no image is.
struct Signature {
  std::size_t offset;
  const char* bytes;  // '?' matches any byte
  std::size_t length;
  bool strong;
  const char* reason;
};

constexpr Signature kSignatures[] = {
    {0, "PK\x03\x04", 4, true, "ZIP archive: unzip it first"},
    {0, "PK\x05\x06", 4, true, "ZIP archive: unzip it first"},  // an empty zip
    {0, "7z\xBC\xAF\x27\x1C", 6, true, "7z archive"},
    {0, "Rar!\x1A\x07", 6, true, "RAR archive"},
    {0, "\x1F\x8B", 2, true, "gzip file"},
    {0,
     "\xFD"
     "7zXZ\x00",
     6, true, "xz file"},
    {2, "-lh?-", 5, true, "LZH archive"},  // -lh0- ... -lh7-, -lhd-
    {0, "IMD 1.", 6, true, "IMD image"},
    {0, "HXCPICFE", 8, true, "HFE image"},
    {0, "HXCHFEV3", 8, true, "HFE image"},
    {0, "MV - CPCEMU", 11, true, "CPC DSK image"},
    {0, "EXTENDED CPC DSK", 16, true, "CPC DSK image"},
    {0, "TD\x00", 3, false, "TeleDisk image"},
    {0, "td\x00", 3, false, "TeleDisk image"},  // its compressed form
    {0, "BZh", 3, false, "bzip2 file"},
};

// The sizes of a raw dump of every sector of a common disk, no headers.
struct RawDump {
  std::uint64_t size;
  const char* reason;
};

constexpr RawDump kRawDumps[] = {
    {327680, "raw 2D sector dump"},    // 40 x 2 x 16 x 256
    {655360, "raw 2DD sector dump"},   // 80 x 2 x 16 x 256
    {1228800, "raw 2HD sector dump"},  // 80 x 2 x 15 x 512
    {1261568, "raw 2HD sector dump"},  // 77 x 2 x 8 x 1024
    {1474560, "raw 2HD sector dump"},  // 80 x 2 x 18 x 512
};

const Signature* signatureOf(const unsigned char* lead, std::size_t leadSize) {
  for (const Signature& s : kSignatures) {
    if (leadSize < s.offset + s.length) continue;
    bool match = true;
    for (std::size_t i = 0; i < s.length && match; ++i) {
      match = s.bytes[i] == '?' || lead[s.offset + i] == static_cast<unsigned char>(s.bytes[i]);
    }
    if (match) return &s;
  }
  return nullptr;
}

// The lowest track offset of the header's table that can be a track: a
// non-zero entry below 0x2A0 points inside the header and is a bad entry,
// passed over as the reader passes it over.
std::int32_t lowestTrackOffset(const unsigned char* header) {
  std::int32_t lowest = 0;
  for (int t = 0; t < D88Image::kTrackCount; ++t) {
    const std::int32_t entry =
        readLe32(header + D88Image::kTrackTableOffset + std::ptrdiff_t{4} * t);
    if (entry >= kShortTableTracks && (lowest == 0 || entry < lowest)) lowest = entry;
  }
  return lowest;
}

// How a run of bytes reads as one encoding: every character whole, or cut
// off at the end (by the end of what was read), or not that encoding.
enum class Decoding { kValid, kCutAtEnd, kInvalid };

// The length of the UTF-8 sequence led by `first` and the range its second
// byte must lie in (no overlong form, no surrogate, nothing past U+10FFFF);
// 0 for a byte that cannot lead one.
int utf8Length(unsigned char first, unsigned char* low, unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) {
    if (first == 0xE0) *low = 0xA0;
    if (first == 0xED) *high = 0x9F;
    return 3;
  }
  if (first >= 0xF0 && first <= 0xF4) {
    if (first == 0xF0) *low = 0x90;
    if (first == 0xF4) *high = 0x8F;
    return 4;
  }
  return 0;
}

Decoding decodeUtf8(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    unsigned char low = 0;
    unsigned char high = 0;
    const int length = utf8Length(bytes[i], &low, &high);
    if (length == 0) return Decoding::kInvalid;
    for (int k = 1; k < length; ++k) {
      if (i + k >= size) return Decoding::kCutAtEnd;
      const unsigned char c = bytes[i + k];
      if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return Decoding::kInvalid;
    }
    i += static_cast<std::size_t>(length);
  }
  return Decoding::kValid;
}

// Shift_JIS as code page 932 has it: ASCII, half-width katakana 0xA1-0xDF,
// and two-byte characters led by 0x81-0x9F or 0xE0-0xFC.
Decoding decodeShiftJis(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    const unsigned char c = bytes[i];
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
      ++i;
      continue;
    }
    if (!((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) return Decoding::kInvalid;
    if (i + 1 >= size) return Decoding::kCutAtEnd;
    const unsigned char trail = bytes[i + 1];
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return Decoding::kInvalid;
    i += 2;
  }
  return Decoding::kValid;
}

// Text: no control byte but TAB, LF and CR, and valid UTF-8 or Shift_JIS
// (a character cut off by the end of the lead, not of the file, is fine).
bool isText(const unsigned char* lead, std::size_t leadSize, std::uint64_t fileSize) {
  for (std::size_t i = 0; i < leadSize; ++i) {
    const unsigned char c = lead[i];
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  const bool wholeFile = leadSize >= fileSize;
  const auto accepted = [wholeFile](Decoding d) {
    return d == Decoding::kValid || (d == Decoding::kCutAtEnd && !wholeFile);
  };
  return accepted(decodeUtf8(lead, leadSize)) || accepted(decodeShiftJis(lead, leadSize));
}

std::string headerReason(const HeaderFields& fields) {
  char text[96];
  std::snprintf(text, sizeof text,
                "disk header not plausible: size %ld, media 0x%02x, write-protect 0x%02x",
                static_cast<long>(fields.size), fields.media, fields.writeProtect);
  return text;
}

HeaderFields fieldsOf(const unsigned char* header) {
  HeaderFields fields;
  fields.size = readLe32(header + D88Image::kDiskSizeOffset);
  fields.media = header[D88Image::kMediaOffset];
  fields.writeProtect = header[D88Image::kWriteProtectOffset];
  return fields;
}

// How far a header's fields decide whether it is plausible.
enum class ByFields { kPlausible, kNotPlausible, kByTracks };

ByFields judgeFields(const HeaderFields& fields) {
  if (fields.size < kMinDiskSize) return ByFields::kNotPlausible;
  const int media = fields.media;
  const bool knownMedia =
      media == 0x00 || media == 0x10 || media == 0x20 || media == 0x30 || media == 0x40;
  if (!knownMedia) return ByFields::kNotPlausible;
  const int protect = fields.writeProtect;
  if (protect == kProtectNone || protect == kProtectOn) return ByFields::kPlausible;
  return ByFields::kByTracks;
}

// Whether a header whose fields are `fields` and whose bytes are `header`
// (read only where the fields leave it to the tracks) is plausible.
bool plausible(const HeaderFields& fields, const unsigned char* header) {
  switch (judgeFields(fields)) {
    case ByFields::kPlausible:
      return true;
    case ByFields::kNotPlausible:
      return false;
    case ByFields::kByTracks:
      break;
  }
  const std::int32_t tracks = lowestTrackOffset(header);
  return tracks == kShortTableTracks || tracks == kFullTableTracks;
}

// Why a file with no plausible header is no image, where more than a
// header tells; empty where only the first header can.
std::string notImageReason(const unsigned char* lead, std::size_t leadSize,
                           std::uint64_t fileSize) {
  if (fileSize == 0) return "empty";
  if (const Signature* s = signatureOf(lead, leadSize)) return s->reason;
  if (fileSize < kVerdictHeaderSize) {
    char text[64];
    std::snprintf(text, sizeof text, "%llu bytes, shorter than a disk header",
                  static_cast<unsigned long long>(fileSize));
    return text;
  }
  for (const RawDump& dump : kRawDumps) {
    if (fileSize == dump.size) return dump.reason;
  }
  if (isText(lead, leadSize, fileSize)) return "text";
  return {};
}

}  // namespace

bool isPlausibleHeader(const unsigned char* header) { return plausible(fieldsOf(header), header); }

ImageJudge::ImageJudge(const unsigned char* lead, std::size_t leadSize, std::uint64_t fileSize,
                       std::size_t expectedHeaders)
    : lead(lead), leadSize(leadSize), fileSize(fileSize) {
  const Signature* signature = signatureOf(lead, leadSize);
  forcedOut = signature != nullptr && signature->strong;
  made.headers.reserve(expectedHeaders);
}

bool ImageJudge::needsHeaderBytes(const HeaderFields& fields) {
  return judgeFields(fields) == ByFields::kByTracks;
}

void ImageJudge::addHeader(const HeaderFields& fields, const unsigned char* header) {
  if (!anyHeader) {
    first = fields;
  } else {
    // The disks lie back to back from offset 0, each as long as its size
    // field says.
    lastStart += static_cast<std::uint64_t>(lastSize);
  }
  anyHeader = true;
  lastSize = fields.size;
  HeaderVerdict h;
  h.plausible = !forcedOut && plausible(fields, header);
  h.media = fields.media;
  made.isImage = made.isImage || h.plausible;
  made.headers.push_back(h);
}

ImageVerdict ImageJudge::verdict() {
  if (!made.isImage) {
    made.reason = notImageReason(lead, leadSize, fileSize);
    if (!made.reason.empty()) return std::move(made);
    // The first header names the reason: the scan's, or with none the
    // file's first bytes read as one.
    if (anyHeader) {
      made.reason = headerReason(first);
    } else if (leadSize >= kVerdictHeaderSize) {
      made.reason = headerReason(fieldsOf(lead));
    } else {
      made.reason = "disk header not plausible";
    }
    return std::move(made);
  }
  for (HeaderVerdict& h : made.headers) h.notADisk = !h.plausible;
  // Where the last disk ends.
  if (made.headers.back().plausible) {
    const std::uint64_t end = lastStart + static_cast<std::uint64_t>(lastSize);
    if (end < fileSize && fileSize - end < kVerdictHeaderSize) {
      made.trailingBytes = static_cast<std::int64_t>(fileSize - end);
    }
  }
  return std::move(made);
}
