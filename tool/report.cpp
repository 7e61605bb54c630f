#include "report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "formatted.h"
#include "messages.h"

Reporter::Reporter(Console console, Language language) : console(console), language(language) {
  std::clearerr(stdout);
  std::clearerr(stderr);
}

Text Reporter::spoken(const Text& text) const {
  if (language == Language::kEnglish && text.english != nullptr) {
    return Text{text.english, text.english, text.english};
  }
  return text;
}

// Keeps the reason of the first failed write to standard output.
void Reporter::noteOutputError() {
  if (outputErrno == 0) {
    outputErrno = errno != 0 ? errno : EIO;
  }
}

void Reporter::flushOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    noteOutputError();
  }
}

void Reporter::vtell(const Text& text, std::va_list arguments) {
  flushOutput();
  if (!writeText(console, stderr, spoken(text), arguments)) {
    errorStreamFailed = true;
  }
}

// The texts are printf formats of the message table.
void Reporter::sayText(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  errno = 0;
  if (!writeText(console, stdout, spoken(text), arguments)) {
    noteOutputError();
  }
  va_end(arguments);
}

void Reporter::tellText(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  vtell(text, arguments);
  va_end(arguments);
}

void Reporter::failText(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  vtell(text, arguments);
  va_end(arguments);
  ++failureCount;
}

void Reporter::sayBytes(const std::string& bytes) {
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    noteOutputError();
  }
}

// A write a line, as a message of each line would make: a failed write
// loses the rest of its line only, and the lines after it are tried as
// they would be.
void Reporter::sayLines(const std::string& lines) {
  const char* at = lines.data();
  const char* const end = at + lines.size();
  while (at < end) {
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* next = newline != nullptr ? static_cast<const char*>(newline) + 1 : end;
    errno = 0;
    if (!writeArguments(console, stdout, at, static_cast<std::size_t>(next - at))) {
      noteOutputError();
    }
    at = next;
  }
}

int Reporter::failures() const { return failureCount + (errorStreamFailed ? 1 : 0); }

bool Reporter::outputFailed() const { return outputErrno != 0; }

void Reporter::finishOutput() {
  flushOutput();
  if (outputErrno != 0) {
    tell(kStdoutErrorMessage, std::strerror(outputErrno));
    ++failureCount;
  }
}

namespace report_internal {

std::string utf8Text(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  std::string made = formatted(text.utf8, arguments);
  va_end(arguments);
  return made;
}

}  // namespace report_internal
