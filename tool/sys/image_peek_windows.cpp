// The verdict's reads on Windows: CreateFileW (sharing everything, as the
// reader opens the image), GetFileInformationByHandle for which file it is,
// ReadFile at each offset.
#include <windows.h>

#include <string>

#include "image_peek.h"
#include "utf16.h"

namespace {

using d88image::utf16::widen;

// Reads up to `length` bytes at `offset`; the count read, -1 on an error.
long readAt(HANDLE file, std::int64_t offset, unsigned char* out, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    // The handle is opened without FILE_FLAG_OVERLAPPED, so ReadFile still waits for its data; the
    // structure only carries the position, which makes each read independent of the file pointer.
    OVERLAPPED at{};
    const auto position = static_cast<std::uint64_t>(offset) + done;
    // The 64-bit position is split in two: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    if (!ReadFile(file, out + done, static_cast<DWORD>(length - done), &got, &at)) {
      // With a position given, a read starting at or past the end fails with this error, so it
      // ends the loop as a short count, not as -1.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<long>(done);
}

// Owns the handle, so every return of peekFile closes it; a copy would close it twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle(handle) {}
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&&) = delete;
  Handle& operator=(Handle&&) = delete;
  HANDLE handle;
};

}  // namespace

bool peekFile(const char* path, std::vector<PeekRead>& reads, d88image::FileIdentity* identity) {
  const Handle file(CreateFileW(widen(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Pipes and character devices are turned away here, before any read could wait on them.
  if (file.handle == INVALID_HANDLE_VALUE || GetFileType(file.handle) != FILE_TYPE_DISK) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.handle, &info)) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  for (PeekRead& read : reads) {
    const long got = readAt(file.handle, read.offset, read.out, read.length);
    // On failure, identity and the `got` of earlier reads are already set, so callers must go by
    // the result.
    if (got < 0) return false;
    read.got = static_cast<std::size_t>(got);
  }
  return true;
}
