#include "fs/host_names.h"

#include <cstdio>
#include <cstring>

namespace d88image {
namespace fs {

namespace {

constexpr int kMaxPart = 13;  // Hu-BASIC's name field, the longest

// A text of a fixed room that drops what does not fit (the rooms are made
// for the longest name the fields can hold).
class Text {
 public:
  Text(char* buffer, std::size_t size) : buffer(buffer), size(size) { buffer[0] = '\0'; }
  // The pieces are a few bytes: copied by hand, not by a call.
  void add(const char* bytes, std::size_t length) {
    if (used + length + 1 > size) return;
    for (std::size_t i = 0; i < length; ++i) buffer[used + i] = bytes[i];
    used += length;
    buffer[used] = '\0';
  }
  void add(const char* text) { add(text, std::strlen(text)); }
  // `prefix` (at most 2 bytes) and the byte as two hex digits.
  void addHex(const char* prefix, unsigned byte, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char piece[4];
    std::size_t n = 0;
    for (; prefix[n] != '\0' && n < 2; ++n) piece[n] = prefix[n];
    piece[n++] = digits[(byte >> 4) & 0x0F];
    piece[n++] = digits[byte & 0x0F];
    add(piece, n);
  }
  std::size_t length() const { return used; }
  void cut(std::size_t at) {
    if (at < used) {
      used = at;
      buffer[used] = '\0';
    }
  }
  char* data() { return buffer; }

 private:
  char* buffer;
  std::size_t size;
  std::size_t used = 0;
};

// Writes the UTF-8 of c (below 0x10000) into bytes; returns its length.
std::size_t putUtf8(char32_t c, char* bytes) {
  std::size_t n = 0;
  if (c < 0x80) {
    bytes[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  return n;
}

void addUtf8(char32_t c, Text* text) {
  char bytes[4];
  text->add(bytes, putUtf8(c, bytes));
}

bool reservedInHostName(char32_t c) {
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case '%':
      return true;
    default:
      return c < 0x20 || c == 0x7F;
  }
}

// The part's bytes after the field rules: cut at a 0x0D (Hu-BASIC), then
// trailing blanks removed. Returns the length left.
int trimmedLength(const unsigned char* field, int length, bool cutAt0D) {
  if (cutAt0D) {
    for (int i = 0; i < length; ++i) {
      if (field[i] == 0x0D) {
        length = i;
        break;
      }
    }
  }
  while (length > 0 && field[length - 1] == 0x20) --length;
  return length;
}

// Decodes one part into the shown text and the host text.
void decodePart(const unsigned char* part, int length, CharacterDecoder decoder, Text* shown,
                Text* host) {
  const char* bytes = reinterpret_cast<const char*>(part);  // NOLINT: the decoder reads chars
  std::size_t lastStart = 0;
  bool lastTrailing = false;  // the host text's last unit is a "." or " "
  char lastChar = 0;
  for (int i = 0; i < length;) {
    char32_t c = 0;
    const int took = decoder(bytes + i, static_cast<std::size_t>(length - i), &c);
    lastStart = host->length();
    if (took <= 0) {
      shown->addHex("\\x", part[i], false);
      host->addHex("%", part[i], true);
      lastTrailing = false;
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') shown->add("\\");
    addUtf8(c, shown);
    if (c < 0x80 && reservedInHostName(c)) {
      host->addHex("%", static_cast<unsigned>(c), true);
      lastTrailing = false;
    } else {
      addUtf8(c, host);
      lastTrailing = c == '.' || c == ' ';
      lastChar = static_cast<char>(c);
    }
    i += took;
  }
  // Windows drops a trailing "." or " " of a name: keep it as an escape.
  if (lastTrailing) {
    host->cut(lastStart);
    host->addHex("%", static_cast<unsigned char>(lastChar), true);
  }
}

bool isDeviceName(const char* host) {
  std::size_t n = 0;
  char stem[5] = {};
  while (host[n] != '\0' && host[n] != '.') {
    if (n >= 4) return false;
    char c = host[n];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    stem[n++] = c;
  }
  if (n == 3) {
    return std::strcmp(stem, "CON") == 0 || std::strcmp(stem, "PRN") == 0 ||
           std::strcmp(stem, "AUX") == 0 || std::strcmp(stem, "NUL") == 0;
  }
  if (n == 4 && stem[3] >= '1' && stem[3] <= '9') {
    stem[3] = '\0';
    return std::strcmp(stem, "COM") == 0 || std::strcmp(stem, "LPT") == 0;
  }
  return false;
}

// The next code point of UTF-8 text (valid: made here), and its length.
char32_t nextCodePoint(const char* s, int* took) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) {
    *took = 1;
    return b;
  }
  if (b < 0xE0) {
    *took = 2;
    return ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[1]) & 0x3Fu);
  }
  *took = 3;
  return ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[1]) & 0x3Fu) << 6) |
         (static_cast<unsigned char>(s[2]) & 0x3Fu);
}

// Case folding of the characters code page 932 holds that have a case:
// Latin, full-width Latin, Greek, Cyrillic and the Roman numerals.
char32_t fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c == 0x0401) return 0x0451;
  if (c >= 0x2160 && c <= 0x216F) return c + 0x10;
  return c;
}

// The case-folded UTF-8 of a host name, into `out` (room for the name:
// folding keeps every character's UTF-8 length).
void foldName(const char* name, char* out, std::size_t size) {
  std::size_t at = 0;
  while (*name != '\0' && at + 4 < size) {
    int took = 0;
    const char32_t c = fold(nextCodePoint(name, &took));
    at += putUtf8(c, out + at);
    name += took;
  }
  out[at] = '\0';
}

