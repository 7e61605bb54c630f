#include "report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "messages.h"

namespace {

int failureCount = 0;
// The first error met writing standard output, 0 if none.
int outputErrno = 0;

void noteOutputError() {
  if (outputErrno == 0 && std::ferror(stdout) != 0) {
    outputErrno = errno != 0 ? errno : EIO;
  }
}

void flushOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    noteOutputError();
  }
}

void vtell(const char* format, std::va_list arguments) {
  flushOutput();
  std::vfprintf(stderr, format, arguments);
}

}  // namespace

void say(const char* text) {
  errno = 0;
  if (std::fputs(text, stdout) == EOF) {
    noteOutputError();
  }
}

void sayLine(const char* prefix, const char* name) {
  say(prefix);
  say(name);
  say("\n");
}

// The messages are printf formats of the message table.
void tell(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, format);
  vtell(format, arguments);
  va_end(arguments);
}

void fail(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list arguments;
  va_start(arguments, format);
  vtell(format, arguments);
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
  noteOutputError();
  if (outputErrno != 0) {
    std::fprintf(stderr, kStdoutErrorMessage, std::strerror(outputErrno));
    ++failureCount;
  }
}
