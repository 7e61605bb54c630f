// Sectors the image marks as not read cleanly when it was dumped: a status
// byte other than 0x00, or the deleted-data mark. The tool cuts them as the
// image holds them and names them: per file, how many and the most common
// reason.
#ifndef D88CUT_TOOL_MARKED_SECTORS_H
#define D88CUT_TOOL_MARKED_SECTORS_H

#include <d88image/d88_image.h>

using d88image::D88Image;

struct MarkedSectors {
  int count = 0;
  char reason[24] = {};  // the most common reason in words; empty when count is 0
};

// The marked sectors among `records`, in order: the reason met most often
// (the first of them met, on a tie).
MarkedSectors markedSectors(const D88Image::SectorRecord* records, int count);

#endif  // D88CUT_TOOL_MARKED_SECTORS_H
