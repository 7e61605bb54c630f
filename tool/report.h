// What the tool says on its standard streams: progress on standard output,
// messages on standard error, each in the stream's encoding (console.h),
// and the failures that decide the exit status.
#ifndef D88CUT_TOOL_REPORT_H
#define D88CUT_TOOL_REPORT_H

#include <cstdarg>
#include <string>

#include "console.h"
#include "language.h"
#include "text.h"

namespace report_internal {
// The untyped core of Reporter::textOf: reached only through it, which
// holds each call to the argument types of its message.
std::string utf8Text(Text text, ...);
// Args as they stand, but not deduced from a call: the message decides.
template <typename T>
struct Argument {
  using Type = T;
};
}  // namespace report_internal

// The standard streams of one run: owned by the entry point, handed down
// by reference. Starting one clears the streams' error flags. In English a
// message is written in its English form (ASCII, so one for every
// encoding) where the table gives one, else in its one text (ASCII: a
// command line's words, "cutting ...").
class Reporter {
 public:
  explicit Reporter(Console console, Language language = Language::kJapanese);

  // Writes a message of the table (a printf format, with its arguments) to
  // standard output.
  template <typename... Args>
  void say(const Message<Args...>& message,
           typename report_internal::Argument<Args>::Type... arguments) {
    sayText(message.text, arguments...);
  }

  // Writes a message to standard error, standard output flushed first so
  // that a log of both keeps their order.
  template <typename... Args>
  void tell(const Message<Args...>& message,
            typename report_internal::Argument<Args>::Type... arguments) {
    tellText(message.text, arguments...);
  }

  // The same, counted as a failure: the run ends with status 1.
  template <typename... Args>
  void fail(const Message<Args...>& message,
            typename report_internal::Argument<Args>::Type... arguments) {
    failText(message.text, arguments...);
  }

  // The text standard error would get for the message, in UTF-8 whatever
  // its encoding, the arguments as given (for a message the JSON listing
  // keeps too).
  template <typename... Args>
  std::string textOf(const Message<Args...>& message,
                     typename report_internal::Argument<Args>::Type... arguments) const {
    return report_internal::utf8Text(spoken(message.text), arguments...);
  }

  // Writes `bytes` to standard output as they are, whatever its encoding
  // (the JSON listing, UTF-8 always).
  void sayBytes(const std::string& bytes);

  // Writes `lines` (ASCII, with paths and names in the form
  // argumentsAreUtf8() gives them, each line ending in a newline) to
  // standard output as a message "%s\n" of each line would write them,
  // a failed write included: the text listing, made without printf.
  void sayLines(const std::string& lines);

  // The failures so far; a failed write to standard error counts as one.
  int failures() const;

  // Whether a write to standard output has failed in this run.
  bool outputFailed() const;

  // Flushes standard output at the end of a run; a write error there (from
  // this flush or any before) is reported once and counted as a failure.
  void finishOutput();

  // Whether the paths and names shown with the texts are to be UTF-8.
  bool argumentsAreUtf8() const { return ::argumentsAreUtf8(console); }

 private:
  // The untyped cores of say, tell and fail: reached only through them,
  // which hold each call to the argument types of its message (by value:
  // va_start takes no reference).
  void sayText(Text text, ...);
  void tellText(Text text, ...);
  void failText(Text text, ...);
  void vtell(const Text& text, std::va_list arguments);
  void flushOutput();
  void noteOutputError();
  // The text to write in the run's language.
  Text spoken(const Text& text) const;

  Console console;
  Language language;
  int failureCount = 0;
  // The first error met writing standard output, 0 if none.
  int outputErrno = 0;
  // Whether a write to standard error failed (a closed pipe, a full disk):
  // nothing can tell it, but the run must not end as if all were said.
  bool errorStreamFailed = false;
};

#endif  // D88CUT_TOOL_REPORT_H
