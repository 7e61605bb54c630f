// --extract against what can go wrong: each fault of a chain, an entry or
// a sector (its name in the listing, what is written, the status), stems
// that clash or are not host names, links planted on the way, files of
// several disks, images without a file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "fs_builder.h"
#include "fs_samples.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

using d88::Bytes;

// The first `n` bytes of `b`. `n` must not exceed `b.size()`, because nothing checks it and the
// iterator would run past the end.
Bytes cut(const Bytes& b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

// The one content behind the fault cases: 12,288 bytes, more than the longest cut taken of it
// (8,192). Each file holds a prefix of it, so what survives a broken chain is again a prefix and
// can be written as a shorter cut.
const Bytes kData = fsb::counting(3 * 4096);

// One damaged disk and what both commands must make of it. `build` is a function, so a disk is
// made only when its case runs; `written` is the file's whole expected content, so its length is
// checked as well as its bytes.
struct FaultCase {
  const char* fault;  // the name the listing and standard error give
  std::function<Bytes()> build;
  const char* path;  // the file's host path
  Bytes written;     // what --extract writes
  int status;        // of --extract
};

// Each case lays down a sound file and then spoils one thing. The order matters: `file` sets up
// the chain, so a `setFat` on one of its clusters has to come after it. Expected lengths follow
// from the cluster sizes the data shows: 2,048 bytes for the N88 and F-BASIC disks, 1,024 for
// FAT12, 4,096 for Hu.
std::vector<FaultCase> faultCases() {
  return {
      {"chain-free",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80, {10, 11}, cut(kData, 4096));
         // Cluster 10 now leads to 12 instead of 11. Cluster 10 is still good, so its 2,048 bytes
         // are written and the chain stops there.
         d.setFat(10, 12);  // 12 is free
         return d.disk.build();
       },
       "F", cut(kData, 2048), 2},
      {"chain-reserved",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80, {10, 11}, cut(kData, 4096));
         d.setFat(10, 74);
         return d.disk.build();
       },
       "F", cut(kData, 2048), 2},
      {"chain-bad-code",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80, {10, 11}, cut(kData, 4096));
         // Here the spoilt entry belongs to the last cluster, not to a link on the way. Cluster 11
         // is reached, but without a valid entry of its own it gives no data: 2,048 bytes remain,
         // not 4,096.
         d.setFat(11, 0xC9);
         return d.disk.build();
       },
       "F", cut(kData, 2048), 2},
      {"chain-bad-cluster",
       [] {
         auto d = fsb::fat12Disk();
         d.file("F", "BIN", {2, 3}, cut(kData, 2048));
         // 0xFF7 is FAT12's mark for a bad cluster. It sits in the entry of cluster 3 itself, so
         // only the 1,024 bytes of cluster 2 are written.
         d.setFat(3, 0xFF7);
         return d.disk.build();
       },
       "F.BIN", cut(kData, 1024), 2},
      {"chain-loop",
       [] {
         auto d = fsb::huDisk("2d");
         // The size of 12,000 is more than the two clusters hold (8,192), so the size alone cannot
         // end the file before the chain turns back from 11 to 10. Each cluster is written once.
         d.file(0x01, "F", "", {10, 11}, cut(kData, 8192), 12000);
         d.setFat(11, 10);
         return d.disk.build();
       },
       "F", cut(kData, 8192), 2},
      {"chain-out-of-range",
       [] {
         auto d = fsb::fbasicDisk();
         d.file("F", 1, 0x00, 0xFF, {5, 6}, cut(kData, 4096));
         d.setFat(5, 0xA0);
         return d.disk.build();
       },
       "F", cut(kData, 2048), 2},
      {"cross-linked",
       [] {
         auto d = fsb::fat12Disk();
         d.file("A", "BIN", {2, 3}, cut(kData, 2048));
         // Both files end in cluster 3 and hold the same data, so the second `file` puts the same
         // bytes there and A.BIN still reads back whole. The status is 2 all the same: with a
         // shared cluster, complete content is not enough.
         d.file("B", "BIN", {4, 3}, cut(kData, 2048));
         return d.disk.build();
       },
       "A.BIN", cut(kData, 2048), 2},
      {"size-exceeds-chain",
       [] {
         auto d = fsb::huDisk("2d");
         // One cluster of 4,096 bytes against a size of 9,000: the file ends where the chain does
         // and is not filled up with zeros to the size.
         d.file(0x01, "F", "", {10}, cut(kData, 4096), 9000);
         return d.disk.build();
       },
       "F", cut(kData, 4096), 2},
      {"chain-longer-than-size",
       [] {
         auto d = fsb::fat12Disk();
         d.file("F", "BIN", {2, 3}, cut(kData, 2048));
         // Offset 28 of a FAT directory entry is its size, four bytes with the lowest first, so
         // this makes it 100. The chain's 2,048 bytes are cut to that, and since no byte of the
         // file is lost the status stays 0.
         d.disk.put(d.rootLsn, 28, {100, 0, 0, 0});
         return d.disk.build();
       },
       "F.BIN", cut(kData, 100), 0},
      {"bad-attribute",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80 | 0x04, {10}, cut(kData, 256));
         return d.disk.build();
       },
       "F", cut(kData, 256), 0},
      {"missing-sector",
       [] {
         auto d = fsb::n88Disk("2d");
         d.file("F", "", 0x80, {10}, cut(kData, 768));
         auto& track = d.disk.disk.tracks[5];  // cluster 10 = track 5 R1..R8
         // Index 1 is R2, the file's bytes 256 to 511. They come out as zeros and the third sector
         // keeps its place at 512; closing the gap would shift everything after it.
         track.erase(track.begin() + 1);
         return d.disk.build();
       },
       "F",
       [] {
         Bytes b = cut(kData, 768);
         std::fill(b.begin() + 256, b.begin() + 512, 0);
         return b;
       }(),
       2},
      {"short-sector",
       [] {
         auto d = fsb::fat12Disk();
         d.file("F", "BIN", {2}, cut(kData, 700));
         // The second sector of cluster 2 keeps 100 of its 512 bytes. The file is therefore good
         // up to 512 + 100 = 612, and zero from there to its end at 700.
         d.disk.sector(d.dataLsn + 1).resize(100);
         return d.disk.build();
       },
       "F.BIN",
       [] {
         Bytes b = cut(kData, 700);
         std::fill(b.begin() + 612, b.end(), 0);
         return b;
       }(),
       2},
  };
}

