#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal or SSH session went away) as
// requests to stop, without a signal handler: they are blocked in the
// process's threads (those started later inherit the mask) and one thread of
// this object waits for them with sigtimedwait. Between signals it raises the
// runtime's poll flag at a fixed period, so the inline ProcessEvents looks at
// the request (and the progress) every few milliseconds and costs a load and
// a compare otherwise. SIGPIPE is ignored while the object lives: a closed
// standard output or error then gives EPIPE on write, which the console
// runtime tells once, instead of ending the process.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace rt {

class StopSignals {
 public:
  // Must be created before any other thread of the process is started.
  // Signal dispositions are process-wide state: the object saves the ones it
  // changes and gives them back when it ends.
  StopSignals(std::atomic<bool>& due, std::chrono::milliseconds period);
  ~StopSignals();  // stops the thread and restores the signal mask
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal received (SIGINT, SIGTERM or SIGHUP), 0 while none came.
  int Received() const { return received_.load(std::memory_order_acquire); }
  // How many stop signals came.
  int Count() const { return count_.load(std::memory_order_acquire); }

 private:
  void Watch();

  std::atomic<bool>& due_;
  const std::chrono::milliseconds period_;
  std::atomic<int> received_{0};
  std::atomic<int> count_{0};
  std::atomic<bool> stop_{false};
  sigset_t stopSet_;
  sigset_t previousMask_;
  struct sigaction previousPipe_;
  std::thread thread_;
};

// "SIGTERM" for SIGTERM, and so on for the stop signals.
const char* StopSignalName(int signal);

}  // namespace rt
