// The verdict on whether a file is a D88 image: which disk headers are
// plausible, the reason given for a file that is no image, and the
// not-a-disk and trailing facts of one that is.
#include "image_verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "d88_builder.h"

namespace {

using d88::Bytes;

constexpr std::size_t kHeader = kVerdictHeaderSize;

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::int32_t le32(const Bytes& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + i];
  return static_cast<std::int32_t>(v);
}

// The verdict on `file` with the inputs the run gives it: its first 4 KiB
// and the headers the reader's scan finds (from offset 0, each next one at
// the start of the one before plus its size field, while a size field of a
// header or more places one and a whole header is there, up to 64).
ImageVerdict judge(const Bytes& file) {
  const std::size_t lead = std::min<std::size_t>(file.size(), kVerdictLeadSize);
  ImageJudge judge(file.data(), lead, file.size(), 1);  // room for one; more come
  std::uint64_t at = 0;
  for (int headers = 0; at + kHeader <= file.size() && headers < 64; ++headers) {
    // Each header by its fields, as the scan keeps them, and from a copy
    // of its own where they do not decide, gone once taken.
    HeaderFields fields;
    const std::int32_t size = le32(file, at + 0x1C);
    fields.size = size;
    fields.media = file[at + 0x1B];
    fields.writeProtect = file[at + 0x1A];
    Bytes header(file.begin() + static_cast<std::ptrdiff_t>(at),
                 file.begin() + static_cast<std::ptrdiff_t>(at + kHeader));
    judge.addHeader(fields, ImageJudge::needsHeaderBytes(fields) ? header.data() : nullptr);
    std::fill(header.begin(), header.end(), 0xEE);
    if (size < static_cast<std::int32_t>(kHeader)) break;
    at += static_cast<std::uint64_t>(size);
  }
  return judge.verdict();
}

// A disk header whose size, media and write-protect fields are as given
// and whose only track begins at `firstTrack` (entry 0).
Bytes header(std::int64_t size, int media, int protect, std::uint32_t firstTrack = 0x2B0) {
  Bytes h(kHeader, 0);
  putLe32(h, 0x1C, static_cast<std::uint32_t>(size));
  h[0x1B] = static_cast<std::uint8_t>(media);
  h[0x1A] = static_cast<std::uint8_t>(protect);
  putLe32(h, 0x20, firstTrack);
  return h;
}

// `prefix` followed by zeros up to `size` bytes.
Bytes startingWith(const std::string& prefix, std::size_t size) {
  Bytes b(size, 0);
  std::copy(prefix.begin(), prefix.end(), b.begin());
  return b;
}

Bytes repeated(const std::string& text, std::size_t size) {
  Bytes b;
  while (b.size() < size) b.insert(b.end(), text.begin(), text.end());
  b.resize(size);
  return b;
}

Bytes plus(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HeaderPlausibility, SizeMediaAndWriteProtectOrTheTracksRightAfterTheHeader) {
  struct Case {
    std::int64_t size;
    int media;
    int protect;
    std::uint32_t firstTrack;
    bool plausible;
  };
  const Case cases[] = {
      {0x55eb0, 0x00, 0x00, 0x2B0, true},  // a 2D disk
      {672, 0x20, 0x10, 0x2A0, true},      // the smallest size field
      {671, 0x00, 0x00, 0x2B0, false},     // one byte less
      {0, 0x00, 0x00, 0x2B0, false},
      {-1, 0x00, 0x00, 0x2B0, false},
      {0x10000, 0x10, 0x00, 0, true},       // 2DD, no track at all
      {0x10000, 0x30, 0x00, 0x2B0, true},   // 1D
      {0x10000, 0x40, 0x10, 0x2B0, true},   // 1DD
      {0x10000, 0x50, 0x00, 0x2B0, false},  // no such media
      {0x10000, 0x01, 0x00, 0x2B0, false},
      {0x10000, 0xFF, 0x00, 0x2B0, false},
      // Another write-protect value: plausible only with the tracks right
      // after the header.
      {0x10000, 0x00, 0x01, 0x2B0, true},
      {0x10000, 0x00, 0xFF, 0x2A0, true},
      {0x10000, 0x00, 0x01, 0x3000, false},
      {0x10000, 0x00, 0x01, 0x2A8, false},
      {0x10000, 0x00, 0x01, 0, false},
  };
  for (const Case& c : cases) {
    const Bytes h = header(c.size, c.media, c.protect, c.firstTrack);
    EXPECT_EQ(isPlausibleHeader(h.data()), c.plausible)
        << "size " << c.size << ", media " << c.media << ", write-protect " << c.protect
        << ", first track at " << c.firstTrack;
  }
}

TEST(HeaderPlausibility, TheLowestTrackDecidesAndEntriesInsideTheHeaderArePassedOver) {
  Bytes h = header(0x10000, 0x00, 0x80, 0);
  putLe32(h, 0x20 + 4 * 2, 0x5000);
  putLe32(h, 0x20 + 4 * 1, 0x2B0);  // the lowest, though not the first non-zero entry
  EXPECT_TRUE(isPlausibleHeader(h.data()));
  putLe32(h, 0x20 + 4 * 0, 0x100);  // a bad entry: it points inside the header
  putLe32(h, 0x20 + 4 * 3, 0xFFFFFFFF);
  EXPECT_TRUE(isPlausibleHeader(h.data()));
  putLe32(h, 0x20 + 4 * 1, 0);
  EXPECT_FALSE(isPlausibleHeader(h.data())) << "the lowest track is at 0x5000";
}

