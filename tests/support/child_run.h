#pragma once
// Runs a program object in a child process of the test, as the program's
// main() would run it: with its standard output and error going to
// "stdout.txt" and "stderr.txt" in the current folder. For tests whose run
// ends the process (a stop signal, an exit status, a file size limit).
#include <functional>

namespace test_support {

struct ChildEnd {
  bool exited = false;  // ended by _Exit; otherwise by a signal
  int status = -1;      // its exit status, or the signal that ended it
};

// Forks; the child runs `body` and ends with the status it returns (98 when
// its output could not be redirected). Waits for the child.
ChildEnd RunInChild(const std::function<int()>& body);

}  // namespace test_support
