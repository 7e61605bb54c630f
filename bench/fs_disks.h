// The file-system disks of bench/run, built with the tests' file-system
// builders: a 2D disk of N88-BASIC, Hu-BASIC, F-BASIC or FAT12 (BPB,
// 320 KiB: 2 sides x 40 cylinders x 8 sectors of 512 bytes) whose files lie
// on runs of clusters in disk order, so that each file's bytes come in
// ascending image offsets. Every 256 bytes of file data begin with a stamp
// of their own (a running number), so that bench/fs_ranges can tell which
// sector of the image each byte came from; the last sector of a file holds
// no fewer than 8 bytes of it.
#ifndef D88CUT_BENCH_FS_DISKS_H
#define D88CUT_BENCH_FS_DISKS_H

#include "fs_builder.h"

namespace fsdisks {

using d88::Bytes;

enum class System { kN88, kHu, kFBasic, kFat12 };
constexpr System kSystems[] = {System::kN88, System::kHu, System::kFBasic, System::kFat12};

// The system's name in the images' names: "n88", "hubasic", "fbasic", "fat12".
const char* systemName(System system);

// Every data cluster a file's: files of 1, 2 ... 7 clusters in turn (Hu-
// BASIC: up to 15, its size field holds 16 bits), the last sector only
// partly used where the format's length rule lets it. Always the same disk.
Bytes fullDisk(System system);

// Disk `number` (1 or more) of a collection: 60 to 95% of the data
// clusters in files of 1 to 7 (Hu-BASIC: 6) clusters, now and then a free
// cluster or two between them, names and lengths drawn from `number`, and
// bytes of their own.
Bytes variedDisk(System system, int number);

}  // namespace fsdisks

#endif  // D88CUT_BENCH_FS_DISKS_H
