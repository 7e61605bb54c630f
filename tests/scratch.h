// Test support: a fresh directory per test, removed afterwards, and a black
// box run of the d88cut command in it.
#ifndef D88CUT_TESTS_SCRATCH_H
#define D88CUT_TESTS_SCRATCH_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "d88_builder.h"

namespace d88 {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return dir; }
  // Writes bytes to a file of the directory and returns its path.
  std::string put(const std::string& name, const Bytes& bytes) const;
  // The names of the directory's entries, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path dir;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the d88cut command in `workDir` with the given arguments (argv[1]...),
// capturing its exit status, standard output and standard error.
RunResult runTool(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                  long long fileSizeLimit = -1);

#ifndef _WIN32
// How runProgram sets up the process it starts.
struct RunOptions {
  long long fileSizeLimit = -1;   // RLIMIT_FSIZE in bytes, if 0 or more
  bool fileSizeSignal = false;    // with a limit, SIGXFSZ at its default (kills) not ignored
  std::string stdoutPath;         // standard output to this file instead of the capture
  bool stdoutBrokenPipe = false;  // standard output a pipe nobody reads
  bool stderrBrokenPipe = false;  // standard error such a pipe
  bool mergeOutput = false;       // standard error into standard output's capture
  int umask = -1;                 // the umask, if 0 or more
  int runAsUser = -1;             // run as this user and group ID (root only)
  // Standard output and error on a new terminal (raw: no CR added), what it
  // receives returned as `out`.
  bool terminal = false;
  // Variables to set, after LC_ALL=C and without POSIXLY_CORRECT.
  std::vector<std::pair<std::string, std::string>> environment;
};

// The same for any program (found on PATH where `program` has no slash),
// as the first of whose arguments `program` itself is passed. A run ended by
// a signal gives status 128 + the signal's number. SIGPIPE is at its
// default in the program, whatever the test runner does with it.
RunResult runProgram(const std::filesystem::path& workDir, const std::string& program,
                     const std::vector<std::string>& args, const RunOptions& options = {});
#endif

// Whether a program of that name is in a directory of PATH (POSIX).
bool onPath(const std::string& program);

// The path of the d88cut command under test.
std::string toolPath();

// Text as the tool's console streams give it: on Windows, where they are in
// text mode, every line ends in CR LF.
std::string consoleText(const std::string& text);

// Describes the first difference of two byte strings, or "" if equal.
std::string firstDifference(const Bytes& expected, const Bytes& got);

}  // namespace d88

#endif  // D88CUT_TESTS_SCRATCH_H
