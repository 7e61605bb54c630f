#include "scratch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace d88 {
namespace {

std::atomic<int> scratchCounter{0};

int processId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ScratchDir::ScratchDir() {
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    dir = base /
          ("d88cut-test-" + std::to_string(processId()) + "-" + std::to_string(scratchCounter++));
    if (fs::create_directory(dir)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir, ec);
}

std::string ScratchDir::put(const std::string& name, const Bytes& bytes) const {
  std::string path = (dir / name).string();
  writeFile(path, bytes);
  return path;
}

std::vector<std::string> ScratchDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string toolPath() { return D88CUT_TOOL_PATH; }

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::error_code ignored;
    if (!dir.empty() && fs::exists(fs::path(dir) / program, ignored)) return true;
  }
  return false;
}

namespace {

// Where a run's standard output and error go: files beside the work
// directory, so that it holds nothing but what the tool writes.
struct Capture {
  std::string out;
  std::string err;
};

Capture captureFiles(const fs::path& workDir) {
  static std::atomic<int> runCounter{0};
  const std::string stem = workDir.string() + ".run" + std::to_string(runCounter++);
  return {stem + ".out", stem + ".err"};
}

RunResult collect(int status, const Capture& capture) {
  RunResult result;
  result.status = status;
  result.out = slurp(capture.out);
  result.err = slurp(capture.err);
  fs::remove(capture.out);
  fs::remove(capture.err);
  return result;
}

}  // namespace

#ifndef _WIN32
RunResult runTool(const fs::path& workDir, const std::vector<std::string>& args,
                  long long fileSizeLimit) {
  RunOptions options;
  options.fileSizeLimit = fileSizeLimit;
  return runProgram(workDir, toolPath(), args, options);
}

namespace {

// The environment a run gets: this process's, in the C locale (the
// one-argument run's texts in Shift_JIS) and GNU option order, with the
// test's own variables over it.
std::vector<std::string> childEnvironment(
    const std::vector<std::pair<std::string, std::string>>& chosen) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    const std::string name = text.substr(0, text.find('='));
    if (name != "LC_ALL" && name != "POSIXLY_CORRECT") environment.push_back(text);
  }
  environment.emplace_back("LC_ALL=C");
  // As setenv would: a name given again replaces what it had.
  for (const auto& [name, value] : chosen) {
    const std::string prefix = name + "=";
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&prefix](const std::string& e) {
                                       return e.compare(0, prefix.size(), prefix) == 0;
                                     }),
                      environment.end());
    environment.push_back(prefix + value);
  }
  return environment;
}

// `program` as execve(2) takes it: a name without a slash found on PATH.
std::string executablePath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

// A pipe whose reading end is already closed: every write to the other
// end fails (EPIPE, or SIGPIPE).
int brokenPipe() {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  ::close(ends[0]);
  return ends[1];
}

}  // namespace

RunResult runProgram(const fs::path& workDir, const std::string& program,
                     const std::vector<std::string>& args, const RunOptions& options) {
  const Capture capture = captureFiles(workDir);

  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argvStrings.size() + 1);
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  int master = -1;
  std::string terminal;
  if (options.terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      throw std::runtime_error("no terminal");
    }
    terminal = ptsname(master);
  }

  // All the child needs is made before the fork: a child of a process with
  // other threads (the concurrent-run tests) must not allocate, since
  // another thread may have held the allocator's lock at the fork.
  std::vector<std::string> environmentStrings = childEnvironment(options.environment);
  std::vector<char*> environment;
  environment.reserve(environmentStrings.size() + 1);
  for (std::string& e : environmentStrings) environment.push_back(e.data());
  environment.push_back(nullptr);
  const std::string executable = executablePath(program);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = ::open(capture.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(capture.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (options.terminal) {
      setsid();
      out = err = ::open(terminal.c_str(), O_RDWR);
      struct termios raw {};
      if (out < 0 || tcgetattr(out, &raw) != 0) _exit(127);
      cfmakeraw(&raw);
      tcsetattr(out, TCSANOW, &raw);
    }
    if (!options.stdoutPath.empty()) out = ::open(options.stdoutPath.c_str(), O_WRONLY);
    if (options.stdoutBrokenPipe) out = brokenPipe();
    if (options.stderrBrokenPipe) err = brokenPipe();
    if (options.mergeOutput) err = out;
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workDir.c_str()) != 0) {
      _exit(127);
    }
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    signal(SIGPIPE, SIG_DFL);  // a runner that ignores it would hide what the tool does
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, options.fileSizeSignal ? SIG_DFL : SIG_IGN);
      struct rlimit limit {};
      limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
      limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
    if (options.runAsUser >= 0) {
      if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.runAsUser)) != 0 ||
          setuid(static_cast<uid_t>(options.runAsUser)) != 0) {
        _exit(127);
      }
    }
    execve(executable.c_str(), argv.data(), environment.data());
    _exit(127);
  }
  std::string received;
  if (master >= 0) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(master, buffer, sizeof buffer)) > 0) {  // EIO once the tool has gone
      received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
  }
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("waitpid failed");
  RunResult result =
      collect(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus), capture);
  if (master >= 0) result.out = received;
  return result;
}
#endif

#ifdef _WIN32
RunResult runTool(const fs::path& workDir, const std::vector<std::string>& args,
                  long long fileSizeLimit) {
  if (fileSizeLimit >= 0) throw std::runtime_error("no file-size limit on Windows");
  const Capture capture = captureFiles(workDir);
  const std::string tool = toolPath();
  // A process inherits every inheritable handle open when it starts: runs
  // started from several threads at once would hold each other's capture
  // files open. One start at a time, its handles closed before the next.
  static std::mutex starting;
  std::unique_lock<std::mutex> startLock(starting);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto create = [&](const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = create(capture.out);
  HANDLE err = create(capture.err);
  HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The arguments are UTF-8: the tool gets them as UTF-16, any name intact.
  const auto wide = [](const std::string& utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return text;
  };
  std::wstring command = L"\"" + wide(tool) + L"\"";
  for (const std::string& a : args) command += L" \"" + wide(a) + L"\"";
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring dir = workDir.wstring();
  const std::wstring program = wide(tool);
  // Under wine a start can fail for a moment while many processes start
  // at once: it is tried a few times before the test is failed.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             dir.c_str(), &startup, &process);
  }
  const DWORD startError = started ? 0 : GetLastError();
  CloseHandle(out);
  CloseHandle(err);
  CloseHandle(in);
  startLock.unlock();
  if (!started) {
    throw std::runtime_error("cannot start " + tool + " (error " + std::to_string(startError) +
                             ")");
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return collect(static_cast<int>(code), capture);
}
#endif

std::string consoleText(const std::string& text) {
#ifdef _WIN32
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
#else
  return text;
#endif
}

std::string firstDifference(const Bytes& expected, const Bytes& got) {
  const std::size_t common = std::min(expected.size(), got.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (expected[i] != got[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "offset %zu: expected 0x%02X, got 0x%02X", i, expected[i],
                    got[i]);
      return text;
    }
  }
  if (expected.size() != got.size()) {
    return "length: expected " + std::to_string(expected.size()) + ", got " +
           std::to_string(got.size());
  }
  return "";
}

}  // namespace d88
