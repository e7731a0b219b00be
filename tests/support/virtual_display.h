#pragma once
// For end-to-end tests that start a built program in a real window: a child
// process handle, and an X server of the test's own (Xvfb) on a display
// number of its own, so that tests running at the same time never share or
// fight over a display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

inline bool OnPath(const char* tool) {
  const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Output of a shell command, trailing line ends removed.
inline std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A child process with environment additions and its output thrown away;
// terminated when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  // keepFd stays open in the child (for Xvfb's -displayfd).
  void Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             int keepFd = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  // True when the process ended on its own within the time.
  bool WaitExit(std::chrono::milliseconds limit, int* status) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Ended(status)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // True once the process has ended; its wait status goes to `status`.
  bool Ended(int* status) {
    if (pid_ > 0 && waitpid(pid_, &endStatus_, WNOHANG) == pid_) pid_ = -1;
    if (pid_ > 0) return false;
    if (status) *status = endStatus_;
    return true;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int endStatus_ = 0;
};

// The id of the first window whose name matches `pattern` (an xdotool
// search), waiting while `program` runs, up to three minutes: a loaded machine
// (sanitizer builds, every core busy) may take long to start a Qt program.
// Empty when none appeared; `why` then says whether the program had ended.
inline std::string WaitForWindow(const std::string& env, const std::string& pattern,
                                 ChildProcess& program, std::string* why) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (std::chrono::steady_clock::now() < end) {
    const std::string window =
        Capture(env + "xdotool search --name '" + pattern + "' 2>/dev/null | head -1");
    if (!window.empty()) return window;
    int status = 0;
    if (program.Ended(&status)) {
      *why = "the program ended before its window appeared, wait status " + std::to_string(status);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  *why = "no window named '" + pattern + "' within three minutes";
  return {};
}

// Xvfb on a display of the test's own, ready for clients.
class VirtualDisplay {
 public:
  // False when no server came up within the time. The display numbers come
  // from the test process's id, not from the server's search for the lowest
  // free one: a number whose server another test has just stopped is not
  // taken at once by a new server, whose socket the old one's cleanup could
  // still remove (a program then finds no display). A number that is taken,
  // or a server that no client reaches, is given up for the next one.
  bool Start(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    const int first = 1000 + static_cast<int>(getpid() % 4000) * 8;
    for (int number = first; number < first + 8 && std::chrono::steady_clock::now() < end;
         ++number) {
      if (StartOn(number, end) &&
          std::system((Env() + "xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0)
        return true;
      server_.Stop();
      name_.clear();
    }
    return false;
  }

  const std::string& Name() const { return name_; }
  // Prefix for shell commands that talk to this display ("DISPLAY=:3 ").
  std::string Env() const { return "DISPLAY=" + name_ + " "; }

 private:
  // Xvfb on display `number`, which reports the number on a pipe once it
  // accepts clients; false when it ended or stayed silent until `end`.
  bool StartOn(int number, std::chrono::steady_clock::time_point end) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string display = ":";
    display += std::to_string(number);
    server_.Start({"Xvfb", display, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   "1280x1024x24", "-nolisten", "tcp"},
                  {}, fds[1]);
    close(fds[1]);
    std::string reported;
    while (std::chrono::steady_clock::now() < end) {
      pollfd ready{fds[0], POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      reported += c;
    }
    close(fds[0]);
    if (reported.empty()) return false;
    name_ = ":" + reported;
    return true;
  }

  ChildProcess server_;
  std::string name_;
};

}  // namespace test_support
