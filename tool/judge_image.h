// The verdict (image_verdict.h) on the file the reader has open: its first
// bytes and its disk headers as the reader's scan read them, taken from the
// reader (D88Image::diskInfo, and D88Image::readBytes for the first bytes
// and a header whose fields do not decide), which reads again only the
// first bytes its cache does not hold. The headers are judged one at a
// time, none kept. The reader's own calls and results are left as they
// were.
#ifndef D88CUT_TOOL_JUDGE_IMAGE_H
#define D88CUT_TOOL_JUDGE_IMAGE_H

#include <d88image/d88_image.h>

#include <cstdint>

#include "image_verdict.h"

// The verdict on the file `image` has open, `fileSize` bytes long as
// image.fileSize() told, or false when none can be made (a read of it or
// the size failed: the reader's I/O error says so): the caller then goes
// on as with an image.
bool judgeOpenImage(d88image::D88Image& image, std::int64_t fileSize, ImageVerdict* verdict);

#endif  // D88CUT_TOOL_JUDGE_IMAGE_H
