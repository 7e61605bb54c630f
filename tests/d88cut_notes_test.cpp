// What the image itself says of its disks, as the command tells it: the
// notes of --list (a size field that ends the scan, a file cut short, track
// offsets past the disk, the read bound) and the sectors the image marks as
// bad, named per file by --list and by the cut, which writes them as they
// are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

namespace fs = std::filesystem;

namespace {

using d88::Bytes;
using d88::Disk;

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The lines of `text`, without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(at, end - at);
    if (!one.empty() && one.back() == '\r') one.pop_back();
    lines.push_back(one);
    at = end + 1;
  }
  return lines;
}

// The note lines of a listing, each checked to sit right under its disk's
// line or another note.
std::vector<std::string> notesOf(const std::string& out) {
  const std::vector<std::string> lines = linesOf(out);
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("  note: ", 0) != 0) continue;
    notes.push_back(lines[i]);
    const std::string& before = i > 0 ? lines[i - 1] : "";
    EXPECT_TRUE(before.rfind("disk ", 0) == 0 || before.rfind("  note: ", 0) == 0)
        << "a note not under its disk's line: " << lines[i];
  }
  return notes;
}

// A disk whose 164 tracks all start at one chain of 1,024 records 20,481
// bytes apart: each track's look costs 1,024 seeks, and the tracks together
// far more than the bound of one image.
Bytes overTheBound() {
  constexpr std::size_t kSpacing = 20481;
  constexpr std::size_t kRecords = 1024;
  Bytes bytes(0x2B0 + kSpacing * kRecords, 0);
  for (int track = 0; track < 164; ++track) putLe32(bytes, 0x20 + 4 * track, 0x2B0);
  putLe32(bytes, 0x1C, static_cast<std::uint32_t>(bytes.size()));
  for (std::size_t k = 0; k < kRecords; ++k) {
    const std::size_t at = 0x2B0 + k * kSpacing;
    bytes[at] = 0xEE;
    bytes[at + 4] = bytes[at + 5] = 0xFF;  // 65,535 sectors: no count ends the walk
    bytes[at + 14] = static_cast<std::uint8_t>((kSpacing - 16) & 0xFF);
    bytes[at + 15] = static_cast<std::uint8_t>((kSpacing - 16) >> 8);
  }
  return bytes;
}

