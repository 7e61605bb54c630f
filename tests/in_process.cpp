/*
 * Runs a main-style function inside the calling process and hands back its exit status, its
 * captured output and the files it left. runJob writes the image to a scratch directory and gives
 * runCaptured an empty subdirectory to work in; runCaptured swaps the current directory and both
 * standard streams around the call. All of these belong to the whole process, so two runs must not
 * overlap in time.
 */
#include "in_process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "d88cut.h"
#include "scratch.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fileno _fileno
#define close _close
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace d88 {
namespace {

// Points a standard stream at a file for the lifetime of the object.
class Redirect {
 public:
  // The flush comes first so that bytes already buffered go to the old target, not into the file;
  // the duplicate keeps that target open for the destructor.
  Redirect(std::FILE* stream, const fs::path& to)
      : stream(stream), saved((std::fflush(stream), dup(fileno(stream)))) {
    std::FILE* target = std::fopen(to.string().c_str(), "wb");
    if (saved < 0 || target == nullptr || dup2(fileno(target), fileno(stream)) < 0) {
      throw std::runtime_error("cannot redirect a standard stream");
    }
    // After dup2 the stream's own descriptor also refers to the open file, so closing this one
    // leaves the redirection in place.
    std::fclose(target);
#ifdef _WIN32
    // Text mode, as the tool's standard streams are on a console.
    _setmode(fileno(stream), _O_TEXT);
#endif
  }
  ~Redirect() {
    // Buffered output must reach the file before the descriptor is pointed back, or it would come
    // out on the restored stream.
    std::fflush(stream);
    dup2(saved, fileno(stream));
    close(saved);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  std::FILE* stream;
  int saved;
};

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

JobResult runCaptured(const fs::path& work, const std::vector<std::string>& args,
                      const std::function<int(int, char**)>& run) {
#ifndef _WIN32
  // The one-argument run of the C locale: its texts in Shift_JIS. (The
  // tool reads the locale at the start of each run.)
  setenv("LC_ALL", "C", 1);
#endif
  // Kept apart from `work`, so that the capture files do not turn up in result.files.
  const ScratchDir capture;
  std::vector<std::string> arguments = {"d88cut"};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // These pointers lead into `arguments`, which must not change size until the run is over. The
  // null that follows is argv[argc] and is not counted in argc.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path before = fs::current_path();
  JobResult result;
  {
    fs::current_path(work);
    Redirect out(stdout, capture.path() / "out.txt");
    Redirect err(stderr, capture.path() / "err.txt");
    result.status = run(static_cast<int>(arguments.size()), argv.data());
  }
  // Restored before `work` is listed below, so that a relative path names the same directory as it
  // did for the caller.
  fs::current_path(before);
  // Read after the block has ended, when the Redirect destructors have flushed the last of the
  // output.
  result.out = text(readFile((capture.path() / "out.txt").string()));
  result.err = text(readFile((capture.path() / "err.txt").string()));
  // Looks at the top level only: subdirectories and what they hold are left out.
  for (const auto& entry : fs::directory_iterator(work)) {
    if (entry.is_regular_file()) {
      result.files[entry.path().filename().string()] = readFile(entry.path().string());
    }
  }
  return result;
}

JobResult runJob(const Bytes& imageBytes) {
  ScratchDir dir;
  std::string path = dir.put("image.d88", imageBytes);
  const fs::path work = dir.path() / "work";
  fs::create_directory(work);
  JobResult result =
      runCaptured(work, {path}, [](int argc, char** argv) { return runD88cut(argc, argv); });
  result.image = path;
  return result;
}

}  // namespace d88
