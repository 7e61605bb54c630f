// What a run of the tool reads with: the one image reader and the one
// sector buffer, both owned by the entry point (d88cut.cpp) and handed down
// by reference.
#ifndef D88CUT_TOOL_WORKSPACE_H
#define D88CUT_TOOL_WORKSPACE_H

#include <d88image/d88_image.h>

using d88image::D88Image;

// Every sector read the tool makes lands in the buffer: recognition's at
// its start and at byte 256, each cut (or --list's look at one) from the
// start.
constexpr int kCutBufferSize = 0x50000;

struct Workspace {
  D88Image& image;
  unsigned char (&buffer)[kCutBufferSize];
};

#endif  // D88CUT_TOOL_WORKSPACE_H