TEST(NotAnImage, EachKindOfFileGetsItsReason) {
  Bytes zip = startingWith(std::string("PK\x03\x04", 4), 4096);
  // A member name of 16 bytes would place a plausible header's fields at
  // 0x1A-0x1F: the signature wins over them.
  const Bytes plausible = header(0x10000, 0x00, 0x00);
  std::copy(plausible.begin() + 0x1A, plausible.end(), zip.begin() + 0x1A);
  ASSERT_TRUE(isPlausibleHeader(zip.data()));

  Bytes noise = startingWith("", 1 << 20);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7 + 1);
  putLe32(noise, 0x1C, 305419896);
  noise[0x1B] = 0xBC;
  noise[0x1A] = 0x07;
  Bytes negative = header(-5, 0x00, 0x00);
  negative.resize(5000, 0x01);

  Bytes utf8Text = repeated("ディスクの中身\r\n\tdisk\n", 9000);
  Bytes shiftJisText = repeated("\x83\x66\x83\x42\x83\x58\x83\x4E\r\n", 5000);  // ディスク
  Bytes halfWidth = repeated("\xC3\xDE\xA8\xBD\xB8 ok\n", 800);                 // ﾃﾞｨｽｸ
  Bytes control = repeated("text\n", 5000);
  control[100] = 0x1B;
  Bytes notUtf8 = repeated("text\n", 5000);
  notUtf8[100] = 0xFF;
  // A three-byte character cut off at 4 KiB: still text (the file goes on)...
  Bytes cutByLead = repeated("a", 4095);
  cutByLead.push_back(0xE3);
  cutByLead.push_back(0x81);
  cutByLead.push_back(0x82);
  cutByLead.resize(5000, 'b');
  // ... but a file that ends inside one is not.
  Bytes cutByEnd = repeated("a", 999);
  cutByEnd.push_back(0xE3);
  // An overlong form: no UTF-8, and no Shift_JIS either (0x80 leads nothing).
  const Bytes overlong = plus(repeated("a", 1000), Bytes{0xE0, 0x80, 0x80, 0x61});

  struct Case {
    const char* what;
    Bytes file;
    std::string reason;
  };
  const Case cases[] = {
      {"an empty file", {}, "empty"},
      {"a short file", Bytes(114, 0), "114 bytes, shorter than a disk header"},
      {"one byte less than a header", Bytes(687, 0), "687 bytes, shorter than a disk header"},
      {"a zip", zip, "ZIP archive: unzip it first"},
      {"an empty zip", startingWith(std::string("PK\x05\x06", 4), 22),
       "ZIP archive: unzip it first"},
      {"a 7z archive", startingWith("7z\xBC\xAF\x27\x1C", 3000), "7z archive"},
      {"a RAR archive", startingWith("Rar!\x1A\x07", 3000), "RAR archive"},
      {"a gzip file", startingWith("\x1F\x8B", 3000), "gzip file"},
      {"an xz file",
       startingWith(std::string("\xFD"
                                "7zXZ\0",
                                6),
                    3000),
       "xz file"},
      {"an LZH archive", startingWith("\x24\x9A-lh5-", 3000), "LZH archive"},
      {"an LZH archive, stored", startingWith("\x24\x9A-lh0-", 3000), "LZH archive"},
      {"an IMD image", startingWith("IMD 1.18: 01/02/2003", 3000), "IMD image"},
      {"an HFE image", startingWith("HXCPICFE", 3000), "HFE image"},
      {"a CPC DSK image", startingWith("MV - CPCEMU Disk-File\r\n", 3000), "CPC DSK image"},
      {"an extended CPC DSK image", startingWith("EXTENDED CPC DSK File\r\n", 3000),
       "CPC DSK image"},
      {"a TeleDisk image", startingWith(std::string("TD\0", 3), 3000), "TeleDisk image"},
      {"a bzip2 file", startingWith("BZh91AY&SY", 3000), "bzip2 file"},
      {"a raw 2D dump", Bytes(327680, 0xE5), "raw 2D sector dump"},
      {"a raw 2DD dump", Bytes(655360, 0xE5), "raw 2DD sector dump"},
      {"a raw 2HD dump of 15 sectors", Bytes(1228800, 0), "raw 2HD sector dump"},
      {"a raw 2HD dump of 1 KiB sectors", Bytes(1261568, 0), "raw 2HD sector dump"},
      {"a raw 2HD dump of 18 sectors", Bytes(1474560, 0), "raw 2HD sector dump"},
      {"UTF-8 text", utf8Text, "text"},
      {"Shift_JIS text", shiftJisText, "text"},
      {"half-width katakana", halfWidth, "text"},
      {"text cut at 4 KiB in a character", cutByLead, "text"},
      {"bytes of noise", noise,
       "disk header not plausible: size 305419896, media 0xbc, write-protect 0x07"},
      {"a negative size field", negative,
       "disk header not plausible: size -5, media 0x00, write-protect 0x00"},
      {"text with an escape", control,
       "disk header not plausible: size 1702103668, media 0x78, write-protect 0x65"},
      {"text with a byte of neither", notUtf8,
       "disk header not plausible: size 1702103668, media 0x78, write-protect 0x65"},
      {"a file that ends inside a character", cutByEnd,
       "disk header not plausible: size 1633771873, media 0x61, write-protect 0x61"},
      {"an overlong UTF-8 form", overlong,
       "disk header not plausible: size 1633771873, media 0x61, write-protect 0x61"},
      {"two headers, neither plausible: the first is named",
       plus(header(688, 0x77, 0x05), header(700, 0x66, 0x00)),
       "disk header not plausible: size 688, media 0x77, write-protect 0x05"},
  };
  for (const Case& c : cases) {
    const ImageVerdict verdict = judge(c.file);
    EXPECT_FALSE(verdict.isImage) << c.what;
    EXPECT_EQ(verdict.reason, c.reason) << c.what;
    for (const HeaderVerdict& h : verdict.headers) {
      EXPECT_FALSE(h.plausible || h.notADisk) << c.what;
    }
    EXPECT_EQ(verdict.trailingBytes, 0) << c.what;
  }
}

