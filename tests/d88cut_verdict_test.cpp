// What the run makes of a file that is no D88 image (an archive, text,
// random bytes, a raw sector dump, an empty file): it says so in place of
// "none found", writes nothing, makes no -C directory and ends with status
// 1, the listing too; and the status of a cut: 0 whole, 2 incomplete, 1 on
// an error, which wins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

namespace fs = std::filesystem;

namespace {

using d88::Bytes;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes plus(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A zip holding `member` stored under a 16-byte name: its local header's
// name length (0x10 at 0x1A) and what follows read as a plausible disk
// header's write-protect, media and size fields; only the signature tells.
Bytes zipOf(const Bytes& member) {
  Bytes zip = text("PK\x03\x04");
  zip.resize(30, 0);
  zip[4] = 20;  // the version needed
  const auto size = static_cast<std::uint32_t>(member.size());
  for (int i = 0; i < 4; ++i) {
    zip[18 + i] = zip[22 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  zip[26] = 16;  // the name's length; no extra field
  return plus(plus(zip, text("DEMO-DISK-B1.D88")), member);
}

// Bytes of a fixed pseudo-random sequence.
Bytes randomBytes(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 2463534242u;
  for (std::uint8_t& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// The reason given for random bytes: the fields of their "header".
std::string headerReason(const Bytes& bytes) {
  const auto size = static_cast<std::int32_t>(bytes[0x1C] | bytes[0x1D] << 8 | bytes[0x1E] << 16 |
                                              static_cast<std::uint32_t>(bytes[0x1F]) << 24);
  char reason[96];
  std::snprintf(reason, sizeof reason,
                "disk header not plausible: size %ld, media 0x%02x, write-protect 0x%02x",
                static_cast<long>(size), bytes[0x1B], bytes[0x1A]);
  return reason;
}

std::string repeatedText(std::size_t size) {
  std::string s;
  while (s.size() < size) s += "A text file, not a disk image. ";
  s.resize(size);
  return s;
}

TEST(NotD88, IsNamedWritesNothingAndEndsWithStatusOne) {
  const Bytes b = d88::demoDiskB().build();
  const Bytes noise = randomBytes(1 << 20);
  const struct Case {
    const char* what;
    Bytes image;
    std::string reason;
  } cases[] = {
      {"empty", {}, "empty"},
      {"shorter than a header", Bytes(100, 'x'), "100 bytes, shorter than a disk header"},
      {"a DISK B in a zip", zipOf(b), "ZIP archive: unzip it first"},
      {"an empty zip", plus(text("PK\x05\x06"), Bytes(18, 0)), "ZIP archive: unzip it first"},
      {"gzip", plus(text("\x1f\x8b\x08"), b), "gzip file"},
      {"7z", plus(text("7z\xbc\xaf\x27\x1c"), b), "7z archive"},
      {"text", text(repeatedText(5000)), "text"},
      {"text in Shift_JIS", text("\x83\x65\x83\x4c\x83\x58\x83\x67\r\n" + repeatedText(1000)),
       "text"},
      {"1 MiB of random bytes", noise, headerReason(noise)},
      {"a raw 2D sector dump", Bytes(327680, 0xE5), "raw 2D sector dump"},
      {"a raw 2HD sector dump", Bytes(1261568, 0xE5), "raw 2HD sector dump"},
  };
  d88::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = dir.put("image.bin", c.image);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--disk", "1"}, {"--disk=2"}}) {
      std::vector<std::string> args = {"-C", "out"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(image);
      const d88::RunResult run = d88::runTool(dir.path(), args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, d88::consoleText(d88::notD88Text(image, c.reason)));
      EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
    const d88::RunResult list = d88::runTool(dir.path(), {"--list", image});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, d88::consoleText(image + ": " + std::to_string(c.image.size()) +
                                         " bytes, not a D88 image (" + c.reason + ")\n"));
    EXPECT_EQ(list.err, "");
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"image.bin"});
}

// A D88 file whose disks are none of the set is still an image: "none
// found", status 0; so is one whose bytes after the last disk are too few
// for another, and the listing says what follows.
TEST(NotD88, AnImageOfOtherDisksOrWithBytesAfterItStaysOne) {
  d88::ScratchDir dir;
  const std::string plain = dir.put("plain.d88", d88::formattedDisk(1, 2).build());
  const d88::RunResult run = d88::runTool(dir.path(), {plain});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, d88::consoleText(d88::notFoundText(plain, 1, d88::toolPath())));

  const std::string junk = dir.put("junk.d88", plus(d88::demoDiskB().build(), randomBytes(100)));
  fs::create_directory(dir.path() / "work");
  EXPECT_EQ(d88::runTool(dir.path() / "work", {junk}).status, 0);
  const d88::RunResult list = d88::runTool(dir.path(), {"--list", junk});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find(d88::consoleText(
                " tracks\n  note: trailing: 100 bytes after the last disk\n  sectors: ")),
            std::string::npos)
      << list.out;
}

// A disk of the set makes the file an image whatever its header says (a
// media byte no drive writes): the cut cuts it and the listing lists it.
TEST(NotD88, ADiskOfTheSetIsAnImageWhateverItsHeader) {
  d88::ScratchDir dir;
  Bytes odd = d88::demoDiskB().build();
  odd[0x1B] = 0xFF;  // the media byte
  const std::string image = dir.put("odd.d88", odd);
  fs::create_directory(dir.path() / "work");
  const d88::RunResult run = d88::runTool(dir.path() / "work", {image});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "work"), fs::directory_iterator{}),
            23);
  const d88::RunResult list = d88::runTool(dir.path(), {"--list", image});
  EXPECT_EQ(list.status, 0) << list.out;
  EXPECT_NE(list.out.find("DISK B"), std::string::npos) << list.out;
}

