// The listing: detection in order, the directories walked (sub-directories
// depth first, each directory cluster entered once), every live file's
// chain walked once for its length and faults, then the cross-links; and
// the reads of a file's bytes by its length rule.
#include <d88image/file_system.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "fs/chain_walk.h"
#include "fs/format.h"
#include "fs/host_names.h"
#include "fs/sector_source.h"

namespace d88image {

using fs::Chain;
using fs::Format;
using fs::LengthRule;
using fs::SectorStatus;
using fs::Slot;
using fs::SlotKind;

namespace {

constexpr int kRefusalSize = 160;

// What the slot said about a header in the file's data. It is kept per entry because the slot
// bytes are gone by the time readHeader has a chain to read the addresses from.
enum class Header : unsigned char { kNone, kMachine, kLoadm };

// Turns a read status into a fault bit. A good read gives 0, so callers can OR the result in
// without testing it first.
std::uint32_t sectorFault(SectorStatus status) {
  switch (status) {
    case SectorStatus::kOk:
      return 0;
    case SectorStatus::kShort:
      return kFaultShortSector;
    case SectorStatus::kMissing:
      return kFaultMissingSector;
    case SectorStatus::kBudget:
      return kFaultBudget;
    case SectorStatus::kReadError:
      return kFaultReadError;
  }
  return 0;
}

}  // namespace

// Made once per object without value-initialisation: the big tables are
// left uninitialised and each open writes what it reads -- the entries
// [0, entries) as they are added, the per-cluster tables below the
// active reader's clusterEnd() -- so a run never touches the room a
// disk does not use.
struct FileSystem::State {  // NOLINT(cppcoreguidelines-pro-type-member-init)
  D88Image* image = nullptr;
  CharacterDecoder decoder = nullptr;
  fs::SectorSource disk;
  Format* readers[kReaderCount] = {};
  Format* active = nullptr;
  std::uint32_t clusterEnd = 0;  // the active reader's, at most kClusterLimit
  char refusals[kReaderCount][kRefusalSize] = {};
  char label[FileEntry::kNameTextSize] = {};
  char noteText[kMaxNotes][kNoteSize];        // [0, notes) written
  FileEntry table[kMaxEntries];               // [0, entries) written
  LengthRule rule[kMaxEntries];               // as table
  Header header[kMaxEntries];                 // as table
  std::uint32_t clusters[fs::kClusterLimit];  // the chain walked last
  std::uint32_t stamp[fs::kClusterLimit];     // [0, clusterEnd) cleared per open
  std::uint32_t mark = 0;
  bool entered[fs::kClusterLimit];        // as stamp
  // Counts the live entries whose chains hold each cluster; measure fills it and crossLinks reads
  // it.
  std::uint16_t uses[fs::kClusterLimit];  // as stamp
  unsigned char sector[fs::kMaxSectorSize];
  fs::UniqueNames unique;
  bool full = false;
  long lsnOf = -1;  // the chain position whose cluster's first LSN is lsnOfFirst
  long lsnOfFirst = 0;

  ~State() {
    // A slot may still be null when open gives up half way through making the readers; deleting
    // null does nothing.
    for (Format* reader : readers) delete reader;
  }
  State() = default;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  State(State&&) = delete;
  State& operator=(State&&) = delete;

