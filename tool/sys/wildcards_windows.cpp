// Windows: an argument's wildcards expanded with FindFirstFileExW, each
// name it gives checked against the pattern again (the file system also
// matches the short 8.3 names: "*.d88" would find "a.d88x" as A~1.D88).
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "utf16.h"
#include "wildcards.h"

using d88image::utf16::narrow;
using d88image::utf16::widen;

namespace {

// Where the last part of a path begins: after its last '\' or '/', or after
// the drive's colon of "C:name".
std::size_t lastPart(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) return slash + 1;
  return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

bool sameLetter(wchar_t a, wchar_t b) {
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// The UTF-16 units of the character at `c`: 2 for a surrogate pair.
std::size_t unitsAt(const wchar_t* c) {
  return IS_HIGH_SURROGATE(c[0]) && IS_LOW_SURROGATE(c[1]) ? 2 : 1;
}

// Whether `name` matches `pattern`: '*' any run of characters, '?' any
// one, the rest compared as the file system compares names (no case).
bool matches(const wchar_t* pattern, const wchar_t* name) {
  const wchar_t* afterStar = nullptr;  // the pattern after the last '*' met
  const wchar_t* retry = nullptr;      // where that '*' takes one character more
  while (*name != L'\0') {
    if (*pattern == L'*') {
      afterStar = ++pattern;
      retry = name;
    } else if (*pattern == L'?' || (*pattern != L'\0' && sameLetter(*pattern, *name))) {
      name += *pattern == L'?' ? unitsAt(name) : 1;
      ++pattern;
    } else if (afterStar != nullptr) {
      retry += unitsAt(retry);
      name = retry;
      pattern = afterStar;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == L'\0';
}

}  // namespace

bool expandWildcards(const char* argument, std::vector<std::string>* files) {
  const std::wstring path = widen(argument);
  const std::size_t part = lastPart(path);
  std::wstring pattern = path.substr(part);
  if (pattern.find_first_of(L"*?") == std::wstring::npos) return false;
  // "*.*" is every file in cmd's own commands, a name without a dot too.
  if (pattern == L"*.*") pattern = L"*";
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  std::vector<std::wstring> names;
  do {
    // Folders are no images; hidden files are left out as cmd's dir and
    // copy leave them out.
    const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN;
    if ((found.dwFileAttributes & skipped) == 0 && matches(pattern.c_str(), found.cFileName)) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  if (names.empty()) return false;
  // By name as the file system compares names, case apart only for a tie.
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const int order = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                           static_cast<int>(b.size()), TRUE);
    return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
  });
  const std::wstring folder = path.substr(0, part);
  for (const std::wstring& name : names) files->push_back(narrow(folder + name));
  return true;
}
