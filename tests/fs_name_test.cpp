// Names: the fields cut of their padding, decoded as code page 932, shown
// as disk names are shown, made into host names every system takes, and
// unique in their directory.
#include "fs_support.h"

namespace {

using d88::Bytes;
using fst::Listed;

struct NameCase {
  std::string name;  // Hu-BASIC name field bytes (13 at most)
  std::string ext;
  const char* shown;
  const char* host;
};

TEST(Names, DecodedShownAndMadeSafe) {
  // What a host may refuse is written as % and the byte in hex, and % itself becomes %25 so that
  // the two cannot be confused. A dot ending a field is coded too. Device names lose their first
  // letter to the code even with an extension, as CON.TXT does, while COM10 and CONX are no
  // devices and stay. An empty name becomes _, and 0x0D ends a name.
  const NameCase cases[] = {
      {"\xB1\xB2\xDF", "", "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBE\x9F",
       "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBE\x9F"},
      {"\x88\x9F", "TXT", "\xE4\xBA\x9C.TXT", "\xE4\xBA\x9C.TXT"},  // a kanji
      {"a:b*c?", "", "a:b*c?", "a%3Ab%2Ac%3F"},
      {"<|>/", "", "<|>/", "%3C%7C%3E%2F"},
      {"50%", "", "50%", "50%25"},
      {"say\"hi\"", "", "say\\\"hi\\\"", "say%22hi%22"},
      {"C:\\DOS", "", "C:\\\\DOS", "C%3A%5CDOS"},
      {"A\x01"
       "B\x7F",
       "", "A\\x01B\\x7f", "A%01B%7F"},
      {"\x80\xA0\xFD", "", "\\x80\\xa0\\xfd", "%80%A0%FD"},
      {"\x81 X", "", "\\x81 X", "%81 X"},  // a lead byte without its trail
      {"\xF0\x40", "", "\\xf0@", "%F0@"},  // a user-defined row
      {"END.", "", "END.", "END%2E"},
      {"A. ", "B.", "A..B.", "A%2E.B%2E"},
      {"CON", "TXT", "CON.TXT", "%43ON.TXT"},
      {"lpt1", "", "lpt1", "%6Cpt1"},
      {"COM10", "", "COM10", "COM10"},
      {"CONX", "", "CONX", "CONX"},
      {"", "", "", "_"},
      {"AB\x0D"
       "CD",
       "", "AB", "AB"},
  };
  auto d = fsb::huDisk("2d");
  int slot = 0;
  for (const NameCase& c : cases) {
    Bytes e = fsb::Hu::entry(0x01, "", "", 0, 10);
    // The field is blanked with spaces and the bytes are copied in raw, so control bytes and
    // broken characters reach the disk as given. A name of more than 13 bytes would run into the
    // extension at 14.
    std::fill(e.begin() + 1, e.begin() + 17, 0x20);
    std::copy(c.name.begin(), c.name.end(), e.begin() + 1);
    std::copy(c.ext.begin(), c.ext.end(), e.begin() + 14);
    d.slotAt(16, slot++, e);
  }
  // All the entries share cluster 10, since only their names are looked at here.
  d.setFat(10, 0x80);
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  ASSERT_EQ(listed->entryCount(), static_cast<int>(std::size(cases)));
  // Entries are listed in slot order, so entry i belongs to case i. That also needs every case to
  // be listed, hence the count check before the loop.
  for (int i = 0; i < listed->entryCount(); ++i) {
    EXPECT_STREQ(listed->entry(i).name, cases[i].shown) << i;
    EXPECT_STREQ(listed->entry(i).hostName, cases[i].host) << i;
    const auto* raw = listed->entry(i).rawName;
    EXPECT_EQ(std::string(raw, raw + 13), (cases[i].name + std::string(13, ' ')).substr(0, 13))
        << i;
  }
}

TEST(Names, ClashesAfterCaseFoldingGetANumber) {
  auto d = fsb::huDisk("2d");
  const char* names[][2] = {{"Game", "Bin"},  {"GAME", "BIN"},  {"GAME~2", "BIN"}, {"game", "bin"},
                            {"\x82\x60", ""}, {"\x82\x81", ""}, {"README", ""},    {"readme", ""}};
  // GAME.BIN clashes with Game.Bin but cannot take ~2, because GAME~2.BIN is a real name later in
  // the directory, so it gets ~3 and game.bin ~4. The two Shift-JIS names are a full-width A and
  // a, which shows that folding goes beyond ASCII.
  for (auto& n : names) d.slot(fsb::Hu::entry(0x01, n[0], n[1], 0, 10));
  d.setFat(10, 0x80);
  // Two deleted ones of one name: unique among themselves, apart from the live.
  d.slot(fsb::Hu::entry(0x00, "Game", "Bin", 0, 10));
  d.slot(fsb::Hu::entry(0x00, "Game", "Bin", 0, 10));
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised);
  EXPECT_EQ(listed.paths(),
            (std::vector<std::string>{"Game.Bin", "GAME~3.BIN", "GAME~2.BIN", "game~4.bin",
                                      "\xEF\xBC\xA1", "\xEF\xBD\x81~2", "README", "readme~2"}));
  EXPECT_EQ(listed.paths(true), (std::vector<std::string>{"Game.Bin", "Game~2.Bin"}));
}

TEST(Names, AThousandEqualNamesEachGetTheirNumber) {
  fsb::Fat12Params p;
  // The root must have room for all 1000 entries.
  p.rootEntries = 1024;
  auto d = fsb::fat12Disk(p);
  // First cluster 0 and size 0 make empty files, which hold no cluster.
  for (int i = 0; i < 1000; ++i) d.rootSlot(fsb::Fat12::entry("SAME", "TXT", 0x20, 0, 0));
  Listed listed(d.disk.build());
  ASSERT_TRUE(listed.recognised) << listed->refusal();
  const auto paths = listed.paths();
  ASSERT_EQ(paths.size(), 1000u);
  EXPECT_EQ(paths[0], "SAME.TXT");
  EXPECT_EQ(paths[1], "SAME~2.TXT");
  EXPECT_EQ(paths[999], "SAME~1000.TXT");
}

}  // namespace