  // The per-cluster tables of a newly detected disk, cleared as far as its
  // clusters go.
  void clearClusters() {
    // The cap keeps the three memsets, and the later test of entered against clusterEnd, inside
    // the arrays.
    clusterEnd =
        active->clusterEnd() < fs::kClusterLimit ? active->clusterEnd() : fs::kClusterLimit;
    std::memset(stamp, 0, clusterEnd * sizeof stamp[0]);
    std::memset(entered, 0, clusterEnd * sizeof entered[0]);
    std::memset(uses, 0, clusterEnd * sizeof uses[0]);
    mark = 0;
  }
  // Overwrites clusters, so dataLsn answers for the newest walk only. Code that still needs an
  // earlier chain must finish with it, or walk it again, before calling this. Raising mark makes
  // the stamps of earlier walks stale without clearing the table each time.
  Chain walk(std::uint32_t first) {
    // Zero is the cleared value of a stamp, so mark must not stay 0: 0xFFFFFFFF + 1 gives 0, and
    // untouched clusters would then look visited.
    if (++mark == 0) {  // the stamps wrapped: start them afresh
      std::memset(stamp, 0, clusterEnd * sizeof stamp[0]);
      mark = 1;
    }
    // The remembered position belongs to the previous chain; kept, it would give this file the
    // other file's sectors.
    lsnOf = -1;
    return fs::walk_chain(*active, first, clusters, stamp, mark);
  }
  // Only a chain that reached its end says how much of its last cluster is in use; a broken one
  // counts whole clusters. With 3 clusters of 2 sectors and 1 used in the last, an ended chain
  // gives 2 * 2 + 1 = 5, a broken one 6.
  static long usedSectors(const Chain& chain, int perCluster) {
    if (chain.count == 0) return 0;
    return chain.ended ? static_cast<long>(chain.count - 1) * perCluster + chain.lastUsedSectors
                       : static_cast<long>(chain.count) * perCluster;
  }
  // The LSN of used sector k of the chain walked last (the first LSN of
  // its cluster kept for the sectors after it).
  long dataLsn(long k) {
    const int perCluster = active->sectorsPerCluster();
    const long at = k / perCluster;
    if (at != lsnOf) {
      lsnOf = at;
      lsnOfFirst = active->clusterLsn(clusters[at]);
    }
    return lsnOfFirst + k % perCluster;
  }
};

// Takes a single bit: 1u << 2 gives "chain-bad-code", while 0 or several bits together give the
// empty string. The names must stay in the order of the fault bits.
const char* faultName(std::uint32_t fault) {
  static const char* const kNames[kFaultCount] = {
      "chain-free",        "chain-reserved",     "chain-bad-code",
      "chain-bad-cluster", "chain-loop",         "chain-out-of-range",
      "cross-linked",      "size-exceeds-chain", "chain-longer-than-size",
      "bad-attribute",     "dir-loop",           "dir-too-deep",
      "missing-sector",    "short-sector",       "budget",
      "read-error"};
  for (int i = 0; i < kFaultCount; ++i) {
    if (fault == (1u << i)) return kNames[i];
  }
  return "";
}

const char* attributeName(std::uint32_t attribute) {
  static const char* const kNames[kAttributeCount] = {
      "write-protect", "protected", "verify",  "hidden", "password",
      "read-only",     "system",    "archive", "ascii",  "random"};
  for (int i = 0; i < kAttributeCount; ++i) {
    if (attribute == (1u << i)) return kNames[i];
  }
  return "";
}

FileSystem::FileSystem() = default;
// Defined here because delete needs the complete State, whose destructor frees the readers.
FileSystem::~FileSystem() { delete state; }

const char* FileSystem::readerName(int reader) {
  // The order must match the one in which open fills readers, since the same index picks the name,
  // the reader and its refusal.
  static const char* const kNames[kReaderCount] = {"fat12", "fbasic", "n88", "hubasic"};
  return reader >= 0 && reader < kReaderCount ? kNames[reader] : "";
}

// Tests state rather than opened, so that the refusals can still be read after an open that
// recognised nothing.
const char* FileSystem::readerRefusal(int reader) const {
  return state != nullptr && reader >= 0 && reader < kReaderCount ? state->refusals[reader] : "";
}

const char* FileSystem::name() const { return opened ? state->active->name() : ""; }
const char* FileSystem::variant() const { return opened ? state->active->variant() : ""; }
const char* FileSystem::evidence() const { return opened ? state->active->evidence() : ""; }
const char* FileSystem::label() const { return opened ? state->label : ""; }
int FileSystem::sectorSize() const { return opened ? state->active->sectorSize() : 0; }
// The index is not checked: it must lie in [0, entries) of a successful open, as state is null
// before the first one.
const FileEntry& FileSystem::entry(int index) const { return state->table[index]; }
const char* FileSystem::note(int index) const { return state->noteText[index]; }

int FileSystem::fileCount() const {
  int n = 0;
  for (int i = 0; i < entries; ++i) {
    if (!state->table[i].deleted && !state->table[i].directory) ++n;
  }
  return n;
}

int FileSystem::deletedCount() const {
  int n = 0;
  for (int i = 0; i < entries; ++i) {
    if (state->table[i].deleted) ++n;
  }
  return n;
}

namespace {

// The listing's work on one open, apart from the object's public face.
class Lister {
 public:
  Lister(FileSystem::State& st, int& entries, int& notes, bool& systemFault)
      : st(st), entries(entries), notes(notes), systemFault(systemFault) {}

