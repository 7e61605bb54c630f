// Wildcards in the images' arguments: expanded by the tool on Windows,
// where no shell does it; taken as they are on POSIX, where the shell has.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

namespace fs = std::filesystem;

namespace {

// The images a listing names, in its order: the PATH of each line
// "PATH: N bytes, ...".
std::vector<std::string> listed(const std::string& out) {
  std::vector<std::string> images;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const std::size_t colon = line.rfind(": ", line.find(" bytes, "));
    const std::size_t digits = colon + 2;
    if (line[0] != ' ' && line.find(" bytes, ") != std::string::npos &&
        colon != std::string::npos &&
        line.find_first_not_of("0123456789", digits) == line.find(" bytes, ")) {
      images.push_back(line.substr(0, colon));
    }
    start = end + 1;
  }
  return images;
}

#ifdef _WIN32
const std::string kGame = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88";  // ゲーム.d88

TEST(Wildcards, AnImageArgumentStandsForTheFilesItMatchesSorted) {
  const d88::ScratchDir dir;
  dir.put("a.d88", d88::demoDiskB().build());
  dir.put("B.d88", d88::demoDiskC().build());  // after a.d88: names sort in any case
  d88::writeFile(dir.path() / fs::u8path(kGame), d88::demoDiskC().build());
  dir.put("c.d88x", d88::demoDiskB().build());  // its short name would match
  fs::create_directory(dir.path() / "folder.d88");
  const std::string hidden = dir.put("h.d88", d88::demoDiskB().build());
  ASSERT_NE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  fs::create_directory(dir.path() / "sub");
  dir.put("sub/s.d88", d88::demoDiskB().build());

  const struct {
    std::vector<std::string> args;
    std::vector<std::string> images;
  } cases[] = {
      {{"*.d88"}, {"a.d88", "B.d88", kGame}},
      {{"*.D88"}, {"a.d88", "B.d88", kGame}},  // in any case
      {{"?.d88"}, {"a.d88", "B.d88"}},
      {{"*.*"}, {"a.d88", "B.d88", "c.d88x", kGame}},
      {{"\xe3\x82\xb2*"}, {kGame}},
      {{"sub\\*.d88", "a.d88"}, {"sub\\s.d88", "a.d88"}},  // as the folder part gives them
      {{"--", "sub/?.d88"}, {"sub/s.d88"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--encoding=utf-8", "--list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front());
    const d88::RunResult run = d88::runTool(dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listed(run.out), c.images) << run.out;
  }

  // A pattern that matches no file is taken as it is: opening it fails.
  const d88::RunResult none =
      d88::runTool(dir.path(), {"--encoding=utf-8", "--list", "*.none", "a.d88"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(listed(none.out), std::vector<std::string>{"a.d88"});
  EXPECT_NE(none.err.find("*.none: "), std::string::npos) << none.err;

  // The cut takes one image: a pattern that matches one file cuts it.
  const d88::RunResult cut = d88::runTool(dir.path(), {"-C", "out", "\xe3\x82\xb2*.d88"});
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.out.substr(0, d88::consoleText(d88::recognisedText('C')).size()),
            d88::consoleText(d88::recognisedText('C')));
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "OPDEMO"));
}
#else
TEST(Wildcards, AreTheShellsOnPosix) {
  const d88::ScratchDir dir;
  dir.put("a.d88", d88::demoDiskB().build());
  const d88::RunResult run = d88::runTool(dir.path(), {"--list", "a.d88", "*.d88"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(listed(run.out), std::vector<std::string>{"a.d88"});
  EXPECT_EQ(run.err, d88::openErrorText("*.d88", std::strerror(ENOENT)));
}
#endif

}  // namespace
