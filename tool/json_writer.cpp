#include "json_writer.h"

#include <cstring>

#include "formatted.h"

JsonWriter::JsonWriter(int depth) : base(depth) {}

void JsonWriter::newline(int depth) {
  text += '\n';
  text.append(2 * static_cast<std::size_t>(depth), ' ');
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
  static const char kDigits[] = "0123456789abcdef";
  text += '"';
  // Bytes that need no escape, appended a run at a time.
  std::size_t run = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = value[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F && c != '"' && c != '\\') continue;
    text.append(value + run, i - run);
    run = i + 1;
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else {
      const char escape[6] = {'\\', 'u', '0', '0', kDigits[byte >> 4], kDigits[byte & 0x0F]};
      text.append(escape, sizeof escape);
    }
  }
  text.append(value + run, size - run);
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