  // A text already noted is dropped, and so is a new one once kMaxNotes are held; the earliest
  // notes win.
  void addNote(const char* text) {
    for (int i = 0; i < notes; ++i) {
      if (std::strcmp(st.noteText[i], text) == 0) return;
    }
    if (notes < FileSystem::kMaxNotes) {
      fs::copyText(st.noteText[notes++], FileSystem::kNoteSize, text);
    }
  }

  void systemSector(SectorStatus status, const char* what) {
    if (status == SectorStatus::kOk) return;
    systemFault = true;
    const char* const parts[] = {faultName(sectorFault(status)), " in ", what};
    char text[FileSystem::kNoteSize];
    fs::joinText(text, sizeof text, parts, 3);
    addNote(text);
  }

  // Adds the slot's entry; false at the directory's end (or a full table).
  bool addSlot(const unsigned char* bytes, int parent, int depth) {
    FileEntry scratch{};
    // Preset so that an entry whose reader leaves the field alone is not taken by measure for a
    // file of size 0.
    scratch.sizeField = -1;
    // Parsed into a scratch entry, because the slot may prove to be a label or unused and must not
    // take a place in the table.
    const Slot slot = st.active->parse(bytes, parent < 0, &scratch);
    if (slot.kind == SlotKind::kEnd) return false;
    if (slot.kind == SlotKind::kLabel) {
      // Only the root's label counts, and the first one that gives any text is kept.
      if (parent < 0 && st.label[0] == '\0') {
        Slot whole = slot;
        // The label is decoded as one name of 11 bytes with no extension, and without the special
        // meanings a first byte can have in a file name.
        whole.nameOffset = 0;
        whole.nameLength = 11;
        whole.extLength = 0;
        whole.firstByteUnknown = false;
        whole.firstByteStandsFor = -1;
        FileEntry named{};
        fs::nameEntry(bytes, whole, st.decoder, &named);
        fs::copyText(st.label, sizeof st.label, named.name);
      }
      return true;
    }
    if (slot.kind != SlotKind::kLive && slot.kind != SlotKind::kDeleted) return true;
    if (entries >= FileSystem::kMaxEntries) {
      addNote("too-many-entries");
      // The false below looks like a directory's end to the callers; this flag also keeps enter
      // from listing further directories into a full table.
      st.full = true;
      return false;
    }
    const int index = entries++;
    FileEntry& e = st.table[index];
    // Assigns the whole entry, since the table holds leftovers of an earlier open or nothing at
    // all. The parent, depth and deleted flag must be set after this, or it would overwrite them.
    e = scratch;
    e.parent = parent;
    e.depth = depth;
    e.deleted = slot.kind == SlotKind::kDeleted;
    // A deleted directory is listed but not entered, as its clusters may belong to something else
    // by now.
    if (e.deleted) e.directory = false;
    if (e.type == nullptr) e.type = "unknown";
    fs::nameEntry(bytes, slot, st.decoder, &e);
    st.rule[index] = slot.rule;
    st.header[index] = slot.machineHeader ? Header::kMachine
                       : slot.loadmHeader ? Header::kLoadm
                                          : Header::kNone;
    return true;
  }

