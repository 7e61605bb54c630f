// The command's entry point on Windows: the arguments come as UTF-16 and
// are handed on as UTF-8, the form the tool holds every path in. "/?", the
// Windows way of asking for help, is taken as --help. A console window
// made for the run alone (a drag-and-drop, a double click) gets the run of
// console_window.h.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "console_window.h"
#include "console_window_windows.h"
#include "utf16.h"

using d88image::utf16::narrow;

int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    arguments.push_back(i == 1 && argc == 2 && std::wcscmp(argv[i], L"/?") == 0
                            ? std::string("--help")
                            : narrow(argv[i]));
  }
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return runInConsoleWindow(argc, pointers.data(), systemConsoleWindow());
}
