// Where the bytes of each file of an image of bench/fs_disks lie in the
// image, for the floors' plans (make_fs_plan, make_crc_plan). The files,
// their lengths and their bytes come from the library's FileSystem
// (readFile, names decoded as the tool decodes them); each piece readFile
// gives is then found in the image: by the stamp fs_disks puts at the start
// of every 256 bytes of file data, or right after the piece before. A piece
// found nowhere, or found only at an offset whose bytes differ, fails: a
// floor works on exactly the tool's bytes.
#ifndef D88CUT_BENCH_FS_RANGES_H
#define D88CUT_BENCH_FS_RANGES_H

#include <string>
#include <vector>

namespace fsranges {

// Bytes `offset` .. `offset + length - 1` of the image.
struct Range {
  long offset;
  long length;
};

struct LocatedFile {
  std::string host;  // where --extract writes it
  bool hasTime = false;
  int time[6] = {};  // year, month, day, hour, minute, second, as --extract sets them
  long length = 0;
  std::vector<Range> ranges;  // the file's bytes, in order
};

struct LocatedImage {
  std::string system;  // the file system's name and variant
  std::string variant;
  std::vector<LocatedFile> files;  // the live files, in directory order
};

// The live files of the image at `path`, located; false after a message on
// stderr when it is not of one disk, holds no file system or a directory,
// or a file cannot be read or located.
bool locateFiles(const char* path, LocatedImage* out);

}  // namespace fsranges

#endif  // D88CUT_BENCH_FS_RANGES_H