TEST(ListNotes, EachOddityHasItsNoteAndASoundImageNone) {
  const Bytes b = d88::demoDiskB().build();
  const std::string size = std::to_string(b.size());
  Bytes sizeZero = b;
  putLe32(sizeZero, 0x1C, 0);
  Bytes back = b;  // a second disk whose size sends the scan back to 0
  putLe32(back, 0x1C, 0u - static_cast<std::uint32_t>(b.size()));
  Disk outside = d88::demoDiskB();
  outside.trackOffsetFields[70] = static_cast<std::uint32_t>(b.size()) + 1;
  outside.trackOffsetFields[71] = 0x80000000u;
  // Track 0 right after a table of 160 entries: a sound image.
  Bytes table160 = b;
  table160.erase(table160.begin() + 0x2A0, table160.begin() + 0x2B0);
  for (int t = 0; t < 160; ++t) {
    const std::size_t at = 0x20 + 4 * static_cast<std::size_t>(t);
    const std::uint32_t entry = table160[at] | table160[at + 1] << 8 | table160[at + 2] << 16 |
                                static_cast<std::uint32_t>(table160[at + 3]) << 24;
    if (entry != 0) putLe32(table160, at, entry - 16);
  }
  putLe32(table160, 0x1C, static_cast<std::uint32_t>(table160.size()));

  struct Case {
    const char* what;
    Bytes image;
    std::string fileLineEnd;  // what the first line says of the disks
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"a sound DISK B", b, " 1 disk", {}},
      {"a sound DISK B whose track 0 follows 160 entries", table160, " 1 disk", {}},
      // A header that is not plausible after one that is: still a disk of
      // the file, and said to be no disk.
      {"a disk, then one of size field 0, padding and another disk",
       d88::concat({b, sizeZero, Bytes(5000, 0), b}),
       " 2 disks",
       {"  note: size-field: 0 is below the header's 688 bytes: no disk is read after this one",
        "  note: tracks-outside: 80 track offsets point past the disk's size",
        "  note: not-a-disk: header not plausible (media 0x00)"}},
      {"a size pointing back to the start",
       d88::concat({b, back}),
       " 2 disks",
       {"  note: size-field: -" + size + " is negative: no disk is read after this one",
        "  note: tracks-outside: 80 track offsets point past the disk's size",
        "  note: not-a-disk: header not plausible (media 0x00)"}},
      {"100 bytes after the last disk",
       d88::concat({b, Bytes(100, 0xE5)}),
       " 1 disk",
       {"  note: trailing: 100 bytes after the last disk"}},
      {"1 byte after the last disk", d88::concat({b, Bytes(1, 0)}), " 1 disk",
       {"  note: trailing: 1 byte after the last disk"}},
      {"cut to 150,000 bytes",
       Bytes(b.begin(), b.begin() + 150000),
       " 1 disk",
       {"  note: truncated: the file ends 150000 bytes into this disk of " + size + " bytes"}},
      {"the second disk cut short",
       d88::concat({b, Bytes(b.begin(), b.begin() + 1000)}),
       " 2 disks",
       {"  note: truncated: the file ends 1000 bytes into this disk of " + size + " bytes"}},
      {"two track offsets past the disk",
       outside.build(),
       " 1 disk",
       {"  note: tracks-outside: 2 track offsets point past the disk's size"}},
      {"tracks that cost more than the bound",
       overTheBound(),
       " 1 disk",
       {"  note: budget: the reads of this image reached their bound: this disk was not read "
        "in full"}},
  };
  d88::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.put("image.d88", c.image);
    const d88::RunResult run = d88::runTool(dir.path(), {"--list", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], path + ": " + std::to_string(c.image.size()) + " bytes," + c.fileLineEnd);
    EXPECT_EQ(notesOf(run.out), c.notes);
  }
  // The 160-entry table has no phantom track: 80 tracks, all of one shape.
  const d88::RunResult run = d88::runTool(dir.path(), {"--list", dir.put("t.d88", table160)});
  EXPECT_NE(run.out.find(d88::consoleText(
                "write-protect none, 80 tracks\n  sectors: 80 tracks x 16 x 256 bytes\n")),
            std::string::npos)
      << run.out;
}

