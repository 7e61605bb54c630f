// Fuzzes the D88Image reader: the input's first kParamBytes bytes choose the
// sector range, IDs and lengths; the rest is the image file. Every disk found
// is selected and read; each result must be within what was asked, and no
// call may write outside the caller's buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d88_image.h"
#include "fuzz_input.h"

namespace {

constexpr std::size_t kParamBytes = 24;
constexpr int kGuard = 32;
constexpr unsigned char kGuardByte = 0xA5;

#define CHECK(condition)            \
  do {                              \
    if (!(condition)) std::abort(); \
  } while (0)

class Params {
 public:
  Params(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  int byte() { return at < size ? data[at++] : 0; }
  int signedByte() { return static_cast<std::int8_t>(byte()); }
  // -32 to 16351: around 0, and up to a run of 64 256-byte sectors.
  int length() {
    const int low = byte();  // two statements: the order of the reads is fixed
    const int high = byte();
    return ((low | (high << 8)) & 0x3FFF) - 32;
  }

 private:
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

// A buffer of `length` bytes (none when negative) between guard regions.
class Guarded {
 public:
  explicit Guarded(int length)
      : size(length > 0 ? static_cast<std::size_t>(length) : 0),
        bytes(size + 2 * static_cast<std::size_t>(kGuard), kGuardByte) {}
  unsigned char* data() { return bytes.data() + kGuard; }
  void checkGuards() const {
    for (int i = 0; i < kGuard; ++i) {
      CHECK(bytes[static_cast<std::size_t>(i)] == kGuardByte);
      CHECK(bytes[size + kGuard + static_cast<std::size_t>(i)] == kGuardByte);
    }
  }

 private:
  std::size_t size;
  std::vector<unsigned char> bytes;
};

struct Id {
  int track, c, h, r, n;
};

Id readId(Params& p) {
  Id id{};
  id.track = p.signedByte();
  id.c = p.byte();
  id.h = p.byte() & 0x81;  // 0, 1, or out of range
  id.r = p.byte();
  id.n = p.signedByte();
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Params params(data, size < kParamBytes ? size : kParamBytes);
  const std::size_t skip = size < kParamBytes ? size : kParamBytes;
  const std::string path = fuzz::scratchDirectory() + "/image.d88";
  fuzz::writeWhole(path, data + skip, size - skip);

  D88Image image;
  CHECK(image.open(path.c_str()));
  const int disks = image.diskCount();
  CHECK(disks >= 0 && disks <= D88Image::kMaxDisks);
  const int first = params.signedByte();
  const int last = params.signedByte();
  const Id sectorId = readId(params);
  const int maxLength = params.length();
  const Id runId = readId(params);
  const int runLength = params.length();
  const int idsTrack = params.signedByte();
  const int idsLength = params.length();

  for (int i = 0; i < disks; ++i) {
    if (image.selectDisk(i)) {
      CHECK(image.currentDisk() == i);
      CHECK(image.mediaType() >= 0 && image.mediaType() <= 255);
    } else {
      CHECK(image.currentDisk() == -1 && image.mediaType() == -1);
    }
    CHECK(std::strlen(image.diskName()) <= 16);
    image.setSectorRange(first, last);

    Guarded one(maxLength);
    const int got = image.readSector(sectorId.track, sectorId.c, sectorId.h, sectorId.r, sectorId.n,
                                     one.data(), maxLength);
    CHECK(got >= 0 && got <= (maxLength > 0 ? maxLength : 0));
    one.checkGuards();

    Guarded run(runLength);
    const int done =
        image.readSectors(runId.track, runId.c, runId.h, runId.r, runId.n, run.data(), runLength);
    CHECK(done >= 0 && done <= (runLength > 0 ? runLength : 0));
    run.checkGuards();

    Guarded ids(idsLength);
    const int written = image.readTrackIds(idsTrack, ids.data(), idsLength);
    CHECK(written >= 0 && written % 4 == 0 && written <= (idsLength > 0 ? idsLength : 0));
    ids.checkGuards();
  }
  image.selectDisk(disks);  // one past the end: must fail and reset
  CHECK(image.currentDisk() == -1 && image.diskName()[0] == '\0');
  return 0;
}
