// The files of the disks' file systems through the command: the `files:`
// block of --list and what --extract writes (where, which bytes, which
// dates), each fault's name and status, the image stems and their clashes,
// planted links, files of several disks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "crc32.h"
#include "d88_builder.h"
#include "fs_builder.h"
#include "fs_samples.h"
#include "scratch.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <ctime>
#endif

namespace fs = std::filesystem;

namespace {

using d88::Bytes;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of the first `files:` block of a listing, its header included.
std::vector<std::string> filesBlock(const std::string& listing) {
  std::vector<std::string> block;
  for (const std::string& line : linesOf(listing)) {
    if (line.rfind("  files: ", 0) == 0) {
      if (!block.empty()) break;
      block.push_back(line);
    } else if (!block.empty()) {
      if (line.rfind("    ", 0) != 0) break;
      block.push_back(line);
    }
  }
  return block;
}

std::string crcOf(const Bytes& bytes) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x",
                static_cast<unsigned>(Crc32().of(bytes.data(), bytes.size())));
  return text;
}

// Every regular file under `root` by its path relative to it ("/"
// separated), and every directory as PATH/.
std::map<std::string, Bytes> treeOf(const fs::path& root) {
  std::map<std::string, Bytes> tree;
  if (!fs::exists(fs::symlink_status(root))) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(e.path(), root).generic_u8string();
    if (e.is_symlink()) {
      tree[relative + "@"] = {};
    } else if (e.is_directory()) {
      tree[relative + "/"] = {};
    } else {
      tree[relative] = d88::readFile(e.path());
    }
  }
  return tree;
}

d88::RunResult run(const d88::ScratchDir& dir, const std::vector<std::string>& args) {
  return d88::runTool(dir.path(), args);
}

TEST(FilesListing, EveryVariantWithEachFileAndItsCrc) {
  for (const fsb::Sample& s : fsb::samples()) {
    SCOPED_TRACE(s.variant);
    d88::ScratchDir dir;
    dir.put("disk.d88", s.image);
    const d88::RunResult got = run(dir, {"--list", "--encoding=utf-8", "disk.d88"});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    int count = 0;
    for (const fsb::SampleFile& f : s.files) count += f.directory ? 0 : 1;
    std::vector<std::string> expected = {"  files: " + s.fileSystem + " (" + s.variant + "), " +
                                         std::to_string(count) + " files, " +
                                         std::to_string(s.deleted.size()) + " deleted"};
    for (const fsb::SampleFile& f : s.files) {
      expected.push_back("    \"" + f.path + "\" " + f.type + " " + f.attributes + " " +
                         (f.directory ? std::string("- -")
                                      : std::to_string(f.bytes.size()) + " " + crcOf(f.bytes)));
    }
    for (const std::string& name : s.deleted) expected.push_back("    deleted \"" + name + "\"");
    // Deleted entries stand in directory order: compared as a set apart.
    std::vector<std::string> block = filesBlock(got.out);
    std::vector<std::string> live;
    std::vector<std::string> deleted;
    for (const std::string& line : block) {
      (line.rfind("    deleted ", 0) == 0 ? deleted : live).push_back(line);
    }
    live.insert(live.end(), deleted.begin(), deleted.end());
    EXPECT_EQ(live, expected);
  }
}

TEST(FilesListing, NamesInTheCLocaleAreShiftJisAndEscapedAsDiskNames) {
  auto d = fsb::huDisk("2d");
  d.file(0x01, "\xB9\xDE\xB0\xD1", "Bin", {20}, fsb::counting(3), 3);
  d.file(0x01, "Q\"\\\x01", "", {21}, fsb::counting(3), 3);
  // A kanji, and two characters code page 932 holds twice (NOT SIGN at
  // 0x81CA and 0xFA54, NEARLY EQUAL at 0x81E0 and 0x8790): each shown in
  // its lowest code.
  d.file(0x01, "\x93\xFA\xFA\x54\x87\x90", "", {22}, fsb::counting(3), 3);
  d88::ScratchDir dir;
  dir.put("disk.d88", d.disk.build());
  const std::vector<std::string> block = filesBlock(run(dir, {"--list", "disk.d88"}).out);
  ASSERT_EQ(block.size(), 4u);
  EXPECT_EQ(block[1], "    \"\xB9\xDE\xB0\xD1.Bin\" bin - 3 " + crcOf(fsb::counting(3)));
  EXPECT_EQ(block[2], "    \"Q\\\"\\\\\\x01\" bin - 3 " + crcOf(fsb::counting(3)));
  EXPECT_EQ(block[3], "    \"\x93\xFA\x81\xCA\x81\xE0\" bin - 3 " + crcOf(fsb::counting(3)));
}

