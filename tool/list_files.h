// The files of the file system on a disk, as d88cut --list gives them: read
// once into ListedFiles, then written as the text listing's `files:` block
// (docs/d88cut.1.in, LISTING):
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

#include "crc32.h"
#include "shift_jis.h"
#include "workspace.h"

// One entry of a directory (live or deleted).
struct ListedEntry {
  bool deleted = false;
  bool directory = false;
  std::string path;      // display path: UTF-8, escaped as disk names are
  std::string rawPath;   // each level's stored name and extension fields, joined by "/"
  std::string hostPath;  // where --extract writes it (UTF-8)
  std::string type;
  std::uint32_t attributes = 0;  // d88image::Attribute bits
  std::uint32_t faults = 0;      // d88image::Fault bits, those of the read included
  std::int64_t sizeField = -1;   // the entry's size field; -1 where the format has none
  std::int64_t length = 0;       // the bytes --extract writes
  bool crcKnown = false;         // the bytes could all be read (not a directory)
  std::uint32_t crc32 = 0;
  std::uint32_t firstCluster = 0;
  int clusterCount = 0;
  // What else the entry holds, where the format keeps it: load, exec and
  // end addresses, the LOADM length, the date and time.
  int load = -1, exec = -1, end = -1, imageLength = -1;  // -1: none
  bool hasDate = false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The file system of a disk, or why there is none.
struct ListedFiles {
  bool found = false;
  std::string fileSystem;  // "n88", "hubasic", "fbasic", "fat12"
  std::string variant;     // "n88-2d" ...
  std::string label;       // FAT12 volume label, "" for none
  int files = 0;           // live entries that are not directories
  int deleted = 0;
  std::vector<std::string> notes;
  // Without a file system: each reader's name and refusal, in detection order.
  std::vector<std::pair<std::string, std::string>> refusals;
  std::vector<ListedEntry> entries;  // in directory order
};

// What the files are read and written with, made once per run.
struct FileLister {
  d88image::FileSystem fileSystem;
  ShiftJisEncoder encoder;  // for a Shift_JIS listing
};

// Reads the file system of the image's selected disk (through `files`) and
// the CRC of each file (with `crc`) into *listed; every read goes through
// the image and its cost budget. False when the image could not be read
// (its error is then left set).
bool readFiles(D88Image& image, d88image::FileSystem& files, const Crc32& crc, ListedFiles* listed);

// Appends the text listing's `files:` block to *lines, each line with its
// newline, the names in UTF-8 where `utf8`, else in code page 932.
void filesLines(const ListedFiles& files, const ShiftJisEncoder& encoder, bool utf8,
                std::string* lines);

// The short word of attribute bit `attribute` ("W", "R", "H" ...); "" for none.
const char* attributeWord(std::uint32_t attribute);

// The names of `faults`' bits joined by "," ("" for none); `except` bits left out.
std::string faultList(std::uint32_t faults, std::uint32_t except = 0);

// A display name or host path of the file systems (UTF-8) as the user's
// streams take it: as it is where `utf8`, else in code page 932.
std::string shownName(const ShiftJisEncoder& encoder, bool utf8, const std::string& name);

#endif  // D88CUT_TOOL_LIST_FILES_H