// The listing line of `path` ("    \"PATH\" ...").
std::string listed(const std::string& listing, const std::string& path) {
  // The closing quote and space keep "F" from matching the line of a longer name such as "F.BIN".
  const std::string start = "    \"" + path + "\" ";
  const std::size_t at = listing.find(start);
  // An empty line fails the caller's search for the fault's name, so a file that is not listed
  // cannot pass unnoticed.
  if (at == std::string::npos) return "";
  return listing.substr(at, listing.find('\n', at) - at);
}

// Runs the listing and the extraction on the same image. The fault must be named by both, also in
// the cases whose status is 0: a fault that costs no data is still told on standard error.
TEST(ExtractFaults, EachNamedWrittenAsTheDiskHoldsItWithItsStatus) {
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.fault);
    d88::ScratchDir dir;
    dir.put("f.d88", c.build());
    const d88::RunResult list = d88::runTool(dir.path(), {"--list", "f.d88"});
    const std::string line = listed(list.out, c.path);
    EXPECT_NE(line.find(c.fault), std::string::npos) << line;
    const d88::RunResult got = d88::runTool(dir.path(), {"--extract", "f.d88"});
    EXPECT_EQ(got.status, c.status) << got.err;
    EXPECT_NE(got.err.find(std::string("f/") + c.path + ": "), std::string::npos) << got.err;
    EXPECT_NE(got.err.find(c.fault), std::string::npos) << got.err;
    const fs::path written = dir.path() / "f" / c.path;
    ASSERT_TRUE(fs::is_regular_file(written));
    EXPECT_EQ(d88::firstDifference(c.written, d88::readFile(written)), "");
  }
}

