// d88cut --list: describes each image file and each of its disks, and the
// catalogue of the disk the job would cut, writing nothing. The format is
// stable (docs/d88cut.1.in, LISTING):
//
//   PATH: SIZE bytes, N disks[ (more disk headers follow; only the first 64 are read)]
//   PATH: SIZE bytes, not a D88 image (REASON)      (and nothing more of it)
//   disk K: offset O, size S, name "NAME", media M, write-protect W, T tracks
//     note: KEYWORD: TEXT            (size-field, truncated, tracks-outside,
//                                     not-a-disk, trailing, budget)
//     sectors: T tracks x R x B bytes[, E other tracks]
//     label: "17 BYTES" DISK B (default)
//       VIZIVE  1024 complete     0a1b2c3d
//       ZEDODA   768 short 512/768 4e5f6a7b
//       MA001   3072 complete 5c6d7e8f marked 12 (data CRC error)
//       BACKUP  1792 missing
//   disk K+1: ...
//     label: "17 BYTES" DISK C (--disk K+1)
//       OPDEMO  2560 complete     5c6d7e8f
//     files: none (fat12: R | fbasic: R | n88: R | hubasic: R)
//   disk K+2: ...
//     files: hubasic (hubasic-2d), 12 files, 2 deleted   (list_files.h)
//
// PATH and NAME never carry a byte that could drive a terminal or break the
// line (printable.h). With --format=json the same facts are one JSON
// document (listing_json.h).
#ifndef D88CUT_TOOL_LISTING_H
#define D88CUT_TOOL_LISTING_H

#include <vector>

#include "listing_output.h"
#include "report.h"
#include "workspace.h"

// Lists every image in turn, as text or as one JSON document; an image
// that cannot be opened or read, or is no D88 image, is reported and the
// listing goes on. Returns the exit status: 1 if any could not be read or
// is no D88 image, else 0.
int listImages(Workspace& work, Reporter& out, const std::vector<const char*>& images,
               ListingFormat format);

#endif  // D88CUT_TOOL_LISTING_H
