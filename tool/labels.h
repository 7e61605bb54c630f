// The labels that mark the disks of the set, stored from byte 1 of each
// disk's first sector (C 0, H 0, R 1, N 1 of track index 0). Compared as 17
// raw bytes, case and blanks included, with no terminating NUL.
#ifndef D88CUT_TOOL_LABELS_H
#define D88CUT_TOOL_LABELS_H

constexpr int kLabelOffset = 1;  // in the sector's data
constexpr int kLabelLength = 17;

// DISK A and DISK C.
constexpr char kMainDiskLabel[kLabelLength + 1] = "M K  X1      Sys ";
// DISK B.
constexpr char kToolDiskLabel[kLabelLength + 1] = "VUDU VIVA    Sys ";

#endif  // D88CUT_TOOL_LABELS_H
