// Which disk of the set the selected disk of the image is.
#ifndef D88CUT_TOOL_RECOGNITION_H
#define D88CUT_TOOL_RECOGNITION_H

#include "labels.h"
#include "workspace.h"

enum class SetDisk { kNone, kDiskA, kDiskB, kDiskC };

struct Recognition {
  SetDisk disk = SetDisk::kNone;
  bool readFailed = false;  // the image could not be read (its error is left set)
  // Bytes 1..17 of the first sector, zeros past what the disk holds.
  unsigned char label[kLabelLength] = {};
};

// Reads the selected disk's label (and, for the label of DISK A and C, the
// mark that tells them apart) through the start of the workspace's buffer.
Recognition recogniseSelectedDisk(Workspace& work);

// Whether disk `index` of the image is none of the set, told from the
// scan's read of its start alone (D88Image::scannedBytes: no read, no
// selection): true only where the first record of its track 0 lies within
// those bytes, carries the ID recognition reads the label from, and holds
// neither label; false wherever recognition itself must tell.
bool scanShowsNoSetDisk(const D88Image& image, int index);

const char* setDiskName(SetDisk disk);

#endif  // D88CUT_TOOL_RECOGNITION_H
