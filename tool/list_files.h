// The `files:` block of a disk in d88cut --list: the file system on the
// selected disk and each of its entries (docs/d88cut.1.in, LISTING):
//
//     files: hubasic (hubasic-2d), 12 files, 2 deleted
//       note: fat-copies-differ (copy 1 used)
//       "SUB" dir - - -
//       "SUB/GAME.Bin" bin W 4096 1a2b3c4d size-exceeds-chain,cross-linked
//       deleted "?AME.Bas"
//     files: none (fat12: R | fbasic: R | n88: R | hubasic: R)
//
// Paths are the display paths, quoted and escaped as disk names are;
// attributes short words joined by "," or "-"; the CRC-32 of the bytes
// --extract writes ("-" for a directory or a file the image could not
// give in full); faults as the file systems name them, or nothing.
#ifndef D88CUT_TOOL_LIST_FILES_H
#define D88CUT_TOOL_LIST_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include <d88image/file_system.h>

#include "shift_jis.h"
#include "workspace.h"

// What the block is written with, made once per run.
struct FileLister {
  d88image::FileSystem fileSystem;
  ShiftJisEncoder encoder;  // for a Shift_JIS listing
};

// Appends the block of the image's selected disk to `lines`; every read
// goes through the image and its cost budget. False when the image could
// not be read (its error is then left set).
bool describeFiles(D88Image& image, FileLister& lister, std::vector<std::string>& lines);

// The short word of attribute bit `attribute` ("W", "R", "H" ...); "" for none.
const char* attributeWord(std::uint32_t attribute);

// The names of `faults`' bits joined by "," ("" for none); `except` bits left out.
std::string faultList(std::uint32_t faults, std::uint32_t except = 0);

// A display name or path of the file system (UTF-8, escaped) as the
// listing writes it: as it is for UTF-8 output, else in code page 932.
std::string shownName(const FileLister& lister, const char* name);

#endif  // D88CUT_TOOL_LIST_FILES_H
