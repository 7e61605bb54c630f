// Writing an output file on Windows: CreateFile with CREATE_NEW for the
// temporary, MoveFileEx with MOVEFILE_REPLACE_EXISTING over the final name,
// a console control handler that removes the temporary on Ctrl-C. Every
// path goes through the wide (UTF-16) calls.
#ifndef _CRT_RAND_S
#define _CRT_RAND_S  // rand_s: the system's random numbers
#endif
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output_file.h"
#include "temporary_name.h"
#include "utf16.h"

using d88image::utf16::narrow;
using d88image::utf16::widen;

namespace output {
namespace {

// The one global outside the entry point: the temporary being written,
// for the control handler, which runs on a thread of its own and can be
// handed nothing. The lock is held while the temporary is created, renamed
// or removed and `active` set to match, so the handler never sees one
// without the other; the handler takes it and keeps it, so that no
// temporary is made after it has looked, while the process ends.
SRWLOCK cleanupLock = SRWLOCK_INIT;
wchar_t activePath[kMaxPathLength];
bool active = false;

// The attributes a replaced file hands on to the new one.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class Locked {
 public:
  Locked() { AcquireSRWLockExclusive(&cleanupLock); }
  ~Locked() { ReleaseSRWLockExclusive(&cleanupLock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  Locked(Locked&&) = delete;
  Locked& operator=(Locked&&) = delete;
};

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// The volume and index of the file at `path` (a link itself, not its
// target).
bool identify(const std::wstring& wide, BY_HANDLE_FILE_INFORMATION* info) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool known = GetFileInformationByHandle(file, info) != 0;
  CloseHandle(file);
  return known;
}

BOOL WINAPI removeTemporary(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    AcquireSRWLockExclusive(&cleanupLock);  // never released: the process ends
    if (active) {
      // The temporary is open with FILE_SHARE_DELETE: it goes as soon as
      // the process's handle closes.
      DeleteFileW(activePath);
    }
  }
  return FALSE;  // then the default: the process ends
}

}  // namespace

// Each value drawn from the system, the counter and process as a fallback.
std::uint64_t Directory::nextRandom() {
  unsigned int high = 0;
  unsigned int low = 0;
  if (rand_s(&high) != 0 || rand_s(&low) != 0) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<std::uint64_t>(counter.QuadPart) ^
           (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
  }
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool makeDirectory(const char* path, int* error) {
  if (CreateDirectoryW(widen(path).c_str(), nullptr) != 0 ||
      GetLastError() == ERROR_ALREADY_EXISTS) {
    return true;  // whether it is a directory, entering it tells
  }
  *error = errnoOf(GetLastError());
  return false;
}

bool enterDirectory(const char* path, int* error) {
  if (SetCurrentDirectoryW(widen(path).c_str()) != 0) {
    return true;
  }
  *error = errnoOf(GetLastError());
  return false;
}

const char* baseName(const char* path) {
  const char* base = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\' || (*c == ':' && c == path + 1)) base = c + 1;
  }
  return base;
}

bool holdDirectory(const char* path, int* error) {
  const std::wstring wide = widen(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        *error = ELOOP;
        return false;
      }
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
      *error = ENOTDIR;
      return false;
    }
    const DWORD lookError = GetLastError();
    if (lookError != ERROR_FILE_NOT_FOUND && lookError != ERROR_PATH_NOT_FOUND) {
      *error = errnoOf(lookError);
      return false;
    }
    if (CreateDirectoryW(wide.c_str(), nullptr) != 0) return true;
    const DWORD makeError = GetLastError();
    if (makeError != ERROR_ALREADY_EXISTS) {
      *error = errnoOf(makeError);
      return false;
    }
  }
  *error = EEXIST;
  return false;
}

