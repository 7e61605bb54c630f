/*
 * Turns image paths into folder names, then makes a list of such names distinct. imageStem() walks
 * the base name character by character, copying valid UTF-8 whole and escaping forbidden or
 * invalid bytes as %HH, then mends what only shows on the finished name: a trailing dot or space,
 * an empty result, a device name. makeStemsUnique() compares names with ASCII case folded but
 * keeps each name's own case in the result.
 */
#include "image_stem.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "ascii.h"
#include "output_file.h"

namespace {

void addEscape(unsigned char byte, std::string* text) {
  char escape[4];
  std::snprintf(escape, sizeof escape, "%%%02X", byte);
  *text += escape;
}

// How many bytes the valid UTF-8 character at s[i] takes, or 0.
std::size_t utf8Length(const std::string& s, std::size_t i) {
  // Past the end reads as 0, which fails the ranges below, so a character cut short counts as
  // invalid.
  const auto at = [&s](std::size_t k) {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
  };
  const unsigned char b = at(i);
  const auto more = [&at, i](std::size_t n, unsigned char low, unsigned char high) {
    if (at(i + 1) < low || at(i + 1) > high) return false;
    for (std::size_t k = 2; k <= n; ++k) {
      if ((at(i + k) & 0xC0) != 0x80) return false;
    }
    return true;
  };
  if (b >= 0xC2 && b <= 0xDF) return more(1, 0x80, 0xBF) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // The second byte's range is narrowed after 0xE0 to bar overlong forms and after 0xED to bar
    // surrogates.
    return more(2, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    return more(3, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) ? 4 : 0;
  }
  return 0;
}

bool isDeviceName(const std::string& name) {
  std::string stem;
  // Only the part before the first dot counts, so "con.x" is a device name too.
  for (const char c : name.substr(0, name.find('.'))) {
    stem += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kDevices) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string folded(const std::string& stem) {
  std::string text;
  for (const char c : stem) text += asciiLower(c);
  return text;
}

}  // namespace

std::string imageStem(const char* path) {
  std::string base = output::baseName(path);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  std::string stem;
  std::size_t lastStart = 0;
  for (std::size_t i = 0; i < base.size();) {
    const auto byte = static_cast<unsigned char>(base[i]);
    lastStart = stem.size();
    // Escaping % itself keeps a literal "%41" in a name distinct from an escape made here.
    if (byte < 0x20 || byte == 0x7F || std::strchr("\\/:*?\"<>|%", byte) != nullptr) {
      addEscape(byte, &stem);
      ++i;
      continue;
    }
    const std::size_t length = byte < 0x80 ? 1 : utf8Length(base, i);
    if (length == 0) {
      addEscape(byte, &stem);
      ++i;
      continue;
    }
    stem.append(base, i, length);
    i += length;
  }
  // Windows drops a trailing "." or " " of a name: kept as an escape.
  if (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) {
    const auto last = static_cast<unsigned char>(stem.back());
    stem.erase(lastStart);
    addEscape(last, &stem);
  }
  if (stem.empty()) return "_";
  if (isDeviceName(stem)) {
    std::string escaped;
    // "con" becomes "%63on".
    addEscape(static_cast<unsigned char>(stem[0]), &escaped);
    stem = escaped + stem.substr(1);
  }
  return stem;
}

void makeStemsUnique(std::vector<std::string>& stems) {
  std::set<std::string> used;
  // Every original stem is reserved before any is renamed, so a new name can't take one that a
  // later image already has: "a", "A", "a~2" become "a", "A~3", "a~2".
  for (const std::string& stem : stems) used.insert(folded(stem));
  std::set<std::string> held;
  for (std::string& stem : stems) {
    if (held.insert(folded(stem)).second) continue;
    for (int n = 2;; ++n) {
      const std::string candidate = stem + "~" + std::to_string(n);
      if (used.count(folded(candidate)) != 0) continue;
      used.insert(folded(candidate));
      held.insert(folded(candidate));
      stem = candidate;
      break;
    }
  }
}
