/*
 * Forks so that `body` can end its process without ending the test; the parent waits and decodes
 * the wait status, and a failed fork or wait returns the defaults, false and -1.
 */
#include "tests/support/child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace test_support {

ChildEnd RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("stderr.txt", "w", stderr) || !std::freopen("stdout.txt", "w", stdout))
      std::_Exit(98);
    std::_Exit(body());
  }
  ChildEnd end;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return end;
  end.exited = WIFEXITED(status);
  end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return end;
}

}  // namespace test_support
