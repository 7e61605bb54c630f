#include "options.h"

#include <cstring>

namespace {

bool is(const char* argument, const char* shortName, const char* longName) {
  return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

constexpr char kDirectoryPrefix[] = "--directory=";

}  // namespace

Options parseOptions(int argc, char* argv[]) {
  Options options;
  bool help = false;
  bool version = false;
  bool list = false;
  bool usageError = false;
  int i = 1;
  for (; i < argc; ++i) {
    const char* argument = argv[i];
    // "-" alone is a file name (as it has always been), not an option.
    if (argument[0] != '-' || argument[1] == '\0') {
      break;
    }
    if (std::strcmp(argument, "--") == 0) {
      ++i;
      break;
    }
    if (is(argument, "-h", "--help")) {
      help = true;
    } else if (is(argument, "-V", "--version")) {
      version = true;
    } else if (is(argument, "-l", "--list")) {
      list = true;
    } else if (is(argument, "-C", "--directory")) {
      if (i + 1 >= argc) {
        usageError = true;
        break;
      }
      options.directory = argv[++i];
    } else if (std::strncmp(argument, kDirectoryPrefix, sizeof kDirectoryPrefix - 1) == 0) {
      options.directory = argument + sizeof kDirectoryPrefix - 1;
    } else {
      usageError = true;
    }
  }
  for (; i < argc; ++i) {
    options.images.push_back(argv[i]);
  }
  if (help) {
    options.action = Options::Action::kHelp;
  } else if (version) {
    options.action = Options::Action::kVersion;
  } else if (usageError || (options.directory != nullptr && options.directory[0] == '\0')) {
    options.action = Options::Action::kUsageError;
  } else if (list) {
    options.action = options.images.empty() ? Options::Action::kUsageError : Options::Action::kList;
  } else {
    options.action =
        options.images.size() == 1 ? Options::Action::kCut : Options::Action::kUsageError;
  }
  return options;
}
