// What the image itself says of its disks, as the command tells it: the
// notes of --list (a size field that ends the scan, a file cut short, track
// offsets past the disk, the read bound) and the sectors the image marks as
// bad, named per file by --list and by the cut, which writes them as they
// are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A disk of `records` sector headers 20,481 bytes apart on track 0 (every
// table entry points at it), each with 65,535 sectors so that no count ends
// the walk: its recognition alone costs the reads a seek per record.
// Written sparse at `at` of `out`: only the headers are bytes of the file.
void put(std::fstream& out, std::int64_t at, const Bytes& bytes) {
  out.seekp(at);
  out.write(static_cast<const char*>(static_cast<const void*>(bytes.data())),
            static_cast<std::streamsize>(bytes.size()));
}

std::int64_t putCostlyDisk(std::fstream& out, std::int64_t at, std::size_t records) {
  constexpr std::size_t kSpacing = 20481;
  Bytes header(0x2B0, 0);
  const std::size_t size = 0x2B0 + kSpacing * records;
  for (int track = 0; track < 164; ++track) putLe32(header, 0x20 + 4 * track, 0x2B0);
  putLe32(header, 0x1C, static_cast<std::uint32_t>(size));
  put(out, at, header);
  Bytes record(16, 0);
  record[4] = record[5] = 0xFF;
  record[14] = static_cast<std::uint8_t>((kSpacing - 16) & 0xFF);
  record[15] = static_cast<std::uint8_t>((kSpacing - 16) >> 8);
  for (std::size_t k = 0; k < records; ++k) {
    put(out, at + static_cast<std::int64_t>(0x2B0 + k * kSpacing), record);
  }
  return at + static_cast<std::int64_t>(size);
}

// When the reads reach their bound before a disk of the set is found, the
// cut says so, naming the disk it stopped at, counts only the disks before
// it as examined and ends with status 1; --disk still reaches the disk
// after them.
TEST(ReadBound, TheCutSaysWhereTheBoundStoppedIt) {
  d88::ScratchDir dir;
  const std::string path = (dir.path() / "costly.d88").string();
  constexpr int kCostly = 20;
  {
    std::fstream out(path, std::ios::out | std::ios::binary);
    std::int64_t at = 0;
    for (int i = 0; i < kCostly; ++i) at = putCostlyDisk(out, at, 4096);
    const Bytes b = d88::demoDiskB().build();
    put(out, at, b);
    ASSERT_TRUE(out.good());
  }
  const d88::RunResult cut = d88::runTool(dir.path(), {path});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out, "");
  int stopped = 0;  // the disk the bound was met on: where the reader's costs put it
  for (int k = 1; k <= kCostly; ++k) {
    if (cut.err.rfind(d88::consoleText(d88::readBoundText(path, k)), 0) == 0) stopped = k;
  }
  ASSERT_GT(stopped, 1) << cut.err;
  EXPECT_EQ(cut.err, d88::consoleText(d88::readBoundText(path, stopped) +
                                      d88::notFoundText(path, stopped - 1, d88::toolPath())));
  const d88::RunResult chosen =
      d88::runTool(dir.path(), {"--disk", std::to_string(kCostly + 1), "-C", "out", path});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.out.rfind(d88::consoleText(d88::kDiskBText), 0), 0u);
}