  // Adds the slots of one directory sector; false at the directory's end.
  bool addSector(long lsn, int parent, int depth, const char* what) {
    const int size = st.active->sectorSize();
    const SectorStatus status = st.disk.readLsn(lsn, st.sector, size);
    systemSector(status, what);
    // A bad sector inside a sub-directory is also charged to that directory's entry; the root has
    // none, so there only the note and systemFault tell of it.
    if (parent >= 0) st.table[parent].faults |= sectorFault(status);
    const int slotSize = st.active->slotSize();
    unsigned char copy[fs::kMaxSectorSize];
    std::memcpy(copy, st.sector, static_cast<std::size_t>(size));
    // Stops before a slot that would run past the sector, so a slot does not span two sectors.
    for (int at = 0; at + slotSize <= size; at += slotSize) {
      if (!addSlot(copy + at, parent, depth)) return false;
    }
    return true;
  }

  void listRoot() {
    const int start = entries;
    const long first = st.active->rootFirstLsn();
    for (int s = 0; s < st.active->rootSectors(); ++s) {
      if (!addSector(first + s, -1, 0, "the directory")) break;
    }
    finishDirectory(start, 1);
  }

  // Names made unique, then each sub-directory of [start, entries) entered.
  void finishDirectory(int start, int childDepth) {
    // Fixed before any descent, because enter appends the children's entries behind it. Each
    // directory's own entries therefore form one unbroken run, and names are made unique within
    // that run only.
    const int end = entries;
    st.unique.makeUnique(st.table, start, end);
    for (int i = start; i < end; ++i) {
      if (st.table[i].directory && !st.table[i].deleted) enter(i, childDepth);
    }
  }

  // Lists directory entry `index`, itself at depth `depth` (the root is 0).
  void enter(int index, int depth) {
    // The reference stays good through the recursion, since the table is a fixed array that does
    // not move.
    FileEntry& dir = st.table[index];
    // Bounds the recursion, and with it the length of the parent chain that joinPath has to hold.
    if (depth >= FileSystem::kMaxDepth) {
      dir.faults |= kFaultDirTooDeep;
      return;
    }
    const std::uint32_t first = dir.firstCluster;
    // Catches starts such as FAT12's cluster 0, which stands for the root. A reader whose data
    // area includes 0 or 1 is not affected, and a start beyond the data area is left to the walk
    // to report.
    const bool belowData = !st.active->inDataArea(first) && first < 2;
    if (belowData || st.active->systemCluster(first) ||
        (first < st.clusterEnd && st.entered[first])) {
      dir.faults |= kFaultDirLoop;
      return;
    }
    if (st.full) return;
    const Chain chain = st.walk(first);
    dir.faults |= chain.faults;
    dir.clusterCount = chain.count;
    // st.clusters holds this chain until finishDirectory walks others.
    const int perCluster = st.active->sectorsPerCluster();
    const long used = FileSystem::State::usedSectors(chain, perCluster);
    const int start = entries;
    bool more = true;
    for (int k = 0; more && k < chain.count; ++k) {
      const std::uint32_t c = st.clusters[k];
      if (st.entered[c]) continue;  // entered once per disk, whoever shares it
      // Set before the descent below, so a sub-directory that points back at this one is refused
      // as a loop.
      st.entered[c] = true;
      const long lsn = st.active->clusterLsn(c);
      // The second limit leaves out the unused tail of the last cluster: with 2 sectors per
      // cluster and used = 5, position 2 gives sector 4 but not 5.
      for (int s = 0; more && s < perCluster && static_cast<long>(k) * perCluster + s < used; ++s) {
        more = addSector(lsn + s, index, depth, "a directory");
      }
    }
    finishDirectory(start, depth + 1);
  }

