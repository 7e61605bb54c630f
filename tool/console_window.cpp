#include "console_window.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "console.h"
#include "d88cut.h"
#include "messages.h"
#include "report.h"
#include "user_language.h"

namespace {

// Whether the command line (after the program's name) is images alone, as
// a drag-and-drop gives it.
bool imagesOnly(int argc, char* argv[]) {
  if (argc < 2) return false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') return false;
  }
  return true;
}

// The status of runs one after another: a failure (1) wins over an
// incomplete cut (2), which wins over success (0).
int combined(int soFar, int next) {
  if (soFar == 1 || next == 1) return 1;
  return soFar > next ? soFar : next;
}

}  // namespace

std::string folderBeside(const std::string& image) {
  // The name begins after the last '\' or '/', or after the drive's colon
  // of "C:name".
  std::size_t base = 0;
  const std::size_t slash = image.find_last_of("\\/");
  if (slash != std::string::npos) {
    base = slash + 1;
  } else if (image.size() >= 2 && image[1] == ':') {
    base = 2;
  }
  const std::size_t dot = image.rfind('.');
  if (dot == std::string::npos || dot < base) return image + "_";
  const std::string stem = image.substr(base, dot - base);
  return image.substr(0, base) + (stem.empty() ? std::string("_") : stem);
}

int runInConsoleWindow(int argc, char* argv[], const ConsoleWindow& console) {
  if (console.processCount() != 1) return runD88cut(argc, argv);
  int status = 0;
  if (imagesOnly(argc, argv)) {
    char directoryOption[] = "-C";
    char endOfOptions[] = "--";
    // Each cut enters its folder: the next image's path, and its folder's,
    // are taken from where the program was started, as given.
    std::error_code error;
    const std::filesystem::path started = std::filesystem::current_path(error);
    for (int i = 1; i < argc; ++i) {
      std::string folder = folderBeside(argv[i]);
      char* run[] = {argv[0], directoryOption, folder.data(), endOfOptions, argv[i], nullptr};
      status = combined(status, runD88cut(5, run, true));
      if (!error) std::filesystem::current_path(started, error);
    }
  } else {
    status = runD88cut(argc, argv);
  }
  // Said after the runs, on the streams as the locale has them, in the
  // user's language (a dropped image comes with no --language).
  Reporter out(localeConsole(), userLanguage());
  out.say(kPressKeyMessage);
  std::fflush(stdout);
  console.waitForKey();
  return status;
}
