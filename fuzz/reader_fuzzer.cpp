// Fuzzes the D88Image reader: the input's first kParamBytes bytes choose the
// sector range, IDs and lengths; the rest is the image file. Every disk found
// is selected and read; each result must be within what was asked, and no
// call may write outside the caller's buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <d88image/d88_image.h>

#include "fuzz_input.h"

namespace {

using d88image::D88Image;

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
  // The same file read as a listing reads it, each disk whole: every
  // answer the same.
  D88Image whole;
  whole.readWholeDisks(true);
  CHECK(whole.open(path.c_str()));
  CHECK(whole.diskCount() == disks && whole.fileSize() == image.fileSize());
  CHECK(disks >= 0 && disks <= D88Image::kMaxDisks);
  const int first = params.signedByte();
  const int last = params.signedByte();
  const Id sectorId = readId(params);
  const int maxLength = params.length();
  const Id runId = readId(params);
  const int runLength = params.length();
  const int idsTrack = params.signedByte();
  const int idsLength = params.length();
  const int position = params.signedByte();
  const int dataLength = params.length();

  for (int i = 0; i < disks; ++i) {
    D88Image::DiskInfo info{};
    CHECK(image.diskInfo(i, &info) == D88Image::Status::kFound);
    CHECK(std::strlen(info.name) <= 16);
    if (image.selectDisk(i)) {
      CHECK(image.currentDisk() == i);
      CHECK(image.mediaType() >= 0 && image.mediaType() <= 255);
      // The scan's fields of a disk are those its selection loads.
      CHECK(info.offset == image.diskOffset() && info.size == image.diskSizeField() &&
            info.media == image.mediaType() && info.writeProtect == image.writeProtect() &&
            std::strcmp(info.name, image.diskName()) == 0);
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

    // The record calls agree with the reads: a track's records as many as
    // its IDs, the sector found where readSector found it, and a run's
    // records those of the sectors it read.
    D88Image::SectorRecord records[64];
    const int listed = image.readTrackRecords(idsTrack, records, 64);
    CHECK(listed >= 0 && listed <= 64);
    unsigned char idBuffer[4 * 64];
    CHECK(image.readTrackIds(idsTrack, idBuffer, static_cast<int>(sizeof idBuffer)) == 4 * listed);
    for (int k = 0; k < listed; ++k) {
      const unsigned char* id = idBuffer + std::ptrdiff_t{4} * k;
      CHECK(records[k].c == id[0] && records[k].h == id[1] && records[k].r == id[2] &&
            records[k].n == id[3]);
    }
    D88Image::SectorRecord found{};
    const bool isFound = image.findSectorRecord(sectorId.track, sectorId.c, sectorId.h, sectorId.r,
                                                sectorId.n, &found);
    CHECK(!isFound || (found.c == sectorId.c && found.h == sectorId.h && found.r == sectorId.r &&
                       found.n == sectorId.n));
    CHECK(got == 0 || isFound);
    CHECK(!isFound || got <= found.dataSize);
    CHECK(whole.selectDisk(i) == (image.currentDisk() == i));
    whole.setSectorRange(first, last);
    Guarded wholeOne(maxLength);
    CHECK(whole.readSector(sectorId.track, sectorId.c, sectorId.h, sectorId.r, sectorId.n,
                           wholeOne.data(), maxLength) == got);
    CHECK(got <= 0 || std::memcmp(wholeOne.data(), one.data(), static_cast<std::size_t>(got)) == 0);
    unsigned char wholeIds[4 * 64];
    CHECK(whole.readTrackIds(idsTrack, wholeIds, static_cast<int>(sizeof wholeIds)) == 4 * listed);
    CHECK(listed == 0 ||
          std::memcmp(wholeIds, idBuffer, static_cast<std::size_t>(4 * listed)) == 0);
    // A track's shape is its IDs' count and their one N.
    int shapeN = 0;
    const int shaped = whole.readTrackShape(idsTrack, 64, &shapeN);
    CHECK(shaped == listed);
    bool oneN = listed > 0;
    for (int k = 1; k < listed; ++k) oneN = oneN && idBuffer[4 * k + 3] == idBuffer[3];
    CHECK(shapeN == (oneN ? idBuffer[3] : -1));
    Guarded again(runLength);
    D88Image::SectorRecord runRecords[4];
    const int redone = image.readSectors(runId.track, runId.c, runId.h, runId.r, runId.n,
                                         again.data(), runLength, runRecords, 4);
    CHECK(redone == done || image.ioError());
    again.checkGuards();
    const int runSectors =
        runId.n >= 0 && runId.n <= 23 ? (redone + (128 << runId.n) - 1) / (128 << runId.n) : 0;
    for (int k = 0; k < runSectors && k < 4; ++k) {
      CHECK(runRecords[k].n == runId.n && runRecords[k].dataSize >= 1);
    }

    // The general calls: the table entry as stored is the one read where
    // the table holds it; a page of records from any position is that part
    // of the whole list; a record's data by position is its data size or
    // what was asked, fewer only when not found in full.
    std::int32_t entry = 0;
    const bool hasEntry = image.trackTableEntry(idsTrack, &entry) == D88Image::Status::kFound;
    CHECK(hasEntry ==
          (image.currentDisk() >= 0 && idsTrack >= 0 && idsTrack < D88Image::kTrackCount));
    CHECK(!hasEntry || idsTrack >= image.trackTableEntries() ||
          entry == image.trackOffset(idsTrack) ||
          (image.badTrackEntry(idsTrack) && image.trackOffset(idsTrack) == 0));
    CHECK(!image.badTrackEntry(idsTrack) || !image.hasTrack(idsTrack));
    CHECK(image.trackTableEntries() == 0 || image.trackTableEntries() >= 160);
    D88Image::SectorRecord page[8];
    const D88Image::Result paged = image.readTrackRecords(idsTrack, position, page, 8);
    CHECK(paged.length >= 0 && paged.length <= 8);
    CHECK(paged.status != D88Image::Status::kNotFound || paged.length == 0);
    for (int k = 0; k < paged.length && position + k < listed; ++k) {
      CHECK(std::memcmp(&page[k], &records[position + k], sizeof page[k]) == 0);
    }
    Guarded data(dataLength);
    const D88Image::Result got2 = image.readRecordData(idsTrack, position, data.data(), dataLength);
    data.checkGuards();
    CHECK(got2.length >= 0 && got2.length <= (dataLength > 0 ? dataLength : 0));
    if (image.ioError()) {
      // Nothing to compare: the two walks may have ended apart.
    } else if (paged.length > 0) {
      const int whole = page[0].dataSize < dataLength ? page[0].dataSize : dataLength;
      CHECK(got2.length <= (whole > 0 ? whole : 0));
      CHECK(got2.status != D88Image::Status::kFound || got2.length == (whole > 0 ? whole : 0));
    } else {
      CHECK(got2.length == 0 && got2.status != D88Image::Status::kFound);
    }
  }
  image.selectDisk(disks);  // one past the end: must fail and reset
  CHECK(image.currentDisk() == -1 && image.diskName()[0] == '\0');
  return 0;
}