TEST(AnImage, WeakSignaturesAndTextLeaveAPlausibleDiskAlone) {
  // A disk named "TD" or "BZh91" is a disk; so is one whose name and
  // header bytes happen to be text.
  Bytes named = d88::demoDiskB().build();
  std::copy_n("TD\0", 3, named.begin());
  EXPECT_TRUE(judge(named).isImage);
  Bytes bzip = d88::demoDiskB().build();
  std::copy_n("BZh91", 5, bzip.begin());
  EXPECT_TRUE(judge(bzip).isImage);
  // The raw dump sizes are only a reason: a D88 disk of that size is one.
  Bytes sized = d88::paddedDisk(d88::demoDiskB(), 327680);
  const ImageVerdict verdict = judge(sized);
  EXPECT_TRUE(verdict.isImage);
  EXPECT_EQ(verdict.reason, "");
}

TEST(AnImage, NotADiskAndTrailingFacts) {
  const Bytes diskB = d88::demoDiskB().build();
  const Bytes diskC = d88::demoDiskC().build();
  Bytes junkHeader = header(0, 0x77, 0x00);
  // Another tool's write-protect byte: the track table decides.
  Bytes otherProtect = diskB;
  otherProtect[0x1A] = 0x01;
  struct Case {
    const char* what;
    Bytes file;
    std::vector<bool> plausible;
    std::vector<bool> notADisk;
    std::int64_t trailing;
  };
  const Case cases[] = {
      {"one disk", diskB, {true}, {false}, 0},
      {"two disks", plus(diskB, diskC), {true, true}, {false, false}, 0},
      {"9 bytes after the third disk",
       plus(plus(plus(diskB, diskC), diskB), Bytes(9, 0)),
       {true, true, true},
       {false, false, false},
       9},
      {"100 bytes after the disk", plus(diskB, Bytes(100, 0xAB)), {true}, {false}, 100},
      {"687 bytes after the disk", plus(diskB, Bytes(687, 0)), {true}, {false}, 687},
      {"a header's worth of junk after the disk",
       plus(diskB, junkHeader),
       {true, false},
       {false, true},
       0},
      {"junk before the disks of the file",
       plus(plus(header(688, 0x77, 0x00), diskB), Bytes(5, 0)),
       {false, true},
       {true, false},
       5},
      {"a disk cut short", Bytes(diskB.begin(), diskB.begin() + 5000), {true}, {false}, 0},
      {"another write-protect byte, the tracks right after the header",
       plus(otherProtect, Bytes(3, 0)),
       {true},
       {false},
       3},
      {"another write-protect byte, the tracks further on",
       plus(diskB, header(688, 0x00, 0x01, 0x3000)),
       {true, false},
       {false, true},
       0},
  };
  for (const Case& c : cases) {
    const ImageVerdict verdict = judge(c.file);
    EXPECT_TRUE(verdict.isImage) << c.what;
    EXPECT_EQ(verdict.reason, "") << c.what;
    std::vector<bool> plausible;
    std::vector<bool> notADisk;
    for (const HeaderVerdict& h : verdict.headers) {
      plausible.push_back(h.plausible);
      notADisk.push_back(h.notADisk);
    }
    EXPECT_EQ(plausible, c.plausible) << c.what;
    EXPECT_EQ(notADisk, c.notADisk) << c.what;
    EXPECT_EQ(verdict.trailingBytes, c.trailing) << c.what;
  }
  const ImageVerdict withJunk = judge(plus(diskB, junkHeader));
  ASSERT_EQ(withJunk.headers.size(), 2U);
  EXPECT_EQ(withJunk.headers[1].media, 0x77) << "the note names the media byte";
}

}  // namespace
