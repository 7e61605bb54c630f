// The format parsed from bytes alone: the fields at their offsets, the end
// of the track table, and the UTF-16 converter's round trips.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "d88_format.h"
#include "utf16.h"

namespace {

namespace format = d88image::format;
namespace utf16 = d88image::utf16;

void putLe32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(Format, LittleEndianFields) {
  // Three fields share the array: 2 bytes at 0, then 4 at 2 and 4 at 6. The last two hold the
  // extremes of a signed 32-bit value, so le32 has to keep the sign.
  const unsigned char bytes[] = {0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80};
  EXPECT_EQ(format::le16(bytes), 0x1234U);
  EXPECT_EQ(format::le32(bytes + 2), INT32_MAX);
  EXPECT_EQ(format::le32(bytes + 6), INT32_MIN);
}

TEST(Format, DiskHeaderFieldsAtTheirOffsets) {
  std::vector<unsigned char> bytes(format::kDiskHeaderSize, 0);
  const std::string name = "SIXTEEN CHARS..!";
  for (std::size_t i = 0; i < name.size(); ++i) bytes[i] = static_cast<unsigned char>(name[i]);
  bytes[0x10] = 'X';  // past the name: not part of it
  bytes[0x1A] = 0x10;
  bytes[0x1B] = 0x20;
  putLe32(&bytes[0x1C], 0x12345);
  putLe32(&bytes[0x20], 0x2B0);
  // Entry 163 is the last, at 0x20 + 652 = 0x2AC, and fills the final four bytes of the 0x2B0
  // header. All ones must read back as -1.
  putLe32(&bytes[0x20 + 4 * 163], 0xFFFFFFFFU);
  const format::DiskHeader header = format::parseDiskHeader(bytes.data());
  EXPECT_EQ(std::string(header.name), name);
  EXPECT_EQ(header.writeProtect, 0x10);
  EXPECT_EQ(header.media, 0x20);
  EXPECT_EQ(header.size, 0x12345);
  EXPECT_EQ(header.entries[0], 0x2B0);
  EXPECT_EQ(header.entries[163], -1);
  // The old characters after the NUL are still in the input, so this shows that they do not leak
  // into the parsed name.
  bytes[3] = 0;  // a NUL ends a shorter name, the rest is NUL-filled
  const format::DiskHeader shorter = format::parseDiskHeader(bytes.data());
  EXPECT_EQ(std::string(shorter.name), "SIX");
  for (int i = 3; i <= format::kNameLength; ++i) EXPECT_EQ(shorter.name[i], '\0') << i;
}

TEST(Format, WhereTheTrackTableEnds) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::int32_t>> entries;  // index, value; the rest 0x2B0 + ...
    int tableEntries;
  };
  // A record that starts inside the header ends the table at the last whole entry before it: 0x2A2
  // gives (0x2A2 - 0x20) / 4 = 160 and 0x2AF gives 163, both rounded down. Entry 161 itself lies
  // at 0x2A4, past the 0x2A0 it holds, so it cannot end the table.
  const Case cases[] = {
      {"tracks after the header", {}, 164},
      {"track 0 at 0x2A0", {{0, 0x2A0}}, 160},
      {"track 0 at 0x2A2", {{0, 0x2A2}}, 160},
      {"track 0 at 0x2A4", {{0, 0x2A4}}, 161},
      {"track 0 at 0x2AF", {{0, 0x2AF}}, 163},
      {"the lowest of two ends it", {{7, 0x2A8}, {2, 0x2A4}}, 161},
      {"an entry among the first record's bytes ends nothing", {{161, 0x2A0}}, 164},
      {"a bad entry ends nothing", {{5, 0x100}}, 164},
      {"0x2B0 is the first offset past the header", {{0, 0x2B0}}, 164},
      {"a negative entry", {{0, -1}}, 164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int32_t entries[format::kTrackCount];
    // Every default offset is at or past 0x2B0, so only the values a case puts in can shorten the
    // table.
    for (int i = 0; i < format::kTrackCount; ++i) entries[i] = 0x2B0 + 0x1000 * i;
    for (const auto& [index, value] : c.entries) entries[index] = value;
    EXPECT_EQ(format::tableEntries(entries), c.tableEntries);
  }
  // The bad range is 1 to 0x29F; 0 and negative values fall outside it.
  for (const auto& [entry, bad] : std::vector<std::pair<std::int32_t, bool>>{
           {0, false}, {1, true}, {0x20, true}, {0x29F, true}, {0x2A0, false}, {-1, false}}) {
    EXPECT_EQ(format::badEntry(entry), bad) << entry;
  }
}

TEST(Format, RecordHeaderFieldsAtTheirOffsets) {
  // The 9s fill bytes 9 to 13, which none of the checked fields may pick up. Count is 0x0010 = 16
  // and data size 0x0100 = 256, low byte first.
  const unsigned char bytes[16] = {1,    2, 3, 4, 0x10, 0x00, 0x40, 0x10,
                                   0xB0, 9, 9, 9, 9,    9,    0x00, 0x01};
  const format::RecordHeader record = format::parseRecordHeader(bytes);
  EXPECT_EQ(record.id[0], 1);
  EXPECT_EQ(record.id[3], 4);
  EXPECT_EQ(record.count, 16);
  EXPECT_EQ(record.density, 0x40);
  EXPECT_EQ(record.deletedMark, 0x10);
  EXPECT_EQ(record.status, 0xB0);
  EXPECT_EQ(record.dataSize, 256);
}

// Any UTF-16 comes back from its UTF-8 form unchanged, lone surrogates
// included: any name Windows gives the tool opens again.
TEST(Utf16, EveryUnitSequenceRoundTrips) {
  // The two surrogates in a row are both high ones, so they must not be joined as a pair. The
  // single NUL survives because the length is passed along with the text.
  const std::u16string cases[] = {
      u"plain.d88",
      u"\u30c7\u30a3\u30b9\u30af.d88",
      u"\U0001F4BE disk",
      {char16_t(0xD800)},
      {u'a', char16_t(0xDC00), u'b'},
      {char16_t(0xDBFF), char16_t(0xD800)},
      {char16_t(0xFFFF)},
      {char16_t(0)},
  };
  for (const std::u16string& text : cases) {
    const std::string utf8 = utf16::toUtf8(text.data(), text.size());
    std::u16string back;
    EXPECT_TRUE(utf16::fromUtf8(utf8, &back));
    EXPECT_EQ(back, text);
  }
  // The units D83D DCBE join as 0x10000 + (0x3D << 10) + 0xBE = 0x1F4BE, which takes four bytes.
  EXPECT_EQ(utf16::toUtf8(u"\U0001F4BE", 2), "\xF0\x9F\x92\xBE");
  EXPECT_EQ(utf16::toUtf8(u"\xD800", 1), "\xED\xA0\x80");  // WTF-8
}

TEST(Utf16, BytesThatAreNotUtf8AreRefused) {
  // In turn: a byte that starts no character, a stray trail byte, overlong forms of two and three
  // bytes, a value of 0x110000, and a character cut short. The cut one gives U+FFFD twice, since
  // decoding resumes one byte after each failure.
  for (const std::string bad :
       {"\xFF", "a\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\xE3\x81"}) {
    std::u16string out;
    EXPECT_FALSE(utf16::fromUtf8(bad, &out)) << bad;
    EXPECT_NE(out.find(char16_t(0xFFFD)), std::u16string::npos);
  }
}

}  // namespace
