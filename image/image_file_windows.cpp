#include <windows.h>

#include <cerrno>
#include <string>

#include "image_file.h"
#include "utf16.h"

namespace d88image {

namespace {

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

FileHandle openImageFile(const char* path, ImageFileFacts* facts, int* error) {
  std::wstring wide;
  if (!utf16::fromUtf8(path, &wide)) {
    *error = ENOENT;  // no file has a name that is not UTF-8 here
    return kNoFile;
  }
  // Others may read and write the file meanwhile, as the C library's "rb" lets them.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = errnoOf(GetLastError());
    return kNoFile;
  }
  // A console (CON), a printer port or a pipe is no file on a disk.
  facts->readable = GetFileType(handle) == FILE_TYPE_DISK;
  facts->size = -1;
  facts->identified = false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (facts->readable && GetFileInformationByHandle(handle, &info) != 0) {
    facts->identified = true;
    facts->identity.volume = info.dwVolumeSerialNumber;
    facts->identity.file =
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      facts->size = static_cast<std::int64_t>(
          (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    }
  }
  return reinterpret_cast<FileHandle>(handle);
}

void closeImageFile(FileHandle file) { CloseHandle(handleOf(file)); }

int readImageFile(FileHandle file, std::int64_t offset, unsigned char* out, int length,
                  int* error) {
  int done = 0;
  while (done < length) {
    // A read at an offset of its own: the handle's file pointer moves, but
    // no read of the reader depends on it.
    OVERLAPPED at{};
    const std::uint64_t position = static_cast<std::uint64_t>(offset + done);
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    if (ReadFile(handleOf(file), out + done, static_cast<DWORD>(length - done), &got, &at) == 0) {
      const DWORD last = GetLastError();
      if (last != ERROR_HANDLE_EOF) {
        *error = errnoOf(last);
      }
      break;
    }
    if (got == 0) {
      break;  // the end of the file
    }
    done += static_cast<int>(got);
  }
  return done;
}

bool imageFileSize(FileHandle file, std::int64_t* size, int* error) {
  LARGE_INTEGER length{};
  if (GetFileSizeEx(handleOf(file), &length) == 0) {
    *error = errnoOf(GetLastError());
    return false;
  }
  *size = static_cast<std::int64_t>(length.QuadPart);
  return true;
}

}  // namespace d88image
