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
  if (written < 0) buffer[0] = '\0';
}

void Format::clearResult() {
  variantText[0] = '\0';
  evidenceText[0] = '\0';
  notes = 0;
  systemSectorFault = false;
  copiesNoted = false;
  std::memset(fat, 0, sizeof fat);
}

void Format::setVariant(const char* variant, const char* evidence) {
  formatText(variantText, sizeof variantText, "%s", variant);
  formatText(evidenceText, sizeof evidenceText, "%s", evidence);
}

void Format::addNote(const char* text) {
  for (int i = 0; i < notes; ++i) {
    if (std::strcmp(noteText[i], text) == 0) return;
  }
  if (notes < kFormatNotes) formatText(noteText[notes++], FileSystem::kNoteSize, "%s", text);
}

void Format::readSystemSectors(SectorSource& disk, long lsn, int count, unsigned char* into,
                               const char* what) {
  for (int i = 0; i < count; ++i) {
    if ((i + 1) * bytesPerSector > kFatBytes) break;
    const SectorStatus got = disk.readLsn(
        lsn + i, into + static_cast<std::ptrdiff_t>(i) * bytesPerSector, bytesPerSector);
    char text[FileSystem::kNoteSize];
    if (got == SectorStatus::kOk) continue;
    systemSectorFault = true;
    formatText(text, sizeof text, "%s in the %s",
               got == SectorStatus::kShort     ? "short-sector"
               : got == SectorStatus::kMissing ? "missing-sector"
               : got == SectorStatus::kBudget  ? "budget"
                                               : "read-error",
               what);
    addNote(text);
  }
}

void Format::compareCopies(const unsigned char* first, const unsigned char* other, int bytes) {
  if (!copiesNoted && std::memcmp(first, other, static_cast<std::size_t>(bytes)) != 0) {
    copiesNoted = true;
    addNote("fat-copies-differ (copy 1 used)");
  }
}

}  // namespace fs
}  // namespace d88image
