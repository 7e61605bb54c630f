/*
 * Supplies the bounded text helpers, and the bookkeeping that readers share while detecting a
 * disk. Notes and fault flags pile up in the Format object until clearResult, so that has to run
 * before a new detection adds its own. System sectors are read on past a bad one, whose status
 * becomes a note and a flag rather than a failure.
 */
#include "fs/format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace d88image {
namespace fs {

// NOLINTNEXTLINE(cert-dcl50-cpp): a printf format
void formatText(char* buffer, std::size_t size, const char* format, ...) {
  if (size == 0) return;
  std::va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  // The buffer's content is not dependable after a failed conversion, so it is made an empty
  // string.
  if (written < 0) buffer[0] = '\0';
}

void joinText(char* buffer, std::size_t size, const char* const* texts, int count) {
  if (size == 0) return;
  std::size_t used = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t length = std::strlen(texts[i]);
    // One byte is held back for the NUL: size 8 with 5 used leaves room for 2.
    const std::size_t room = size - 1 - used;
    const std::size_t taken = length < room ? length : room;
    std::memcpy(buffer + used, texts[i], taken);
    used += taken;
  }
  buffer[used] = '\0';
}

void copyText(char* buffer, std::size_t size, const char* text) {
  joinText(buffer, size, &text, 1);
}

void Format::clearResult() {
  variantText[0] = '\0';
  evidenceText[0] = '\0';
  notes = 0;
  systemSectorFault = false;
  copiesNoted = false;
}

void Format::setVariant(const char* variant, const char* evidence) {
  copyText(variantText, sizeof variantText, variant);
  copyText(evidenceText, sizeof evidenceText, evidence);
}

void Format::addNote(const char* text) {
  for (int i = 0; i < notes; ++i) {
    if (std::strcmp(noteText[i], text) == 0) return;
  }
  if (notes < kFormatNotes) copyText(noteText[notes++], FileSystem::kNoteSize, text);
}

void Format::readSystemSectors(SectorSource& disk, long lsn, int count, unsigned char* into,
                               const char* what) {
  for (int i = 0; i < count; ++i) {
    // Stops before a sector that would overrun kFatBytes, 8192: at 2048 bytes each, four are read.
    if ((i + 1) * bytesPerSector > kFatBytes) break;
    const SectorStatus got = disk.readLsn(
        lsn + i, into + static_cast<std::ptrdiff_t>(i) * bytesPerSector, bytesPerSector);
    if (got == SectorStatus::kOk) continue;
    systemSectorFault = true;
    const char* const parts[] = {got == SectorStatus::kShort     ? "short-sector"
                                 : got == SectorStatus::kMissing ? "missing-sector"
                                 : got == SectorStatus::kBudget  ? "budget"
                                                                 : "read-error",
                                 " in the ", what};
    char text[FileSystem::kNoteSize];
    joinText(text, sizeof text, parts, 3);
    addNote(text);
  }
}

void Format::compareCopies(const unsigned char* first, const unsigned char* other, int bytes) {
  // Only the first difference is noted, however many copies are compared.
  if (!copiesNoted && std::memcmp(first, other, static_cast<std::size_t>(bytes)) != 0) {
    copiesNoted = true;
    addNote("fat-copies-differ (copy 1 used)");
  }
}

}  // namespace fs
}  // namespace d88image
