#include "json_writer.h"

#include <cstdint>
#include <cstring>

#include "formatted.h"

namespace {

bool needsEscape(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\';
}

// Where the first byte JSON must escape stands in value[from, size), or
// `size`. Eight bytes are looked at a time: (x - 0x01..01 * n) & ~x has
// a byte's high bit set where a byte of x is below n, and x ^ (c * 0x01..01)
// has a zero byte where x has c (a borrow may mark more bytes, but only
// after a true one, so the answer to "any?" is exact).
std::size_t nextToEscape(const char* value, std::size_t from, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x; };
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, value + i, sizeof x);
    const std::uint64_t marks = below(x, 0x20) | below(x ^ (kOnes * '"'), 1) |
                                below(x ^ (kOnes * '\\'), 1) | below(x ^ (kOnes * 0x7F), 1);
    if ((marks & kHighs) != 0) break;
  }
  for (; i < size; ++i) {
    if (needsEscape(static_cast<unsigned char>(value[i]))) return i;
  }
  return size;
}

// Room for the indentation of most depths in one append.
constexpr char kSpaces[] = "                                                                ";

}  // namespace

JsonWriter::JsonWriter(int depth) : base(depth) {}

void JsonWriter::newline(int depth) {
  text += '\n';
  const std::size_t width = 2 * static_cast<std::size_t>(depth);
  if (width < sizeof kSpaces) {
    text.append(kSpaces, width);
  } else {
    text.append(width, ' ');
  }
}

void JsonWriter::beginValue() {
  if (afterKey) {
    afterKey = false;
    return;
  }
  if (filled.empty()) {
    // A value at the base level: the document itself, or an element of an
    // array whose brackets are written elsewhere.
    if (started) text += ',';
    if (started || base > 0) newline(base);
    started = true;
    return;
  }
  if (filled.back()) text += ',';
  filled.back() = true;
  newline(base + static_cast<int>(filled.size()));
}

void JsonWriter::quoted(const char* value, std::size_t size) {
  text += '"';
  // The bytes between escapes are appended a run at a time.
  for (std::size_t run = 0; run < size;) {
    const std::size_t i = nextToEscape(value, run, size);
    text.append(value + run, i - run);
    if (i == size) break;
    run = i + 1;
    const char c = value[i];
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else {
      text += "\\u00";
      appendHex(static_cast<unsigned char>(c), 2, &text);
    }
  }
  text += '"';
}

JsonWriter& JsonWriter::key(const char* name) {
  beginValue();
  quoted(name, std::strlen(name));
  text += ": ";
  afterKey = true;
  return *this;
}

void JsonWriter::open(char bracket) {
  beginValue();
  text += bracket;
  filled.push_back(false);
}

void JsonWriter::close(char bracket) {
  const bool any = filled.back();
  filled.pop_back();
  if (any) newline(base + static_cast<int>(filled.size()));
  text += bracket;
}

JsonWriter& JsonWriter::beginObject() {
  open('{');
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  open('[');
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::string(const std::string& value) {
  beginValue();
  quoted(value.data(), value.size());
  return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  beginValue();
  appendDecimal(value, &text);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beginValue();
  text += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  beginValue();
  text += "null";
  return *this;
}

std::string JsonWriter::take() {
  std::string taken;
  taken.swap(text);
  return taken;
}

std::string hexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}
