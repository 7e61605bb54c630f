// The folder --extract writes an image's files into: the image's base name
// less its last ".ext", made a name every system accepts, as the file
// systems' names are made host names.
#ifndef D88CUT_TOOL_IMAGE_STEM_H
#define D88CUT_TOOL_IMAGE_STEM_H

#include <string>
#include <vector>

// The stem of the image at `path`: its base name (output::baseName) less
// its last ".ext" (no extension: the whole name); each byte below 0x20,
// 0x7F, \ / : * ? " < > | %, and each byte that is not part of valid UTF-8
// as %HH; a trailing "." or " " as %2E / %20; a Windows device name's first
// character as %HH; "_" when nothing is left.
std::string imageStem(const char* path);

// Gives the 2nd, 3rd ... of stems equal after case folding (ASCII letters)
// a "~2", "~3" ..., in order, the number growing until the stem is unused.
void makeStemsUnique(std::vector<std::string>& stems);

#endif  // D88CUT_TOOL_IMAGE_STEM_H