std::uint32_t hashOf(const char* s) {
  std::uint32_t h = 2166136261u;
  for (; *s != '\0'; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
  return h;
}

}  // namespace

void nameEntry(const unsigned char* slotBytes, const Slot& slot, CharacterDecoder decoder,
               FileEntry* entry) {
  const unsigned char* nameField = slotBytes + slot.nameOffset;
  const unsigned char* extField = slotBytes + slot.extOffset;
  entry->rawNameLength = 0;
  for (int i = 0; i < slot.nameLength && entry->rawNameLength < FileEntry::kRawNameSize; ++i) {
    entry->rawName[entry->rawNameLength++] = nameField[i];
  }
  entry->rawExtOffset = entry->rawNameLength;
  for (int i = 0; i < slot.extLength && entry->rawNameLength < FileEntry::kRawNameSize; ++i) {
    entry->rawName[entry->rawNameLength++] = extField[i];
  }

  unsigned char name[kMaxPart];
  unsigned char ext[kMaxPart];
  int nameLength = trimmedLength(nameField, slot.nameLength < kMaxPart ? slot.nameLength : kMaxPart,
                                 slot.cutAt0D);
  const int extLength =
      trimmedLength(extField, slot.extLength < kMaxPart ? slot.extLength : kMaxPart, slot.cutAt0D);
  std::memcpy(name, nameField, static_cast<std::size_t>(nameLength));
  std::memcpy(ext, extField, static_cast<std::size_t>(extLength));
  if (slot.firstByteUnknown || slot.firstByteStandsFor >= 0) {
    if (nameLength == 0) nameLength = 1;
    name[0] = slot.firstByteUnknown ? static_cast<unsigned char>('?')
                                    : static_cast<unsigned char>(slot.firstByteStandsFor);
  }

  Text shown(entry->name, sizeof entry->name);
  Text host(entry->hostName, sizeof entry->hostName);
  decodePart(name, nameLength, decoder, &shown, &host);
  if (extLength > 0) {
    char extShown[FileEntry::kNameTextSize];
    char extHost[FileEntry::kHostNameSize];
    Text extShownText(extShown, sizeof extShown);
    Text extHostText(extHost, sizeof extHost);
    decodePart(ext, extLength, decoder, &extShownText, &extHostText);
    shown.add(".");
    shown.add(extShown);
    host.add(".");
    host.add(extHost);
  }
  if (host.length() == 0) host.add("_");
  if (isDeviceName(entry->hostName)) {
    char rest[FileEntry::kHostNameSize];
    std::snprintf(rest, sizeof rest, "%s", entry->hostName + 1);
    const auto first = static_cast<unsigned char>(entry->hostName[0]);
    Text again(entry->hostName, sizeof entry->hostName);
    again.addHex("%", first, true);
    again.add(rest);
  }
}

void UniqueNames::clear(int names) {
  for (int i = 0; i < used; ++i) slots[usedSlots[i]] = 0;
  used = 0;
  // At most two keys a name (its own and one with a "~N"), so four slots
  // a name keep the table at most half full.
  int size = kFewestSlots;
  while (size < kSlots && size < 4 * names) size *= 2;
  if (size > cleared) {
    std::memset(slots + cleared, 0, static_cast<std::size_t>(size - cleared) * sizeof slots[0]);
    cleared = size;
  }
  mask = static_cast<std::uint32_t>(size - 1);
}

UniqueNames::Key* UniqueNames::find(const char* name, bool add) {
  char folded[FileEntry::kHostNameSize];
  foldName(name, folded, sizeof folded);
  // Linear probing; the table is at most half full.
  for (std::uint32_t slot = hashOf(folded) & mask;; slot = (slot + 1) & mask) {
    if (slots[slot] == 0) {
      if (!add || used >= kKeys) return nullptr;
      Key& key = keys[used];
      std::memcpy(key.folded, folded, sizeof folded);
      key.held = false;
      key.next = 2;
      usedSlots[used++] = static_cast<int>(slot);
      slots[slot] = used;
      return &key;
    }
    Key& key = keys[slots[slot] - 1];
    if (std::strcmp(key.folded, folded) == 0) return &key;
  }
}

void UniqueNames::run(FileEntry* entries, int first, int end, bool deleted) {
  clear(end - first);
  for (int i = first; i < end; ++i) {
    if (entries[i].deleted == deleted) find(entries[i].hostName, true);
  }
  for (int i = first; i < end; ++i) {
    FileEntry& e = entries[i];
    if (e.deleted != deleted) continue;
    Key* own = find(e.hostName, true);
    if (own == nullptr) continue;
    if (!own->held) {
      own->held = true;
      continue;
    }
    const char* dot = std::strrchr(e.hostName, '.');
    const int stemLength =
        static_cast<int>(dot != nullptr ? dot - e.hostName : std::strlen(e.hostName));
    char base[FileEntry::kHostNameSize];
    std::snprintf(base, sizeof base, "%s", e.hostName);
    // Each try either finds the name free or steps past a name of the
    // directory: at most as many tries as the directory has names.
    for (int n = own->next; n <= own->next + (end - first) + 1; ++n) {
      char candidate[FileEntry::kHostNameSize];
      std::snprintf(candidate, sizeof candidate, "%.*s~%d%s", stemLength, base, n,
                    base + stemLength);
      if (find(candidate, false) != nullptr) continue;
      Key* added = find(candidate, true);
      if (added == nullptr) break;
      added->held = true;
      own->next = n + 1;
      std::snprintf(e.hostName, sizeof e.hostName, "%s", candidate);
      break;
    }
  }
}

void UniqueNames::makeUnique(FileEntry* entries, int first, int end) {
  run(entries, first, end, false);
  run(entries, first, end, true);
}

}  // namespace fs
}  // namespace d88image
