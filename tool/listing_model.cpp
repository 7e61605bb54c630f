/*
 * Gives the words both listings show for a disk's media byte, write-protect byte and label,
 * falling back to hex or dots.
 */
#include "listing_model.h"

#include <cstdio>

std::string mediaName(int media) {
  switch (media) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default:
      break;
  }
  // An unlisted value such as 0x50 comes out as "0x50".
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", media);
  return text;
}

std::string protectName(int protect) {
  if (protect == 0x00) return "none";
  if (protect == 0x10) return "protected";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", protect);
  return text;
}

std::string printableLabel(const std::string& label) {
  std::string text;
  for (const char c : label) {
    const auto byte = static_cast<unsigned char>(c);
    // One character per byte keeps the label's length; 0x7F and 0x82 each become '.'.
    text += byte >= 0x20 && byte < 0x7F ? c : '.';
  }
  return text;
}
