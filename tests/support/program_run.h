#pragma once
// Runs a built program as a user's shell would, with its standard output and
// standard error captured, optionally in a given folder and without any
// display, and reports its exit status (128 + signal when a signal ended it).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/read_all.h"

namespace test_support {

struct ProgramOutcome {
  int status = -1;  // -1: still running when the time was up (then killed)
  std::string out, err;
};

class ProgramRun {
 public:
  ProgramRun() = default;
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!capture_.empty()) std::filesystem::remove_all(capture_, ignored);
  }

  // Starts args[0] in `folder` (empty: the current one) with no display named.
  // Output::ClosedPipe: standard output and error go to a pipe whose reader
  // has gone (as "| head -1" leaves it), so nothing is captured.
  enum class Output { Captured, ClosedPipe };
  void Start(const std::vector<std::string>& args, const std::string& folder = {},
             Output output = Output::Captured) {
    char pattern[] = "/tmp/program_run_XXXXXX";
    capture_ = mkdtemp(pattern);
    const std::string outPath = capture_ + "/out", errPath = capture_ + "/err";
    int pipeEnds[2] = {-1, -1};
    if (output == Output::ClosedPipe && pipe(pipeEnds) != 0) return;
    pid_ = fork();
    if (pid_ != 0) {
      if (pipeEnds[0] >= 0) close(pipeEnds[0]), close(pipeEnds[1]);
      return;
    }
    if (pipeEnds[0] >= 0) {
      close(pipeEnds[0]);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, 0), dup2(pipeEnds[1], 1), dup2(pipeEnds[1], 2);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      Exec(args);
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    Exec(args);
  }

  void Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }

  // Standard output and standard error written so far.
  std::string OutputSoFar() const { return ReadAll(capture_ + "/out"); }
  std::string ErrorSoFar() const { return ReadAll(capture_ + "/err"); }

  ProgramOutcome Wait(std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    ProgramOutcome outcome;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (pid_ > 0) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() >= end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.out = ReadAll(capture_ + "/out");
    outcome.err = ReadAll(capture_ + "/err");
    return outcome;
  }

 private:
  [[noreturn]] static void Exec(const std::vector<std::string>& args) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  pid_t pid_ = -1;
  std::string capture_;
};

// The programs' time stamps ("2026-12-19-08-30-05") of this second and the
// `seconds` after it: result file names that a run started now will choose.
inline std::vector<std::string> ComingTimeStamps(int seconds) {
  std::vector<std::string> stamps;
  const time_t now = time(nullptr);
  for (int i = 0; i <= seconds; ++i) {
    const time_t t = now + i;
    struct tm local {};
    localtime_r(&t, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
    stamps.push_back(text);
  }
  return stamps;
}

inline ProgramOutcome RunProgram(const std::vector<std::string>& args,
                                 const std::string& folder = {}) {
  ProgramRun run;
  run.Start(args, folder);
  return run.Wait();
}

}  // namespace test_support
