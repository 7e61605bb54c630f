// The d88cut command: recognises DISK A, B or C of the set in a D88 file and
// cuts the catalogue of DISK B and DISK C into the current directory (or
// the one -C names); or, with --list, describes images and writes nothing.
#ifndef D88CUT_TOOL_D88CUT_H
#define D88CUT_TOOL_D88CUT_H

#include <d88image/d88_image.h>

using d88image::D88Image;

// The one image reader of a run: open from the image argument until process
// exit (with --list, each image in turn).
extern D88Image image;

// Receives every sector read the tool makes: recognition reads go to its
// start and to byte 256, each cut (or --list's look at one) fills it from
// the start.
constexpr int kCutBufferSize = 0x50000;
extern unsigned char cutBuffer[kCutBufferSize];

// The whole run for a command line (argv[0] the program's name): returns
// the exit status (0 or 1).
int runD88cut(int argc, char* argv[]);

#endif  // D88CUT_TOOL_D88CUT_H
