// Which disk of the set the selected disk of the image is.
#ifndef D88CUT_TOOL_RECOGNITION_H
#define D88CUT_TOOL_RECOGNITION_H

enum class SetDisk { kNone, kDiskA, kDiskB, kDiskC };

// Reads the selected disk's label (and, for the label of DISK A and C, the
// mark that tells them apart). A failed read leaves image.ioError() set;
// the result is then kNone.
SetDisk recogniseSelectedDisk();

const char* setDiskName(SetDisk disk);

#endif  // D88CUT_TOOL_RECOGNITION_H
