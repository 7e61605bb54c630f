// The verdict (image_verdict.h) on the file the reader has open: its disk
// headers as the reader's scan placed them, read again with the file's
// first bytes (sys/image_peek.h). The reader's own calls and results are
// left as they were.
#ifndef D88CUT_TOOL_JUDGE_IMAGE_H
#define D88CUT_TOOL_JUDGE_IMAGE_H

#include <d88image/d88_image.h>

#include "image_verdict.h"

// The verdict on the file `image` has open from `path`, or false when none
// can be made (the file cannot be read again, or is another file by now):
// the caller then goes on as with an image.
bool judgeOpenImage(d88image::D88Image& image, const char* path, ImageVerdict* verdict);

#endif  // D88CUT_TOOL_JUDGE_IMAGE_H