  // The chain, length, header and sector faults of live entry i.
  void measure(int i) {
    FileEntry& e = st.table[i];
    const int size = st.active->sectorSize();
    const int perCluster = st.active->sectorsPerCluster();
    const bool noChain = e.sizeField == 0 && e.firstCluster == 0 && st.active->dosSizes();
    // Walking a looping directory would count its target's clusters twice and mark the target as
    // cross-linked.
    if (e.directory && (e.faults & kFaultDirLoop) != 0) return;
    if (noChain) {
      e.length = 0;
      return;
    }
    const Chain chain = st.walk(e.firstCluster);
    e.faults |= chain.faults;
    e.clusterCount = chain.count;
    for (int k = 0; k < chain.count; ++k) {
      // Stops at 0xFFFF, as wrapping to 0 would make a heavily shared cluster look unshared.
      if (st.uses[st.clusters[k]] < 0xFFFF) ++st.uses[st.clusters[k]];
    }
    if (e.directory) return;
    const long used = FileSystem::State::usedSectors(chain, perCluster);
    const std::int64_t available = static_cast<std::int64_t>(used) * size;
    e.length = available;
    const LengthRule rule = st.rule[i];
    if (rule == LengthRule::kSizeField) {
      // A size the chain cannot hold is a fault, and the length stays at what the sectors offer.
      if (e.sizeField > available) {
        e.faults |= kFaultSizeExceedsChain;
      } else {
        e.length = e.sizeField;
      }
      if (st.active->dosSizes()) {
        const std::int64_t clusterBytes = static_cast<std::int64_t>(perCluster) * size;
        // Rounds up to whole clusters: with 1024-byte clusters a size of 1500 needs (1500 + 1023)
        // / 1024 = 2, so a chain of 3 is flagged.
        const std::int64_t needed = (e.sizeField + clusterBytes - 1) / clusterBytes;
        if (chain.count > needed) e.faults |= kFaultChainLongerThanSize;
      }
    } else if (rule != LengthRule::kAllSectors && used > 0) {
      const SectorStatus status = st.disk.readLsn(st.dataLsn(used - 1), st.sector, size);
      e.faults |= sectorFault(status);
      e.length = static_cast<std::int64_t>(used - 1) * size + cut(rule, st.sector, size);
    }
    // Probes just the sectors the length reaches, so a bad one in the unused rest of the chain is
    // not held against the file. A length of 1034 at 256 bytes gives 5 sectors.
    const long needed = static_cast<long>((e.length + size - 1) / size);
    for (long k = 0; k < needed; ++k) {
      e.faults |= sectorFault(st.disk.probeLsn(st.dataLsn(k), size));
    }
    readHeader(i, size);
  }

  // Returns how many bytes of the sector belong to the file; the mark itself is left out, and
  // without one the whole sector counts. With 0x1A at 10 and 200, kCutLast1A gives 200 and the
  // other rules at most 10.
  static int cut(LengthRule rule, const unsigned char* sector, int size) {
    if (rule == LengthRule::kCutLast1A) {
      for (int j = size - 1; j >= 0; --j) {
        if (sector[j] == 0x1A) return j;
      }
      return size;
    }
    for (int j = 0; j < size; ++j) {
      if (sector[j] == 0x1A || (rule == LengthRule::kCutFirst1AOr00 && sector[j] == 0x00)) return j;
    }
    return size;
  }

  // Byte `offset` of the file whose chain was walked last (the offset
  // below its length).
  unsigned dataByte(std::int64_t offset, int size) {
    const long k = static_cast<long>(offset / size);
    if (k != cachedSector) {
      // Reuses st.sector while the offset stays in one sector. The status is dropped because
      // measure has already probed this sector and recorded its fault.
      static_cast<void>(st.disk.readLsn(st.dataLsn(k), st.sector, size));
      cachedSector = k;
    }
    return st.sector[offset % size];
  }