// Each image also holds a sound F.BIN in the root. The fault must raise the status to 2 without
// keeping that file from being written.
TEST(ExtractFaults, DirectoryFaultsAndSystemSectorsMakeStatusTwo) {
  // A directory that leads back to one already entered.
  auto d = fsb::fat12Disk();
  d.rootSlot(fsb::Fat12::entry("D1", "", 0x10, 10, 0));
  d.setFat(10, 0xFFF);
  // D1 occupies cluster 10, and its entry BACK points to cluster 10 again, so entering BACK would
  // mean entering D1 without end.
  d.dirSlot(10, 0, fsb::Fat12::entry("BACK", "", 0x10, 10, 0));
  d.file("F", "BIN", {12}, cut(kData, 10));
  // Directories ten deep: the ninth is listed, not entered.
  auto deep = fsb::fat12Disk();
  deep.rootSlot(fsb::Fat12::entry("D1", "", 0x10, 10, 0));
  // Directory Dk lies in cluster 9 + k and holds the entry of the next one: D1 in cluster 10 names
  // D2 in 11, and so on to D9 in 18, which names D10 in 19. D10 gets no entry. F.BIN uses cluster
  // 30, clear of them all.
  for (int k = 1; k <= 10; ++k) {
    const int c = 9 + k;
    deep.setFat(c, 0xFFF);
    if (k < 10) {
      deep.dirSlot(c, 0,
                   fsb::Fat12::entry("D" + std::to_string(k + 1), "", 0x10,
                                     static_cast<unsigned>(c + 1), 0));
    }
  }
  deep.file("F", "BIN", {30}, cut(kData, 10));
  // A root directory sector cut short.
  auto n = fsb::fat12Disk();
  n.file("F", "BIN", {2}, cut(kData, 256));
  // 100 bytes still hold three whole entries of 32 bytes. F.BIN's is the first, so the file can be
  // found although the directory is damaged.
  n.disk.sector(n.rootLsn).resize(100);
  struct Case {
    const char* what;
    Bytes image;
    const char* told;
  } cases[] = {{"dir-loop", d.disk.build(), "dir-loop"},
               {"a directory sector cut short", n.disk.build(), "f.d88: "},
               {"dir-too-deep", deep.disk.build(), "dir-too-deep"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d88::ScratchDir dir;
    dir.put("f.d88", c.image);
    const d88::RunResult got = d88::runTool(dir.path(), {"-x", "f.d88"});
    EXPECT_EQ(got.status, 2) << got.err;
    EXPECT_NE(got.err.find(c.told), std::string::npos) << got.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "f" / "F.BIN"));
  }
}

// Stems are compared without regard to case, and the number added to a clash depends on the order
// of the arguments. GAME~2.d88 comes last and yet keeps its name, so the plain stems of all images
// count before any number is given out.
TEST(ExtractStems, BaseNamesLessTheirExtensionMadeHostNamesAndUnique) {
  d88::ScratchDir dir;
  const Bytes image = fsb::samples()[0].image;  // n88-2d
  // Game.d88 and GAME.D88 would be one file on a host that ignores case; the sub-directory keeps
  // them apart while their base names still clash.
  fs::create_directory(dir.path() / "sub");
  std::vector<std::pair<std::string, std::string>> cases = {
      // GAME~2 is a stem of its own: the clashes step past it.
      {"Game.d88", "Game"}, {"sub/GAME.D88", "GAME~3"}, {"game", "game~4"},
      {".d88", "_"},        {"GAME~2.d88", "GAME~2"},
  };
#ifndef _WIN32
  // Image names Windows itself refuses to hold.
  cases.insert(cases.end(),
               {{"a:b*.x.d88", "a%3Ab%2A.x"}, {"con.d88", "%63on"}, {"dots..d88", "dots%2E"}});
#endif
  std::vector<std::string> args = {"--extract", "-C", "out"};
  std::vector<std::string> expected;
  for (const auto& [name, stem] : cases) {
    dir.put(name, image);
    args.push_back(name);
    expected.push_back(stem);
  }
  const d88::RunResult got = d88::runTool(dir.path(), args);
  EXPECT_EQ(got.status, 0) << got.err;
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(dir.path() / "out")) {
    // `u8string` gives a `std::string` up to C++17 only; under C++20 it returns another type and
    // this line would not compile.
    made.push_back(e.path().filename().u8string());
    EXPECT_TRUE(fs::is_regular_file(e.path() / "GAME.BIN")) << made.back();
  }
  // A directory iterator promises no order, so both lists are sorted before they are compared.
  std::sort(made.begin(), made.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(made, expected);
}

