// The names of the entries, for every file system alike: the fields cut of
// their padding, decoded as code page 932, shown as disk names are shown,
// and made into host file names that every system accepts and that are
// unique in their directory.
#ifndef D88IMAGE_FS_HOST_NAMES_H
#define D88IMAGE_FS_HOST_NAMES_H

#include <d88image/file_system.h>

#include "fs/format.h"

namespace d88image {
namespace fs {

// Fills entry->rawName, rawNameLength, rawExtOffset, name and hostName (not
// yet unique) from the slot's name and extension fields.
void nameEntry(const unsigned char* slotBytes, const Slot& slot, CharacterDecoder decoder,
               FileEntry* entry);

// Gives the 2nd, 3rd ... holder of a host name (compared case-folded) among
// entries[first..end) a "~2", "~3" ... before the last "."; live and deleted
// entries are made unique each among their own kind.
void makeUnique(FileEntry* entries, int first, int end);

}  // namespace fs
}  // namespace d88image

#endif  // D88IMAGE_FS_HOST_NAMES_H
