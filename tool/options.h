// The command line: options before the image path, then one image (or, to
// list, any number). "--" ends the options, so that a file named like an
// option can still be given.
#ifndef D88CUT_TOOL_OPTIONS_H
#define D88CUT_TOOL_OPTIONS_H

#include <vector>

struct Options {
  enum class Action { kCut, kList, kHelp, kVersion, kUsageError };
  Action action = Action::kCut;
  const char* directory = nullptr;  // -C DIR: write the files there
  std::vector<const char*> images;
};

// Reads argv[1..argc-1]: -h/--help, -V/--version, -C DIR/--directory=DIR/
// --directory DIR, -l/--list. Help and version win over everything else; an
// unknown option, an option without its value, or a wrong count of images
// (one to cut, one or more to list) is a usage error.
Options parseOptions(int argc, char* argv[]);

#endif  // D88CUT_TOOL_OPTIONS_H
