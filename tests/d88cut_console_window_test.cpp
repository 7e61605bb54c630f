// A run in a console window made for it alone (a drag-and-drop onto the
// program, a double click), the console's calls stood in for: each image
// cut into a folder beside it, where said, a key waited for; any other
// console leaves the run as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue_expectations.h"
#include "console_window.h"
#include "d88_builder.h"
#include "in_process.h"
#include "scratch.h"
#include "tool_texts.h"

namespace fs = std::filesystem;

namespace {

int& keyWaits() {
  static int waits = 0;
  return waits;
}

void countKey() { ++keyWaits(); }

const ConsoleWindow kAlone = {[]() -> unsigned { return 1; }, countKey};
const ConsoleWindow kShared = {[]() -> unsigned { return 2; }, countKey};
const ConsoleWindow kRedirected = {[]() -> unsigned { return 0; }, countKey};

d88::JobResult runIn(const ConsoleWindow& console, const fs::path& work,
                     const std::vector<std::string>& args) {
  keyWaits() = 0;
  return d88::runCaptured(work, args, [&console](int argc, char** argv) {
    return runInConsoleWindow(argc, argv, console);
  });
}

std::string cutText(char letter, const std::vector<d88::ExpectedFile>& files) {
  std::string text = d88::recognisedText(letter);
  for (const d88::ExpectedFile& f : files) text += d88::cuttingText(f.name);
  return text;
}

// `dir` holds the files of the list, complete, and nothing else.
void expectCut(const fs::path& dir, const std::vector<d88::ExpectedFile>& files) {
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, files.size()) << dir;
  for (const d88::ExpectedFile& f : files) {
    EXPECT_EQ(d88::firstDifference(d88::expectedBytes(f), d88::readFile(dir / f.name)), "")
        << dir << " " << f.name;
  }
}

TEST(ConsoleWindow, TheFolderIsBesideTheImageNamedAfterIt) {
  const struct {
    const char* image;
    const char* folder;
  } cases[] = {
      {"C:\\Users\\me\\Disks\\game.d88", "C:\\Users\\me\\Disks\\game"},
      {"C:/disks/GAME.D88", "C:/disks/GAME"},
      {"\\\\server\\share\\b.d88", "\\\\server\\share\\b"},
      {"game.tar.d88", "game.tar"},             // only the last extension goes
      {"C:game.d88", "C:game"},                 // the drive's current folder
      {"C:\\disks\\.d88", "C:\\disks\\_"},      // a name that is all extension
      {"C:\\disks\\disk", "C:\\disks\\disk_"},  // not the image itself
      {"C:\\v1.0\\disk", "C:\\v1.0\\disk_"},    // a dot in a folder's name is no extension
      {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
  };
  for (const auto& c : cases) EXPECT_EQ(folderBeside(c.image), c.folder) << c.image;
}

TEST(ConsoleWindow, DroppedImagesAreCutBesideThemselvesAndTheWindowWaits) {
  const d88::ScratchDir dir;
  const std::string b = dir.put("b.d88", d88::demoDiskB().build());
  const std::string c = dir.put("disk c.d88", d88::demoDiskC().build());
  const std::string a = dir.put("a.d88", d88::demoDiskA().build());
  const fs::path work = dir.path() / "work";  // where the program was started
  fs::create_directory(work);
  const std::string bFolder = (dir.path() / "b").string();
  const std::string cFolder = (dir.path() / "disk c").string();

  const d88::JobResult dropped = runIn(kAlone, work, {b, c, a});
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(dropped.out,
            d88::consoleText(cutText('B', d88::diskBFiles()) + d88::writtenIntoText(bFolder) +
                             cutText('C', d88::kDiskCFiles) + d88::writtenIntoText(cFolder) +
                             d88::recognisedText('A') + d88::kPressKeyText));
  EXPECT_EQ(dropped.err, "");
  EXPECT_EQ(keyWaits(), 1);
  EXPECT_TRUE(fs::is_empty(work));
  expectCut(bFolder, d88::diskBFiles());
  expectCut(cFolder, d88::kDiskCFiles);
  EXPECT_FALSE(fs::exists(dir.path() / "a"));  // DISK A: nothing to cut, no folder

  // Dropped again with an image that has gone: the folder is used again,
  // the missing image fails the run, and the window still waits.
  const std::string gone = (dir.path() / "gone.d88").string();
  const d88::JobResult again = runIn(kAlone, work, {gone, b});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, d88::consoleText(cutText('B', d88::diskBFiles()) +
                                        d88::writtenIntoText(bFolder) + d88::kPressKeyText));
  EXPECT_EQ(again.err, d88::consoleText(d88::openErrorText(gone, std::strerror(ENOENT))));
  EXPECT_EQ(keyWaits(), 1);
  expectCut(bFolder, d88::diskBFiles());
  EXPECT_FALSE(fs::exists(dir.path() / "gone"));

  // Paths as given from where it was started (a Run box, a shortcut): each
  // image and its folder from there, though each cut enters its folder.
  const std::string d = dir.put("work/d.d88", d88::demoDiskC().build());
  const std::string e = dir.put("work/e.d88", d88::demoDiskC().build());
  const d88::JobResult relative = runIn(kAlone, work, {"d.d88", "e.d88"});
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_EQ(relative.out,
            d88::consoleText(cutText('C', d88::kDiskCFiles) + d88::writtenIntoText("d") +
                             cutText('C', d88::kDiskCFiles) + d88::writtenIntoText("e") +
                             d88::kPressKeyText));
  expectCut(work / "d", d88::kDiskCFiles);
  expectCut(work / "e", d88::kDiskCFiles);
}

// A double click (no arguments) or a shortcut with options: the command
// line as it stands, and the window waits.
TEST(ConsoleWindow, OtherCommandLinesRunAsTheyStandThenTheWindowWaits) {
  const d88::ScratchDir dir;
  const std::string b = dir.put("b.d88", d88::demoDiskB().build());
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);

  const d88::JobResult clicked = runIn(kAlone, work, {});
  EXPECT_EQ(clicked.status, 1);
  EXPECT_EQ(clicked.out, d88::consoleText(d88::kPressKeyText));
  EXPECT_EQ(clicked.err, d88::consoleText("Usage: d88cut [d88file]\n"));
  EXPECT_EQ(keyWaits(), 1);

  const d88::JobResult withOption = runIn(kAlone, work, {"-C", "out", b});
  EXPECT_EQ(withOption.status, 0);
  EXPECT_EQ(withOption.out, d88::consoleText(cutText('B', d88::diskBFiles()) + d88::kPressKeyText));
  EXPECT_EQ(keyWaits(), 1);
  expectCut(work / "out", d88::diskBFiles());
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
}

// A console other processes share (a command prompt) or none (standard
// output redirected): the run of old, into the current directory, and no
// wait.
TEST(ConsoleWindow, ASharedConsoleOrNoneLeavesTheRunAsItWas) {
  for (const ConsoleWindow* console : {&kShared, &kRedirected}) {
    const d88::ScratchDir dir;
    const std::string b = dir.put("b.d88", d88::demoDiskB().build());
    const fs::path work = dir.path() / "work";
    fs::create_directory(work);
    const d88::JobResult run = runIn(*console, work, {b});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, d88::consoleText(cutText('B', d88::diskBFiles())));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(keyWaits(), 0);
    expectCut(work, d88::diskBFiles());
    EXPECT_FALSE(fs::exists(dir.path() / "b"));
  }
}

}  // namespace