TEST(ExtractOutput, AnExistingFolderIsReusedAndItsFilesReplaced) {
  d88::ScratchDir dir;
  dir.put("n.d88", fsb::samples()[0].image);
  fs::create_directory(dir.path() / "n");
  // Longer than the 300 bytes that replace it: if the old file were overwritten without being cut,
  // its tail would show. MINE is no file of the disk and must stay as it is.
  d88::writeFile(dir.path() / "n" / "TEXT", Bytes(5000, 'x'));
  d88::writeFile(dir.path() / "n" / "MINE", Bytes(3, 'y'));
  const d88::RunResult got = d88::runTool(dir.path(), {"-x", "n.d88"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(d88::readFile(dir.path() / "n" / "TEXT"), fsb::text(300));
  EXPECT_EQ(d88::readFile(dir.path() / "n" / "MINE"), Bytes(3, 'y'));
}

#ifndef _WIN32
TEST(ExtractOutput, ALinkAtTheStemOrASubDirectoryIsNeverFollowed) {
  const fsb::Sample hu = fsb::samples()[3];  // hubasic-2d, with SUB/FILE.Bin
  ASSERT_EQ(hu.variant, "hubasic-2d");
  for (const char* planted : {"h", "h/SUB"}) {
    SCOPED_TRACE(planted);
    d88::ScratchDir dir;
    dir.put("h.d88", hu.image);
    fs::create_directory(dir.path() / "elsewhere");
    // For the link one level down, the stem has to be a real folder, so that the run gets past it
    // and meets the link at SUB.
    if (std::string(planted) == "h/SUB") fs::create_directory(dir.path() / "h");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / planted);
    const d88::RunResult got = d88::runTool(dir.path(), {"-x", "h.d88"});
    EXPECT_EQ(got.status, 1);
    EXPECT_NE(got.err.find(std::string(planted) + ": "), std::string::npos) << got.err;
    // Three things together show the refusal: the error names the link's path, nothing arrived in
    // the folder it points to, and the link itself was not replaced by a real folder.
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / planted));
  }
}
#endif

// The blank disk stands in the middle so that numbering shows: the FAT disk stays disk-3 although
// disk 2 gives nothing. A blank disk among others leaves the status 0; chosen alone it makes it 1,
// and not even the stem's folder is created.
TEST(ExtractDisks, SeveralDisksGoUnderDiskKAndDiskNAlone) {
  const std::vector<fsb::Sample> all = fsb::samples();
  const Bytes hu = all[3].image;
  const Bytes fat = all[7].image;
  const Bytes blank = fsb::blankDisk(80, 16, 1).build();
  d88::ScratchDir dir;
  dir.put("three.d88", d88::concat({hu, blank, fat}));
  const d88::RunResult every = d88::runTool(dir.path(), {"-x", "-C", "all", "three.d88"});
  EXPECT_EQ(every.status, 0) << every.err;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "all/three/disk-1/SUB/FILE.Bin"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "all/three/disk-3/SUB/READ.ME"));
  EXPECT_FALSE(fs::exists(dir.path() / "all/three/disk-2"));
  const d88::RunResult third =
      d88::runTool(dir.path(), {"-x", "--disk", "3", "-C", "one", "three.d88"});
  EXPECT_EQ(third.status, 0) << third.err;
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(dir.path() / "one/three")) {
    made.push_back(e.path().filename().u8string());
  }
  // The folder keeps the disk's number in the image even when `--disk` selects just one.
  EXPECT_EQ(made, std::vector<std::string>{"disk-3"});
  const d88::RunResult second =
      d88::runTool(dir.path(), {"-x", "--disk=2", "-C", "two", "three.d88"});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("no file system recognised"), std::string::npos) << second.err;
  EXPECT_FALSE(fs::exists(dir.path() / "two/three"));
}

