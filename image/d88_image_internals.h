// The workings of D88Image, shared by its two sources (d88_image.cpp: the
// file, its disks and the selection; d88_image_reads.cpp: the sector and
// record reads). Not installed.
#ifndef D88CUT_IMAGE_D88_IMAGE_INTERNALS_H
#define D88CUT_IMAGE_D88_IMAGE_INTERNALS_H

#include <new>

#include <d88image/d88_image.h>

#include "d88_source.h"
#include "d88_track_index.h"

namespace d88image {

// What the object's fixed storage holds.
// The byte source comes last: its fields come first in it, its large arrays
// (read into as needed) after them, so that making an object touches few
// pages.
struct D88Image::Internals {
  TrackIndexCache indexes;  // of the selected disk
  // The walk of readTrackIds and readTrackRecords, of their own (no further
  // than asked), kept only so that its records' room is not made anew for
  // every track listed.
  TrackIndex listed;
  bool wholeDisks = false;  // see readWholeDisks()
  // Whether each track is usable, as selectDisk found it: asked for every
  // track, many times over, by a listing.
  bool usable[kTrackCount] = {};
  // The selected disk's 164 entries as stored, past where the table ends too.
  std::int32_t storedEntries[kTrackCount] = {};
  // What trackCounts() tells of them, counted as selectDisk reads the table.
  D88Image::TrackCounts counts{0, 0, 0};
  // Whether the usable tracks' entries rise through the table, as on every
  // real disk: then no two tracks share a start (or a walk).
  bool startsRise = true;
  // Each disk's header as the scan read it is the source's kept read of
  // the same number (diskInfo parses it).
  ByteSource source;
};

// The storage holds the Internals the constructor placed in it.
inline D88Image::Internals& D88Image::in() noexcept {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  return *std::launder(reinterpret_cast<Internals*>(internalsStorage));
}
inline const D88Image::Internals& D88Image::in() const noexcept {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  return *std::launder(reinterpret_cast<const Internals*>(internalsStorage));
}

}  // namespace d88image

#endif  // D88CUT_IMAGE_D88_IMAGE_INTERNALS_H
