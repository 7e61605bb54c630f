#include "report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "messages.h"

namespace {

int failureCount = 0;
// The first error met writing standard output, 0 if none.
int outputErrno = 0;

// Keeps the reason of the first failed write to standard output.
void noteOutputError() {
  if (outputErrno == 0) {
    outputErrno = errno != 0 ? errno : EIO;
  }
}

void flushOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    noteOutputError();
  }
}

void vtell(const Text& text, std::va_list arguments) {
  flushOutput();
  writeText(stderr, text, arguments);
}

}  // namespace

// The texts are printf formats of the message table.
void say(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  errno = 0;
  if (!writeText(stdout, text, arguments)) {
    noteOutputError();
  }
  va_end(arguments);
}

void tell(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  vtell(text, arguments);
  va_end(arguments);
}

void fail(Text text, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, text);
  vtell(text, arguments);
  va_end(arguments);
  ++failureCount;
}

int failures() { return failureCount; }

void resetFailures() {
  failureCount = 0;
  outputErrno = 0;
  std::clearerr(stdout);
}

void finishOutput() {
  flushOutput();
  if (outputErrno != 0) {
    tell(kStdoutErrorMessage, std::strerror(outputErrno));
    ++failureCount;
  }
}
