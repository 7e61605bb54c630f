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

void Reporter::sayLines(const std::string& lines) {
  errno = 0;
  if (!lines.empty() && !writeArguments(console, stdout, lines.data(), lines.size())) {
    noteOutputError();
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
