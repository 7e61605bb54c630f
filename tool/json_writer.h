// A JSON document written as it is built: objects and arrays indented by
// two spaces, one member or element a line, keys in the order written,
// "[]" and "{}" for empty ones (the layout Python's json.dumps(indent=2)
// gives). Strings are taken as UTF-8 and escaped as JSON requires.
#ifndef D88CUT_TOOL_JSON_WRITER_H
#define D88CUT_TOOL_JSON_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class JsonWriter {
 public:
  // A writer whose first value starts `depth` levels in (a part of a
  // document written in pieces).
  explicit JsonWriter(int depth = 0);

  // Before a member of an object: its key.
  JsonWriter& key(const char* name);
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& string(const std::string& value);
  JsonWriter& number(std::int64_t value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();

  // What has been written so far; taking it leaves the writer empty, at the
  // same place in the document (the next value gets its comma).
  std::string take();
  // What has been written since the writer was last emptied.
  const std::string& written() const { return text; }
  // Empties the writer as take() does, its string keeping its room for the
  // next part.
  void clear() { text.clear(); }

 private:
  // Starts a value: the comma after the one before it and the line break
  // and indentation, unless it follows its key.
  void beginValue();
  void open(char bracket);
  void close(char bracket);
  void newline(int depth);
  // Appends the `size` bytes at `value` in quotes, escaped.
  void quoted(const char* value, std::size_t size);

  std::string text;
  // Per open object or array: whether it holds a value yet.
  std::vector<bool> filled;
  int base;
  bool afterKey = false;
  bool started = false;  // a value at the base level was written
};

// `bytes` as lowercase hex digits, two a byte.
std::string hexOf(const std::string& bytes);

#endif  // D88CUT_TOOL_JSON_WRITER_H
