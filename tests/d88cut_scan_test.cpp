// The cut's look at a disk's start as the scan read it: a disk it passes
// over unread must be one recognition too finds none of the set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <d88image/d88_image.h>

#include "d88_builder.h"
#include "recognition.h"
#include "scratch.h"
#include "workspace.h"

namespace {

using d88::Bytes;
using d88::Disk;
using d88image::D88Image;

const char kMain[] = "M K  X1      Sys ";
const char kTool[] = "VUDU VIVA    Sys ";

// The disk with a track table of 160 entries: its tracks begin 16 bytes
// sooner, right after entry 159 (entries 160 to 163 of a small disk are 0).
Bytes withShortTable(const Disk& disk) {
  // Starts from the builder's full table of 164 entries, which runs from 0x20 to 0x2B0; entry 160
  // sits at 0x20 + 160 * 4 = 0x2A0, so the 16 bytes erased are exactly entries 160 to 163.
  Bytes bytes = disk.build();
  bytes.erase(bytes.begin() + 0x2A0, bytes.begin() + 0x2B0);
  const auto le32At = [&bytes](std::size_t at) {
    // Header fields are little-endian; each byte is widened before its shift so that a top byte of
    // 0x80 or more does not overflow a signed int.
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  };
  const auto setLe32At = [&bytes](std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<unsigned char>(value >> (8 * k));
  };
  // The disk's size field has to shrink with the bytes, or it would claim 16 more than the image
  // holds.
  setLe32At(0x1C, le32At(0x1C) - 16);
  for (std::size_t entry = 0x20; entry < 0x2A0; entry += 4) {
    // A zero entry means no track and must stay zero: subtracting would wrap it to 0xFFFFFFF0. A
    // track at 0x2B0 moves to 0x2A0.
    if (le32At(entry) != 0) setLe32At(entry, le32At(entry) - 16);
  }
  return bytes;
}

Disk labelled(const char* label) {
  Disk disk = d88::formattedDisk(2, 4);
  d88::setLabel(disk, label);
  return disk;
}

// The look may err in one direction only. A disk passed over must be recognised as kNone, but a
// kNone disk need not be passed over: the rows with false and kNone are layouts the look leaves to
// recognition.
TEST(ScanLook, PassesOverOnlyDisksRecognitionFindsNoneOf) {
  Disk secondFirst = labelled(kTool);  // the label's sector is not the track's first
  // Only the order of the records changes; each keeps its own sector ID, so recognition still
  // finds the label.
  std::swap(secondFirst.tracks[0][0], secondFirst.tracks[0][1]);
  Disk countZero = d88::formattedDisk(2, 4);
  countZero.tracks[0][0].countField = 0;
  Disk shortData = d88::formattedDisk(2, 4);
  shortData.tracks[0][0].data.resize(17);
  Disk otherSize = d88::formattedDisk(2, 4, 2);
  Disk farTrack = d88::formattedDisk(2, 4);
  // Moves only the table's offset for track 0, to 0x12B0.
  farTrack.trackOffsetFields[0] = 0x2B0 + 0x1000;
  const Bytes diskB = labelled(kTool).build();
  struct Case {
    const char* what;
    Bytes image;
    bool passedOver;
    SetDisk recognised;
  };
  const Case cases[] = {
      {"no label", d88::formattedDisk(2, 4).build(), true, SetDisk::kNone},
      {"no label, a 160-entry table", withShortTable(d88::formattedDisk(2, 4)), true,
       SetDisk::kNone},
      {"DISK B", labelled(kTool).build(), false, SetDisk::kDiskB},
      {"DISK B, a 160-entry table", withShortTable(labelled(kTool)), false, SetDisk::kDiskB},
      {"the main disks' label", labelled(kMain).build(), false, SetDisk::kDiskA},
      {"DISK B's label in the second record", secondFirst.build(), false, SetDisk::kDiskB},
      {"a count field of 0", countZero.build(), false, SetDisk::kNone},
      {"17 bytes of data", shortData.build(), false, SetDisk::kNone},
      {"512-byte sectors", otherSize.build(), false, SetDisk::kNone},
      {"track 0 past what the scan read", farTrack.build(), false, SetDisk::kNone},
      {"a header alone", Bytes(diskB.begin(), diskB.begin() + D88Image::kDiskHeaderSize), false,
       SetDisk::kNone},
  };
  d88::ScratchDir dir;
  // One heap buffer serves every case, so it still holds bytes of earlier disks when a later one
  // is recognised.
  struct Buffer {
    unsigned char bytes[kCutBufferSize];
  };
  const auto buffer = std::make_unique<Buffer>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D88Image image;
    ASSERT_TRUE(image.open(dir.put("disk.d88", c.image).c_str()));
    ASSERT_EQ(image.diskCount(), 1);
    // Asked before selectDisk, so the answer rests on what open's scan read.
    EXPECT_EQ(scanShowsNoSetDisk(image, 0), c.passedOver);
    ASSERT_TRUE(image.selectDisk(0));
    Workspace work{image, buffer->bytes};
    EXPECT_EQ(recogniseSelectedDisk(work).disk, c.recognised);
  }
}

}  // namespace
