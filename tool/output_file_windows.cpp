// Writing an output file on Windows: CreateFile with CREATE_NEW for the
// temporary, MoveFileEx with MOVEFILE_REPLACE_EXISTING over the final name,
// a console control handler that removes the temporary on Ctrl-C.
#ifndef _CRT_RAND_S
#define _CRT_RAND_S  // rand_s: the system's random numbers
#endif
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output_file.h"
#include "temporary_name.h"
#include "utf16_windows.h"

namespace output {
namespace {

bool imageKnown = false;
BY_HANDLE_FILE_INFORMATION imageInfo;

// The temporary being written, for the control handler, which runs on a
// thread of its own: its path is stored before the file is created, and
// `active` set once it exists.
char activePath[kMaxPathLength];
volatile LONG active = 0;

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
// target, with `ofLink`).
bool identify(const char* path, bool ofLink, BY_HANDLE_FILE_INFORMATION* info) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (ofLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const std::wstring wide = widen(path);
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
    if (active != 0) {
      // The temporary is open with FILE_SHARE_DELETE: it goes as soon as
      // the process's handle closes.
      DeleteFileA(activePath);
    }
  }
  return FALSE;  // then the default: the process ends
}

std::uint64_t nextRandom() {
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

}  // namespace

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

void rememberImage(const char* imagePath) { imageKnown = identify(imagePath, false, &imageInfo); }

void installInterruptCleanup() { SetConsoleCtrlHandler(removeTemporary, TRUE); }

bool inspect(const char* name, Existing* existing, int* error) {
  *existing = Existing{};
  const DWORD attributes = GetFileAttributesA(name);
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
  if (imageKnown && identify(name, true, &info) &&
      info.dwVolumeSerialNumber == imageInfo.dwVolumeSerialNumber &&
      info.nFileIndexHigh == imageInfo.nFileIndexHigh &&
      info.nFileIndexLow == imageInfo.nFileIndexLow) {
    existing->isImage = true;
    return true;
  }
  // A read-only file is refused, as an open for writing would refuse it. A
  // link is replaced itself, so its own attribute is what counts.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    *error = EACCES;
    return false;
  }
  return true;
}

Handle createTemporary(const char* name, const Existing& /*existing*/, char* path, int* error) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    if (!temporaryName(name, nextRandom(), path, kMaxPathLength)) {
      *error = ENAMETOOLONG;
      return kNoHandle;
    }
    std::memcpy(activePath, path, kMaxPathLength);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      InterlockedExchange(&active, 1);
      return reinterpret_cast<Handle>(file);
    }
    const DWORD last = GetLastError();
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
            int* error, bool* closeFailed) {
  *closeFailed = false;
  if (CloseHandle(reinterpret_cast<HANDLE>(handle)) == 0) {
    *error = errnoOf(GetLastError());
    *closeFailed = true;
    return false;
  }
  if (MoveFileExA(path, name, MOVEFILE_REPLACE_EXISTING) == 0) {
    *error = errnoOf(GetLastError());
    return false;
  }
  InterlockedExchange(&active, 0);
  return true;
}

void discard(Handle handle, const char* path) {
  if (handle != kNoHandle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
  }
  DeleteFileA(path);
  InterlockedExchange(&active, 0);
}

}  // namespace output