  // The addresses a machine file's own header gives.
  void readHeader(int i, int size) {
    FileEntry& e = st.table[i];
    cachedSector = -1;
    if (st.header[i] == Header::kMachine && e.length >= 4) {
      e.hasLoad = true;
      // Low byte first: data bytes 00 B0 give 0xB000. The LOADM branch below reads its values high
      // byte first.
      e.load = dataByte(0, size) | (dataByte(1, size) << 8);
      e.hasEnd = true;
      e.end = dataByte(2, size) | (dataByte(3, size) << 8);
    } else if (st.header[i] == Header::kLoadm && e.length >= 5 && dataByte(0, size) == 0x00) {
      e.hasImageLength = true;
      e.imageLength = (dataByte(1, size) << 8) | dataByte(2, size);
      e.hasLoad = true;
      e.load = (dataByte(3, size) << 8) | dataByte(4, size);
      // The exec address follows the 5-byte header, the image and 3 further bytes. An image of 256
      // bytes puts it at 264, so the file must be at least 266 bytes long; a shorter one keeps
      // hasExec unset.
      const std::int64_t execAt = 5 + static_cast<std::int64_t>(e.imageLength) + 3;
      if (execAt + 2 <= e.length) {
        e.hasExec = true;
        e.exec = (dataByte(execAt, size) << 8) | dataByte(execAt + 1, size);
      }
    }
    // Other code reads into st.sector after this, so the remembered sector number must not outlive
    // the call.
    cachedSector = -1;
  }

  // Needs a pass of its own, because the counts are complete only after every live entry is
  // measured: the first of two files sharing cluster 9 sees a count of 1 in its turn. The chains
  // are walked again since only the newest is kept, and both sharers get the fault.
  void crossLinks() {
    for (int i = 0; i < entries; ++i) {
      FileEntry& e = st.table[i];
      if (e.deleted || e.clusterCount == 0) continue;
      const Chain chain = st.walk(e.firstCluster);
      for (int k = 0; k < chain.count; ++k) {
        const std::uint32_t c = st.clusters[k];
        if (st.uses[c] > 1 || st.active->systemCluster(c)) {
          e.faults |= kFaultCrossLinked;
          break;
        }
      }
    }
  }

  // The listing must be complete before any measuring, and all measuring before the cross-links.
  // The budget is asked about last, when the reads are done.
  void run() {
    listRoot();
    for (int i = 0; i < entries; ++i) {
      if (!st.table[i].deleted) measure(i);
    }
    crossLinks();
    for (int t = 0; t < D88Image::kTrackCount; ++t) {
      if (!st.disk.truncated(t)) continue;
      char text[FileSystem::kNoteSize];
      fs::formatText(text, sizeof text, "truncated-track %d", t);
      addNote(text);
    }
    if (st.image->budgetReached()) addNote("budget");
  }