TEST(ExtractDisks, AnImageWithoutAFileSystemMakesNothingAndTheOthersGoOn) {
  d88::ScratchDir dir;
  dir.put("b.d88", d88::demoDiskB().build());
  dir.put("n.d88", fsb::samples()[0].image);
  dir.put("notes.txt", Bytes(2000, 'a'));
  // The good image comes last, so its files prove that the run went on after three arguments that
  // gave nothing.
  const d88::RunResult got =
      d88::runTool(dir.path(), {"-x", "b.d88", "missing.d88", "notes.txt", "n.d88"});
  EXPECT_EQ(got.status, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
  EXPECT_FALSE(fs::exists(dir.path() / "notes"));
  EXPECT_NE(got.err.find("notes.txt: "), std::string::npos) << got.err;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "n" / "GAME.BIN"));
  EXPECT_NE(got.err.find("1: no file system recognised: fat12: "), std::string::npos) << got.err;
}

// No a.d88 exists in the scratch directory. The error must name the option, and the empty output
// shows that no listing was begun.
TEST(ExtractOptions, ListAndExtractTogetherAreAnError) {
  d88::ScratchDir dir;
  const d88::RunResult got = d88::runTool(dir.path(), {"--list", "-x", "a.d88"});
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find("--list"), std::string::npos) << got.err;
  EXPECT_EQ(got.out, "");
}

}  // namespace

namespace {

// Eight disks at a sixth of the bound each ask for eight sixths. Disk 1 fits easily, while seven
// sixths are already asked for before disk 8, so the two ends are checked and not the exact disk
// where the bound falls.
TEST(ExtractBudget, AFilePastTheBoundIsNotWrittenAndTheStatusIsOne) {
  d88::ScratchDir dir;
  // Each disk's reading costs a sixth of the reads' bound (fs_samples.h);
  // the bound is the file's, shared by its disks.
  dir.put("big.d88", d88::concat(std::vector<Bytes>(8, fsb::costlyHuDisk())));
  const d88::RunResult got = d88::runTool(dir.path(), {"-x", "big.d88"});
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find("/BIG.Asc: "), std::string::npos) << got.err;
  EXPECT_NE(got.err.find("(budget)"), std::string::npos) << got.err;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "big/disk-1/BIG.Asc"));
  EXPECT_FALSE(fs::exists(dir.path() / "big/disk-8/BIG.Asc"));
  // A file given up part way must not leave its temporary file behind, in any of the disks'
  // folders.
  for (const auto& e : fs::recursive_directory_iterator(dir.path() / "big")) {
    EXPECT_EQ(e.path().filename().string().find(".d88cut-"), std::string::npos) << e.path();
  }
  const d88::RunResult list = d88::runTool(dir.path(), {"--list", "big.d88"});
  // The listing's CRC of a file past the bound is "-".
  const std::size_t last = list.out.rfind("    \"BIG.Asc\" asc - ");
  ASSERT_NE(last, std::string::npos);
  const std::string line = list.out.substr(last, list.out.find('\n', last) - last);
  // The first " - " is the one matched by the search above; a different last one means that a
  // second column, the CRC, is "-" too.
  EXPECT_NE(line.find(" - "), line.rfind(" - ")) << line;
  EXPECT_NE(line.find("budget"), std::string::npos) << line;
}

}  // namespace