bool setModifiedTime(Handle handle, const FileTime& time, int* error) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(time.year);
  local.wMonth = static_cast<WORD>(time.month);
  local.wDay = static_cast<WORD>(time.day);
  local.wHour = static_cast<WORD>(time.hour);
  local.wMinute = static_cast<WORD>(time.minute);
  local.wSecond = static_cast<WORD>(time.second);
  SYSTEMTIME universal{};
  FILETIME when{};
  if (TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) == 0 ||
      SystemTimeToFileTime(&universal, &when) == 0) {
    *error = EINVAL;
    return false;
  }
  if (SetFileTime(reinterpret_cast<HANDLE>(handle), nullptr, nullptr, &when) == 0) {
    *error = errnoOf(GetLastError());
    return false;
  }
  return true;
}

void Directory::rememberImage(const d88image::FileIdentity& identity) {
  imageKnown = true;
  image = identity;
}

void installSignalHandling() {
  // Added once: a later run takes it out first, so that a Ctrl-C calls it
  // once (it keeps the lock it takes).
  SetConsoleCtrlHandler(removeTemporary, FALSE);
  SetConsoleCtrlHandler(removeTemporary, TRUE);
}

bool Directory::inspect(const char* name, Existing* existing, int* error) {
  *existing = Existing{};
  const std::wstring wide = widen(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD last = GetLastError();
    if (last == ERROR_FILE_NOT_FOUND) {
      return true;
    }
    *error = errnoOf(last);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = EISDIR;
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (imageKnown && identify(wide, &info) && info.dwVolumeSerialNumber == image.volume &&
      ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) ==
          image.file) {
    existing->isImage = true;
    return true;
  }
  // A read-only file is refused, as an open for writing would refuse it. A
  // link is replaced itself, so its own attribute is what counts.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      *error = EACCES;
      return false;
    }
    // What Windows keeps of a file, besides its name, is its attributes:
    // the new file gets them (the access list is the folder's, as for any
    // new file).
    existing->keepMode = true;
    existing->mode = attributes & kKeptAttributes;
  }
  return true;
}

Handle Directory::createTemporary(const char* name, const Existing& existing, char* path,
                                  int* error) {
  const DWORD attributes =
      existing.keepMode && existing.mode != 0 ? existing.mode : FILE_ATTRIBUTE_NORMAL;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    if (!temporaryName(name, nextRandom(), path, kMaxPathLength)) {
      *error = ENAMETOOLONG;
      return kNoHandle;
    }
    const std::wstring wide = widen(path);
    if (wide.size() >= static_cast<std::size_t>(kMaxPathLength)) {
      *error = ENAMETOOLONG;
      return kNoHandle;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD last = 0;
    {
      const Locked locked;
      std::memcpy(activePath, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
      file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, attributes, nullptr);
      last = GetLastError();
      active = file != INVALID_HANDLE_VALUE;
    }
    if (file != INVALID_HANDLE_VALUE) {
      return reinterpret_cast<Handle>(file);
    }
    if (last != ERROR_FILE_EXISTS && last != ERROR_ALREADY_EXISTS) {
      *error = errnoOf(last);
      return kNoHandle;
    }
  }
  *error = EEXIST;
  return kNoHandle;
}

bool writeAll(Handle handle, const unsigned char* bytes, int length, int* error) {
  HANDLE file = reinterpret_cast<HANDLE>(handle);
  DWORD left = static_cast<DWORD>(length);
  while (left > 0) {
    DWORD wrote = 0;
    if (WriteFile(file, bytes, left, &wrote, nullptr) == 0) {
      *error = errnoOf(GetLastError());
      return false;
    }
    bytes += wrote;
    left -= wrote;
  }
  return true;
}

bool finish(Handle handle, const char* path, const char* name, const Existing& /*existing*/,
            int* error, FinishStep* failed) {
  *failed = FinishStep::kReplace;
  if (CloseHandle(reinterpret_cast<HANDLE>(handle)) == 0) {
    *error = errnoOf(GetLastError());
    *failed = FinishStep::kWriteOut;
    return false;
  }
  const std::wstring from = widen(path);
  const std::wstring to = widen(name);
  const Locked locked;
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    *error = errnoOf(GetLastError());
    return false;
  }
  active = false;
  return true;
}

void discard(Handle handle, const char* path) {
  if (handle != kNoHandle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
  }
  const std::wstring wide = widen(path);
  const Locked locked;
  DeleteFileW(wide.c_str());
  active = false;
}

}  // namespace output
