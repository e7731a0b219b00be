#pragma once
// Runs a piece of a test in a child process and hands back what it reports,
// for work that changes process-wide limits or might block: an alarm ends the
// child after `seconds`, and the report is then "blocked" instead of a hung test.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test_support {

inline std::string ReportFromChild(const std::function<std::string()>& work, unsigned seconds = 5) {
  int report[2];
  if (pipe(report) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(report[0]);
    alarm(seconds);
    const std::string out = work();
    (void)!write(report[1], out.data(), out.size());
    _exit(0);
  }
  close(report[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<size_t>(got));
  }
  close(report[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "child lost";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return "blocked";
  if (!WIFEXITED(status)) return "child failed";
  return said;
}

}  // namespace test_support
