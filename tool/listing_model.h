// What d88cut --list finds out about one image file: the one model its two
// renderers (listing_text.h, listing_json.h) write out, so that the text
// and the JSON listing say the same things. Names and paths are kept as
// their raw bytes; each renderer shows them its own way.
#ifndef D88CUT_TOOL_LISTING_MODEL_H
#define D88CUT_TOOL_LISTING_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "cut_file.h"
#include "list_files.h"
#include "recognition.h"

// A note on a disk: "  note: KEYWORD: TEXT" in the text listing.
struct ListedNote {
  std::string keyword;  // size-field, truncated, tracks-outside, not-a-disk, trailing, budget ...
  std::string text;
};

// One file of a catalogue, as the cut would write it.
struct ListedFile {
  std::string name;
  int length = 0;
  CutBytes::Status status = CutBytes::Status::kMissing;
  int fromDisk = 0;         // bytes of the file the disk holds
  std::uint32_t crc32 = 0;  // of the `length` bytes the cut writes; none when missing
  int marked = 0;           // sectors the image marks as bad among the file's
  std::string markedReason;
};

struct ListedDisk {
  int number = 0;  // from 1, as --disk counts
  std::int64_t offset = 0;
  int sizeField = 0;
  std::string name;  // the header's name bytes, up to the first NUL
  int media = 0;
  int writeProtect = 0;
  int tracks = 0;  // usable tracks
  std::vector<ListedNote> notes;
  // The disk's tracks and label could be read: `sectors` and `label` hold
  // them, and `set` what the label says.
  bool read = false;
  std::string sectors;  // "80 tracks x 16 x 256 bytes", "no track" ...
  std::string label;    // the label's kLabelLength bytes
  SetDisk set = SetDisk::kNone;
  // Of a disk of the set: whether the one-argument run acts on it (the
  // first of the set) or --disk NUMBER reaches it.
  bool isDefault = false;
  std::vector<ListedFile> catalogue;  // of DISK B or C: the files read, in order
  // The file system on the disk (or each reader's refusal), once the disk
  // could be read that far; its entries are let go once the disk is
  // written out.
  bool filesRead = false;
  ListedFiles files;
};

struct ListedImage {
  std::string path;  // as given
  // The file could be opened; its size when the system told it.
  bool opened = false;
  std::int64_t size = -1;
  // The first error said on standard error for this image (its line, in
  // UTF-8, no newline); empty for none.
  std::string error;
  // Whether the verdict was made (the file was opened and read) and what
  // it says: an image with a plausible disk header, or not, and why.
  bool judged = false;
  bool isD88 = false;
  std::string notD88Reason;
  int diskCount = 0;       // the disk headers the reader's scan found
  bool moreDisks = false;  // more disk headers after the 64 read
  int defaultDisk = 0;     // the disk the one-argument run acts on (from 1); 0 for none
  // The image line (PATH: SIZE bytes, N disks) was said: the file was read.
  bool described = false;
  std::vector<ListedDisk> disks;
};

// The media byte's name: 2D, 2DD, 2HD, 1D, 1DD or 0xNN.
std::string mediaName(int media);
// The write-protect byte's name: none, protected or 0xNN.
std::string protectName(int protect);
// The label bytes, each outside printable ASCII as '.'.
std::string printableLabel(const std::string& label);

#endif  // D88CUT_TOOL_LISTING_MODEL_H