TEST(FilesListing, ADiskWithoutAFileSystemGivesEachReadersRefusal) {
  d88::ScratchDir dir;
  dir.put("b.d88", d88::demoDiskB().build());
  const std::vector<std::string> block = filesBlock(run(dir, {"--list", "b.d88"}).out);
  ASSERT_EQ(block.size(), 1u);
  const std::string& line = block[0];
  EXPECT_EQ(line.rfind("  files: none (fat12: ", 0), 0u) << line;
  for (const char* reader : {" | fbasic: ", " | n88: ", " | hubasic: "}) {
    EXPECT_NE(line.find(reader), std::string::npos) << line;
  }
  EXPECT_EQ(line.back(), ')');
}

TEST(FilesExtract, EveryVariantWritesEachFileWithItsBytes) {
  for (const fsb::Sample& s : fsb::samples()) {
    SCOPED_TRACE(s.variant);
    d88::ScratchDir dir;
    dir.put(s.variant + ".d88", s.image);
    const d88::RunResult got = run(dir, {"--extract", "-C", "out", s.variant + ".d88"});
    EXPECT_EQ(got.status, 0) << got.err;
    std::vector<std::string> progress;
    std::map<std::string, Bytes> expected;
    for (const fsb::SampleFile& f : s.files) {
      const std::string host = f.hostPath.empty() ? f.path : f.hostPath;
      if (f.directory) continue;
      progress.push_back("extracting ... " + s.variant + "/" + host);
      expected[host] = f.bytes;
      // Folders only to hold files: each one a file is in.
      for (std::size_t slash = host.find('/'); slash != std::string::npos;
           slash = host.find('/', slash + 1)) {
        expected[host.substr(0, slash) + "/"] = {};
      }
    }
    // The C locale's stream carries Shift_JIS: the UTF-8 names are compared
    // through a UTF-8 run.
    const d88::RunResult utf8 =
        run(dir, {"-x", "--encoding=utf-8", "-C", "again", s.variant + ".d88"});
    EXPECT_EQ(linesOf(utf8.out), progress);
    EXPECT_EQ(treeOf(dir.path() / "out" / s.variant), expected);
    EXPECT_EQ(treeOf(dir.path() / "again" / s.variant), expected);
    EXPECT_EQ(treeOf(dir.path() / "out").size(), expected.size() + 1);
  }
}

#ifndef _WIN32
// The modification time of `path` as UTC fields "YYYY-MM-DD HH:MM:SS".
std::string modified(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "none";
  std::tm t{};
  gmtime_r(&info.st_mtime, &t);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
  return text;
}

TEST(FilesExtract, FilesGetTheDateAndTimeTheirEntryKeeps) {
  d88::ScratchDir dir;
  for (const fsb::Sample& s : fsb::samples()) {
    if (s.variant == "hubasic-2d" || s.variant == "fat12-bpb") dir.put(s.variant + ".d88", s.image);
  }
  d88::RunOptions options;
  options.environment = {{"TZ", "UTC0"}};
  const d88::RunResult got = d88::runProgram(dir.path(), d88::toolPath(),
                                             {"-x", "hubasic-2d.d88", "fat12-bpb.d88"}, options);
  EXPECT_EQ(got.status, 0) << got.err;
  // As the builders write them: Hu-BASIC 86-04-21 13:45, FAT12 2001-01-01 13:32.
  EXPECT_EQ(modified(dir.path() / "hubasic-2d" / "GAME.Bin"), "1986-04-21 13:45:00");
  EXPECT_EQ(modified(dir.path() / "fat12-bpb" / "SUB" / "READ.ME"), "2001-01-01 13:32:00");
}
#endif

}  // namespace
