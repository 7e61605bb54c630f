// Runs the d88cut job inside the test process, for the fault tests that
// run it thousands of times: same result as the command, without a process
// start per run.
#ifndef D88CUT_TESTS_IN_PROCESS_H
#define D88CUT_TESTS_IN_PROCESS_H

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "d88_builder.h"

namespace d88 {

struct JobResult {
  int status = -1;
  std::string out;
  std::string err;
  std::map<std::string, Bytes> files;  // what the run left in its directory
  std::string image;                   // the image's path, as the run was given it
};

// Runs d88cut on `image` in an empty directory, capturing standard output
// and standard error.
JobResult runJob(const Bytes& image);

// Calls `run` as a program's main (argv[0] "d88cut", then `args`) with
// `work` as the current directory, capturing standard output and standard
// error (in the C locale, as runJob).
JobResult runCaptured(const std::filesystem::path& work, const std::vector<std::string>& args,
                      const std::function<int(int, char**)>& run);

}  // namespace d88

#endif  // D88CUT_TESTS_IN_PROCESS_H