// Sectors of MA001 (track 10 R 13-16, track 11 R 1-8) marked by status or
// by the deleted-data mark: --list adds the count and the most common reason
// to its line, the cut warns once and writes the bytes as they are; a
// marked sector outside every file changes nothing.
TEST(MarkedSectors, AreNamedPerFileAndCutAsTheImageHoldsThem) {
  struct Mark {
    int track, r, status, deletedMark;
  };
  struct Case {
    const char* what;
    std::vector<Mark> marks;
    int count;
    std::string reason;  // empty: MA001 has no marked sector
  };
  std::vector<Mark> allB0;
  for (int r = 13; r <= 16; ++r) allB0.push_back({10, r, 0xB0, 0});
  for (int r = 1; r <= 8; ++r) allB0.push_back({11, r, 0xB0, 0});
  const Case cases[] = {
      {"every sector a data CRC error", allB0, 12, "data CRC error"},
      {"the deleted-data mark", {{10, 13, 0, 0x10}, {11, 8, 0, 0x10}}, 2, "deleted data"},
      {"deleted data as a status", {{10, 14, 0x10, 0}}, 1, "deleted data"},
      {"mostly ID CRC errors",
       {{10, 13, 0xA0, 0}, {10, 14, 0xE0, 0}, {11, 1, 0xA0, 0}, {11, 2, 0xA0, 0}},
       4,
       "ID CRC error"},
      {"no data mark", {{11, 3, 0xF0, 0}}, 1, "no data mark"},
      {"no address mark", {{11, 3, 0xE0, 0}}, 1, "no address mark"},
      {"a status without a name", {{11, 4, 0x44, 0}}, 1, "status 0x44"},
      {"the first reason met wins a tie", {{10, 13, 0xF0, 0}, {11, 1, 0xB0, 0}}, 2, "no data mark"},
      {"a marked sector in no file (track 0 R 5)", {{0, 5, 0xB0, 0x10}}, 0, ""},
  };
  const std::vector<d88::ExpectedFile> files = d88::diskBFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk = d88::demoDiskB();
    for (const Mark& m : c.marks) {
      d88::Sector* s = d88::findSector(disk, m.track, m.r);
      ASSERT_NE(s, nullptr);
      s->status = static_cast<std::uint8_t>(m.status);
      s->deletedMark = static_cast<std::uint8_t>(m.deletedMark);
    }
    d88::ScratchDir dir;
    const std::string image = dir.put("b.d88", disk.build());
    const d88::RunResult list = d88::runTool(dir.path(), {"--list", image});
    EXPECT_EQ(list.status, 0);
    const std::string marked =
        c.count > 0 ? " marked " + std::to_string(c.count) + " (" + c.reason + ")" : "";
    for (const std::string& line : linesOf(list.out)) {
      if (line.rfind("    MA001 ", 0) == 0) {
        EXPECT_EQ(line.substr(line.size() - marked.size()), marked) << line;
        EXPECT_EQ(line.rfind("    MA001   3072 complete ", 0), 0u) << line;
        EXPECT_EQ(line.size(),
                  std::string("    MA001   3072 complete 01234567").size() + marked.size());
      } else {
        EXPECT_EQ(line.find("marked"), std::string::npos) << line;
      }
    }

    const fs::path work = dir.path() / "work";
    fs::create_directory(work);
    const d88::RunResult cut = d88::runTool(work, {image});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err, c.count > 0
                           ? d88::consoleText(d88::markedSectorsText("MA001", c.count, c.reason))
                           : "");
    for (const d88::ExpectedFile& f : files) {
      EXPECT_EQ(d88::firstDifference(d88::expectedBytes(f), d88::readFile(work / f.name)), "")
          << f.name;
    }
  }
}

#ifndef _WIN32
// A header the scan read that can no longer be read in full (the file
// changed in between; here every read of a header after the scan's two
// gives nothing): --list says so with status 1, the path escaped as in its
// other lines, the cut says so and counts no disk as examined.
TEST(ChangedImage, AHeaderThatCannotBeReadAgainIsTold) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  d88::ScratchDir dir;
  const std::string image = dir.put("b\x1b[2J.d88", d88::demoDiskB().build());
  std::string shown = image;
  shown.replace(shown.find('\x1b'), 1, "\\x1b");
  const auto underStrace = [&](std::vector<std::string> args) {
    std::vector<std::string> all = {
        "-o",           "/dev/null",     "-P", image,
        "-e",           "trace=pread64", "-e", "inject=pread64:retval=0:when=3+",
        d88::toolPath()};
    all.insert(all.end(), args.begin(), args.end());
    d88::RunOptions options;
    options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
    return d88::runProgram(dir.path(), "strace", all, options);
  };
  const d88::RunResult list = underStrace({"--list", image});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, shown + ": " + std::to_string(fs::file_size(image)) + " bytes, 1 disk\n");
  EXPECT_EQ(list.err, d88::imageChangedText(shown, 1));
  const d88::RunResult cut = underStrace({image});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.out, "");
  const std::string quoted = "'" + image + "'";  // as the hint gives it to the shell
  EXPECT_EQ(cut.err, d88::imageChangedText(image, 1) +
                         d88::notFoundText(quoted, 0).replace(0, quoted.size(), image));
}
#endif

}  // namespace
