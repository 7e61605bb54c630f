// A run in a console window made for it alone: on Windows, dropping images
// onto the program or double-clicking it opens a console that closes the
// moment the run ends, in a current directory the user did not choose.
// Such a run cuts each image into a folder beside it, named after it, says
// where, and waits for a key before the window closes. Any other run is the
// command line's as it stands.
#ifndef D88CUT_TOOL_CONSOLE_WINDOW_H
#define D88CUT_TOOL_CONSOLE_WINDOW_H

#include <string>

// What the run asks of the console it shows in (the system's calls, or a
// test's stand-ins).
struct ConsoleWindow {
  // How many processes share the console standard output shows in: 1 when
  // the console was made for this run alone; 0 when standard output is no
  // console.
  unsigned (*processCount)();
  // Returns once a key has been pressed in that console.
  void (*waitForKey)();
};

// The whole run for a command line, as runD88cut, in `console`: when the
// console is this run's alone, a command line of images only (no
// argument beginning with '-') cuts each of them as `-C FOLDER -- IMAGE`,
// FOLDER being folderBeside(IMAGE), and saying FOLDER; then, whatever the
// command line, the run asks for a key and waits for it. Returns the exit
// status: 1 if any image's run gave 1, else the highest status given.
int runInConsoleWindow(int argc, char* argv[], const ConsoleWindow& console);

// The folder the files of `image` (a Windows path: '\' or '/' between its
// parts, maybe a drive "C:") go into: beside it, named after the image
// less its last ".EXT" ("_" for a name that is all extension), with "_"
// added when the image has no extension, so that it is not the image
// itself.
std::string folderBeside(const std::string& image);

#endif  // D88CUT_TOOL_CONSOLE_WINDOW_H