 private:
  FileSystem::State& st;
  int& entries;
  int& notes;
  bool& systemFault;
  long cachedSector = -1;
};

}  // namespace

bool FileSystem::open(D88Image& image, CharacterDecoder decoder) {
  // Everything of the last listing is withdrawn first, so a failed open does not leave the old
  // disk's entries in view.
  opened = false;
  entries = 0;
  notes = 0;
  systemFault = false;
  refusalText[0] = '\0';
  if (state == nullptr) {
    state = new (std::nothrow) State;  // default-initialised: see State
    if (state != nullptr) {
      state->readers[0] = fs::makeFat12();
      state->readers[1] = fs::makeFBasic();
      state->readers[2] = fs::makeN88Basic();
      state->readers[3] = fs::makeHuBasic();
    }
    for (int i = 0; state != nullptr && i < kReaderCount; ++i) {
      if (state->readers[i] == nullptr) {
        // The destructor frees the readers that were made; the null state then ends the loop and
        // leads to the refusal below.
        delete state;
        state = nullptr;
      }
    }
    if (state == nullptr) {
      fs::copyText(refusalText, sizeof refusalText, "out of memory");
      return false;
    }
  }
  State& st = *state;
  st.image = &image;
  st.decoder = decoder;
  st.active = nullptr;
  st.label[0] = '\0';
  st.full = false;
  for (auto& refusal : st.refusals) refusal[0] = '\0';
  if (image.currentDisk() < 0 || decoder == nullptr) {
    fs::copyText(refusalText, sizeof refusalText, "no disk selected");
    return false;
  }
  st.disk.reset(&image);
  // The order is the precedence: the first reader to accept the disk wins and the later ones are
  // not asked.
  for (int i = 0; i < kReaderCount; ++i) {
    if (st.readers[i]->detect(st.disk, st.refusals[i], kRefusalSize)) {
      st.active = st.readers[i];
      break;
    }
  }
  if (st.active == nullptr) {
    const char* const parts[] = {"no file system recognised: fat12: ",
                                 st.refusals[0],
                                 " | fbasic: ",
                                 st.refusals[1],
                                 " | n88: ",
                                 st.refusals[2],
                                 " | hubasic: ",
                                 st.refusals[3]};
    fs::joinText(refusalText, sizeof refusalText, parts, 8);
    return false;
  }
  opened = true;
  // Must follow detection, which settles clusterEnd, and precede the lister, whose first walk
  // reads these tables.
  st.clearClusters();
  Lister lister(st, entries, notes, systemFault);
  for (int i = 0; i < st.active->noteCount(); ++i) lister.addNote(st.active->note(i));
  if (st.active->systemFault()) systemFault = true;
  lister.run();
  return true;
}

namespace {

// Joins the names of `index` and its directories with "/".
bool joinPath(const FileEntry* table, int entries, int index, bool host, char* buffer,
              std::size_t size) {
  if (index < 0 || index >= entries || size == 0) return false;
  int chain[FileSystem::kMaxDepth + 2];
  int n = 0;
  // Collects indexes from the entry up to the root, whose entries have parent -1, and the loop
  // below prints them in reverse. A file 7 in directory 3 gives {7, 3} and comes out as directory,
  // slash, file.
  for (int i = index; i >= 0 && n < FileSystem::kMaxDepth + 2; i = table[i].parent) chain[n++] = i;
  std::size_t used = 0;
  buffer[0] = '\0';
  for (int k = n - 1; k >= 0; --k) {
    const char* part = host ? table[chain[k]].hostName : table[chain[k]].name;
    const char* const pieces[] = {k == n - 1 ? "" : "/", part};
    const std::size_t length = std::strlen(pieces[0]) + std::strlen(part);
    // What does not fit is cut, and the path refused.
    fs::joinText(buffer + used, size - used, pieces, 2);
    // Equal length is refused too, for the closing NUL: "ABC/DEF" needs 8 bytes, and with 7 the
    // buffer is left holding "ABC/DE".
    if (length >= size - used) return false;
    used += length;
  }
  return true;
}

}  // namespace

bool FileSystem::hostPath(int index, char* buffer, std::size_t size) const {
  return opened && joinPath(state->table, entries, index, true, buffer, size);
}

bool FileSystem::displayPath(int index, char* buffer, std::size_t size) const {
  return opened && joinPath(state->table, entries, index, false, buffer, size);
}

// Hands the bytes to sink one sector at a time and returns the entry's faults, old and new. An
// index out of range gives 0, the same as a file without faults.
std::uint32_t FileSystem::readFile(int index, DataSink sink, void* context) {
  if (!opened || index < 0 || index >= entries) return 0;
  State& st = *state;
  FileEntry& e = st.table[index];
  if (e.deleted || e.directory || e.length <= 0) return e.faults;
  const int size = st.active->sectorSize();
  // Walked only to put this file's clusters back for dataLsn; the length was settled by measure.
  const Chain chain = st.walk(e.firstCluster);
  static_cast<void>(chain);
  const long sectors = static_cast<long>((e.length + size - 1) / size);
  for (long k = 0; k < sectors; ++k) {
    const SectorStatus status = st.disk.readLsn(st.dataLsn(k), st.sector, size);
    e.faults |= sectorFault(status);
    // These two end the read, while a short or missing sector is still passed on, so later bytes
    // keep their offsets.
    if (status == SectorStatus::kBudget || status == SectorStatus::kReadError) break;
    const std::int64_t left = e.length - static_cast<std::int64_t>(k) * size;
    // The last piece is cut to the length: 1034 bytes at 256 per sector go out as four pieces of
    // 256 and one of 10.
    const auto piece = static_cast<std::size_t>(left < size ? left : size);
    if (!sink(context, st.sector, piece)) break;
  }
  return e.faults;
}

}  // namespace d88image
