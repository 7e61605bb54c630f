#include "report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "formatted.h"
#include "messages.h"

namespace {

Language spokenLanguage = Language::kJapanese;
int failureCount = 0;
// The first error met writing standard output, 0 if none.
int outputErrno = 0;
// Whether a write to standard error failed (a closed pipe, a full disk):
// nothing can tell it, but the run must not end as if all were said.
bool errorStreamFailed = false;

// Keeps the reason of the first failed write to standard output.
void noteOutputError() {
  if (outputErrno == 0) {
    outputErrno = errno != 0 ? errno : EIO;
  }
}

// The text to write in the run's language.
Text inLanguage(const Text& text) {
  if (spokenLanguage == Language::kEnglish && text.english != nullptr) {
    return Text{text.english, text.english, text.english};
  }
  return text;
}

void flushOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    noteOutputError();
  }
}

void vtell(const Text& text, std::va_list arguments) {
  flushOutput();
  if (!writeText(stderr, inLanguage(text), arguments)) {
    errorStreamFailed = true;
  }
}

}  // namespace

namespace report_internal {

// The texts are printf formats of the message table.
void sayText(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  errno = 0;
  if (!writeText(stdout, inLanguage(text), arguments)) {
    noteOutputError();
  }
  va_end(arguments);
}

void tellText(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  vtell(text, arguments);
  va_end(arguments);
}

void failText(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  vtell(text, arguments);
  va_end(arguments);
  ++failureCount;
}

std::string utf8Text(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  std::string made = formatted(inLanguage(text).utf8, arguments);
  va_end(arguments);
  return made;
}

}  // namespace report_internal

void setLanguage(Language language) { spokenLanguage = language; }

void sayBytes(const std::string& bytes) {
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    noteOutputError();
  }
}

int failures() { return failureCount + (errorStreamFailed ? 1 : 0); }

bool outputFailed() { return outputErrno != 0; }

void resetFailures() {
  failureCount = 0;
  outputErrno = 0;
  errorStreamFailed = false;
  std::clearerr(stdout);
  std::clearerr(stderr);
}

void finishOutput() {
  flushOutput();
  if (outputErrno != 0) {
    tell(kStdoutErrorMessage, std::strerror(outputErrno));
    ++failureCount;
  }
}