// The status says whether the catalogue was cut whole: 0; not whole (a
// file not created, short, or holding marked sectors): 2, with the summary;
// 1 when anything failed, whatever else.
TEST(CutStatus, ZeroWholeTwoIncompleteOneOnAnError) {
  const Bytes b = d88::demoDiskB().build();
  d88::Disk damaged = d88::demoDiskB();
  damaged.tracks[9].erase(damaged.tracks[9].begin() + 4);  // R 5: VIZIVE not created
  d88::Disk marked = d88::demoDiskB();
  d88::findSector(marked, 10, 13)->status = 0xB0;  // MA001: a data CRC error
  const struct Case {
    const char* what;
    Bytes image;
    bool directoryAtZedoda;  // a write error: ZEDODA cannot be replaced
    int status;
    std::string summary;
  } cases[] = {
      {"a sound DISK B", b, false, 0, ""},
      {"a damaged DISK B", damaged.build(), false, 2, d88::summaryText(22, 0, 1, 0)},
      {"a truncated DISK B", Bytes(b.begin(), b.begin() + 150000), false, 2,
       d88::summaryText(11, 0, 12, 0)},
      {"a DISK B with a marked sector", marked.build(), false, 2, d88::summaryText(23, 0, 0, 0, 1)},
      {"a write error", b, true, 1, d88::summaryText(22, 0, 0, 1)},
      {"a write error on a damaged DISK B", damaged.build(), true, 1,
       d88::summaryText(21, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d88::ScratchDir dir;
    const std::string image = dir.put("b.d88", c.image);
    fs::create_directories(dir.path() / "work");
    if (c.directoryAtZedoda) fs::create_directory(dir.path() / "work" / "ZEDODA");
    const d88::RunResult run = d88::runTool(dir.path() / "work", {image});
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string err = d88::consoleText(c.summary);
    ASSERT_GE(run.err.size(), err.size());
    EXPECT_EQ(run.err.substr(run.err.size() - err.size()), err);
    if (c.summary.empty()) {
      EXPECT_EQ(run.err, "");
    }
  }
}

// --format is the listing's: text (the default) or json; with the cut, or
// with another value, an option error in GNU's words.
TEST(ListFormat, TextIsTheDefaultAndAFormatWithoutListIsAnError) {
  d88::ScratchDir dir;
  const std::string image = dir.put("b.d88", d88::demoDiskB().build());
  const d88::RunResult list = d88::runTool(dir.path(), {"--list", image});
  const d88::RunResult text = d88::runTool(dir.path(), {"--format=text", "-l", image});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, list.out);
  const d88::RunResult json = d88::runTool(dir.path(), {"--list", "--format", "json", image});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(
      json.out.rfind(d88::consoleText("{\n  \"schema\": \"d88cut-list\",\n  \"version\": 2,\n"), 0),
      0u)
      << json.out;
  const std::string program = d88::toolPath();
  const std::string tryHelp = "Try '" + program + " --help' for more information.\n";
  const struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--format=json", image}, program + ": option '--format' is valid only with '--list'\n"},
      {{"--list", "--format=xml", image}, program + ": invalid argument 'xml' for '--format'\n"},
      {{"--list", image, "--format"}, program + ": option '--format' requires an argument\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const d88::RunResult run = d88::runTool(dir.path(), c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, d88::consoleText(c.err + tryHelp));
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"b.d88"});
}

}  // namespace
