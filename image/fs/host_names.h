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

// The folded host names of one directory, for makeUnique: a hash table in
// room of a fixed size (every name of a full entry table and one new name
// for each), so that a directory of thousands of equal names costs no more
// than a few lookups per name. A directory uses as many slots as it needs
// (four per name), and slots are cleared the first time one is used: the
// room is not cleared up front.
class UniqueNames {  // NOLINT(cppcoreguidelines-pro-type-member-init)
 public:
  static constexpr int kKeys = 2 * FileSystem::kMaxEntries;
  static constexpr int kSlots = 4 * FileSystem::kMaxEntries;  // a power of 2
  static constexpr int kFewestSlots = 64;                     // a power of 2

  // Gives the 2nd, 3rd ... holder of a host name (compared case-folded)
  // among entries[first..end) a "~2", "~3" ... before the last "." (at the
  // end when there is none), the number growing until the name is unused;
  // live and deleted entries are made unique each among their own kind.
  void makeUnique(FileEntry* entries, int first, int end);

 private:
  struct Key {
    char folded[FileEntry::kHostNameSize];
    bool held;  // by an entry already named
    int next;   // the number to try next for a name that clashes
  };
  // Empties the table and sizes it for `names` names (two keys each).
  void clear(int names);
  // The key of `name` (case-folded), added when absent; null when full.
  Key* find(const char* name, bool add);
  void run(FileEntry* entries, int first, int end, bool deleted);

  Key keys[kKeys];       // [0, used) written
  int slots[kSlots];     // key index + 1; 0: empty; [0, cleared) written
  int usedSlots[kKeys];  // as keys: the slot of each key
  int used = 0;
  int cleared = 0;                        // slots [0, cleared) hold a key index or 0
  std::uint32_t mask = kFewestSlots - 1;  // the slots in use, less one
};

}  // namespace fs
}  // namespace d88image

#endif  // D88IMAGE_FS_HOST_NAMES_H