// --disk N past the 64 disks read, in a file with more disk headers: the
// message says so rather than that there is no such disk.
TEST(DiskLimit, ADiskPastTheSixtyFourthIsNamedAsSuch) {
  d88::ScratchDir dir;
  const Bytes one = d88::formattedDisk(1, 2).build();
  std::vector<Bytes> disks(66, one);
  const std::string more = dir.put("66.d88", d88::concat(disks));
  disks.resize(3);
  const std::string three = dir.put("3.d88", d88::concat(disks));
  const struct Case {
    std::string path;
    int disk;
    std::string err;
  } cases[] = {
      {more, 66, d88::pastDiskLimitText(more, 66)},
      {more, 65, d88::pastDiskLimitText(more, 65)},
      {more, 64, d88::notASetDiskText(more, 64)},
      {three, 4, d88::noSuchDiskText(three, 4, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    const d88::RunResult r = d88::runTool(dir.path(), {"--disk", std::to_string(c.disk), c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, d88::consoleText(c.err));
  }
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

  // Entries pointing inside the header: bad entries, their tracks absent.
  Disk badEntries = d88::demoDiskB();
  badEntries.trackOffsetFields[5] = 0x100;
  badEntries.trackOffsetFields[9] = 0x20;
  Disk badEntry = d88::demoDiskB();
  badEntry.trackOffsetFields[163] = 1;
  // Track 0 right after 161 entries: a table of an unusual length.
  Bytes table161 = b;
  table161.erase(table161.begin() + 0x2A4, table161.begin() + 0x2B0);
  for (int t = 0; t < 161; ++t) {
    const std::size_t at = 0x20 + 4 * static_cast<std::size_t>(t);
    const std::uint32_t entry = table161[at] | table161[at + 1] << 8 | table161[at + 2] << 16 |
                                static_cast<std::uint32_t>(table161[at + 3]) << 24;
    if (entry != 0) putLe32(table161, at, entry - 12);
  }
  putLe32(table161, 0x1C, static_cast<std::uint32_t>(table161.size()));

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
      {"1 byte after the last disk",
       d88::concat({b, Bytes(1, 0)}),
       " 1 disk",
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
      {"two entries inside the header",
       badEntries.build(),
       " 1 disk",
       {"  note: bad-entries: tracks 5, 9 point inside the disk header"}},
      {"one entry inside the header",
       badEntry.build(),
       " 1 disk",
       {"  note: bad-entries: track 163 points inside the disk header"}},
      {"track 0 right after 161 entries",
       table161,
       " 1 disk",
       {"  note: short-table: 161 entries"}},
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
      // Status 0x10 and the mark say the same: one reason, 4 against 3.
      {"deleted data by status and by mark outvote a third reason",
       {{10, 13, 0x10, 0},
        {10, 14, 0x10, 0},
        {11, 1, 0, 0x10},
        {11, 2, 0, 0x10},
        {11, 3, 0xB0, 0},
        {11, 4, 0xB0, 0},
        {11, 5, 0xB0, 0}},
       7,
       "deleted data"},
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
    // A file with marked sectors makes the cut incomplete: status 2 and the
    // summary, which counts it.
    EXPECT_EQ(cut.status, c.count > 0 ? 2 : 0);
    EXPECT_EQ(cut.err, c.count > 0
                           ? d88::consoleText(d88::markedSectorsText("MA001", c.count, c.reason) +
                                              d88::summaryText(23, 0, 0, 0, 1))
                           : "");
    for (const d88::ExpectedFile& f : files) {
      EXPECT_EQ(d88::firstDifference(d88::expectedBytes(f), d88::readFile(work / f.name)), "")
          << f.name;
    }
  }
}

#ifndef _WIN32
// A header the scan read that can no longer be read in full (the file
// changed in between; here every read after the scan's gives nothing): the
// cut says so and counts no disk as examined; --list says so with status 1,
// the path escaped as in its other lines. The cut's scan reads the header of
// its file of one disk alone; a listing's file here is longer than the
// 2 MiB its first read would hold, so its scan reads each header alone and
// each disk is read again when it is selected.
TEST(ChangedImage, AHeaderThatCannotBeReadAgainIsTold) {
  if (!d88::onPath("strace")) GTEST_SKIP() << "strace is not installed";
  d88::ScratchDir dir;
  const std::string image = dir.put("b\x1b[2J.d88", d88::demoDiskB().build());
  const std::string large = dir.put(
      "l\x1b[2J.d88",
      d88::concat({d88::paddedDisk(d88::formattedDisk(40), 3u << 20), d88::demoDiskB().build()}));
  const auto shownOf = [](std::string path) {
    path.replace(path.find('\x1b'), 1, "\\x1b");
    return path;
  };
  // The run with every read of `path` from the `from`-th on giving nothing.
  const auto underStrace = [&](const std::string& path, int from, std::vector<std::string> args) {
    std::vector<std::string> all = {
        "-o",           "/dev/null",
        "-P",           path,
        "-e",           "trace=pread64",
        "-e",           "inject=pread64:retval=0:when=" + std::to_string(from) + "+",
        d88::toolPath()};
    all.insert(all.end(), args.begin(), args.end());
    d88::RunOptions options;
    options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak check under ptrace
    return d88::runProgram(dir.path(), "strace", all, options);
  };
  const d88::RunResult cut = underStrace(image, 2, {image});
  EXPECT_EQ(cut.status, 0);
  EXPECT_EQ(cut.out, "");
  // The cut's standard error escapes the path as well, and gives no hint:
  // the escaped form would not paste.
  EXPECT_EQ(cut.err,
            d88::imageChangedText(shownOf(image), 1) + d88::notFoundLineText(shownOf(image), 0));
  // The listing's reads: the two headers, the first disk, then the second
  // disk again.
  const d88::RunResult list = underStrace(large, 4, {"--list", large});
  EXPECT_EQ(list.status, 1);
  const std::string first =
      shownOf(large) + ": " + std::to_string(fs::file_size(large)) + " bytes, 2 disks\ndisk 1: ";
  EXPECT_EQ(list.out.rfind(first, 0), 0U) << list.out;
  EXPECT_EQ(list.out.find("disk 2:"), std::string::npos) << list.out;
  EXPECT_EQ(list.err, d88::imageChangedText(shownOf(large), 2));
}
#endif

}  // namespace
