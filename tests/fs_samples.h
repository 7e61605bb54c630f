// One generated disk of each file-system variant, with the files it holds:
// what the command's --list and --extract are checked against, and the
// images tests/make_fs_samples writes for a look by hand or a benchmark.
#ifndef D88CUT_TESTS_FS_SAMPLES_H
#define D88CUT_TESTS_FS_SAMPLES_H

#include <string>
#include <vector>

#include "fs_builder.h"

namespace fsb {

// A live entry as the listing shows it and --extract writes it.
struct SampleFile {
  std::string path;        // display path, as listed; the host path unless hostPath is set
  std::string type;        // the listing's type word
  std::string attributes;  // the listing's attribute words, or "-"
  Bytes bytes;             // the file's bytes (a directory: none)
  bool directory = false;
  std::string hostPath;  // where --extract writes it, when it differs from path
};
SampleFile sampleFile(std::string path, std::string type, std::string attributes, Bytes bytes,
                      bool directory = false, std::string hostPath = std::string());

struct Sample {
  std::string variant;  // "n88-2d" ...
  std::string fileSystem;
  Bytes image;                       // a D88 file of one disk
  std::vector<SampleFile> files;     // in listing order
  std::vector<std::string> deleted;  // display names of the deleted entries
};

// Every variant's sample, built anew.
std::vector<Sample> samples();

// A Hu-BASIC 2D disk of SMALL.Bin (100 bytes, cluster 2) and BIG.Asc
// (clusters 3..79) whose data tracks are all one track of the file: 65,000
// empty records, then the 16 sectors. Each track is indexed apart, at a
// cost for every record, so that reading the disk's files costs about a
// sixth of the reads' bound.
Bytes costlyHuDisk();

}  // namespace fsb

#endif  // D88CUT_TESTS_FS_SAMPLES_H
