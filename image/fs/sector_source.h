// The sectors of the selected disk as the file systems address them: by
// track index and R alone (the FIRST record of the track whose R matches;
// C, H and N are not compared, since real disks carry H 0 on side 1 or a C
// off by one), or by logical sector number. Each track is walked once, its
// first record of every R kept; the data are read by record position.
#ifndef D88IMAGE_FS_SECTOR_SOURCE_H
#define D88IMAGE_FS_SECTOR_SOURCE_H

#include <cstdint>

#include <d88image/d88_image.h>

namespace d88image {
namespace fs {

// How a sector read went (the data are always exactly the size asked).
enum class SectorStatus {
  kOk,
  kShort,     // the record holds fewer bytes: zero-padded
  kMissing,   // no such record: all zeros
  kBudget,    // the image's cost budget ran out: all zeros from there
  kReadError  // the image file could not be read: zeros from there
};

// The per-R tables are left uninitialised: see them.
class SectorSource {  // NOLINT(cppcoreguidelines-pro-type-member-init)
 public:
  static constexpr int kRecordIds = 256;
  void reset(D88Image* image);

  // Reads sector R `r` of track index `track` as `size` bytes into buffer.
  SectorStatus read(int track, int r, unsigned char* buffer, int size);
  // How sector (track, r) would read as `size` bytes, without its data.
  SectorStatus probe(int track, int r, int size);
  // Whether track `track` holds exactly the sectors R 1..count, each of
  // `size` bytes by its data size or by its size code N (a sector cut short
  // is still a sector of the track); duplicates of an R aside.
  bool hasShape(int track, int count, int size);
  // How many of the disk's track-table entries are usable tracks (as the
  // selection counted them).
  int presentTracks();
  // presentTracks() >= count.
  bool presentAtLeast(int count);
  // The number of records in the track (0 for an absent one).
  int recordCount(int track);

  // Logical sectors: track index = lsn div spt (times 2 when only one side
  // of each cylinder is stored), R = lsn mod spt + 1.
  void setGeometry(int sectorsPerTrack, bool oneSided);
  bool lsnPlace(long lsn, int* track, int* r) const;
  SectorStatus readLsn(long lsn, unsigned char* buffer, int size);
  SectorStatus probeLsn(long lsn, int size);

  // Whether a walk of `track` met a record header cut short.
  bool truncated(int track) const {
    return track >= 0 && track < D88Image::kTrackCount && cut[track];
  }
  bool usedTrack(int track) const {
    return track >= 0 && track < D88Image::kTrackCount && indexed[track];
  }

 private:
  void index(int track);
  // Whether indexed track `track` holds a record with R `r` (0..255).
  bool holds(int track, int r) const { return (held[track][r / 64] >> (r % 64) & 1U) != 0; }

  D88Image* image = nullptr;
  int spt = 1;
  bool oneSided = false;
  bool indexed[D88Image::kTrackCount] = {};
  bool cut[D88Image::kTrackCount] = {};
  int records[D88Image::kTrackCount] = {};
  // Per indexed track: how many different R of 1..255 it holds, and the
  // largest (0: none).
  std::uint8_t distinct[D88Image::kTrackCount] = {};
  std::uint8_t highest[D88Image::kTrackCount] = {};
  // Per indexed track, which R it holds (bit r of word r / 64), cleared
  // when it is indexed: a few bytes where a row of positions would be.
  std::uint64_t held[D88Image::kTrackCount][kRecordIds / 64] = {};
  // Per indexed track and held R: the position of the first record with
  // that R, its data size and size code. Only the entries of held R are
  // written, so the rows are left uninitialised: no table is cleared that
  // a disk never uses.
  std::int32_t position[D88Image::kTrackCount][kRecordIds];
  std::int32_t dataSize[D88Image::kTrackCount][kRecordIds];
  std::uint8_t sizeCode[D88Image::kTrackCount][kRecordIds];
};

}  // namespace fs
}  // namespace d88image

#endif  // D88IMAGE_FS_SECTOR_SOURCE_H
