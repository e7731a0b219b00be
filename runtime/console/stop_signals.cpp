/*
 * Collects stop signals on a dedicated thread that also works as a periodic timer for the caller's
 * flag. The constructor prepares mask and dispositions before starting Watch; the destructor ends
 * the thread before restoring them.
 */
#include "runtime/console/stop_signals.h"

#include <pthread.h>

#include <cerrno>

namespace rt {

StopSignals::StopSignals(std::atomic<bool>& due, std::chrono::milliseconds period)
    : due_(due), period_(period) {
  sigemptyset(&stopSet_);
  sigaddset(&stopSet_, SIGINT);
  sigaddset(&stopSet_, SIGTERM);
  sigaddset(&stopSet_, SIGHUP);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
  // Blocked before the thread starts, so that it inherits the mask and sigtimedwait can collect
  // the signals.
  pthread_sigmask(SIG_BLOCK, &stopSet_, &previousMask_);
  thread_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
  // Watch notices this after its current wait, so the join can take up to about one period.
  stop_.store(true, std::memory_order_relaxed);
  thread_.join();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  sigaction(SIGPIPE, &previousPipe_, nullptr);
}

const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

void StopSignals::Watch() {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(period_).count();
  const timespec wait{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
  while (!stop_.load(std::memory_order_relaxed)) {
    const int signal = sigtimedwait(&stopSet_, nullptr, &wait);
    if (signal > 0) {
      // The first signal is kept; later ones only raise the count.
      if (received_.load(std::memory_order_relaxed) == 0) received_.store(signal, std::memory_order_release);
      count_.fetch_add(1, std::memory_order_release);
    }
    // Reached after a timeout as well as a signal.
    due_.store(true, std::memory_order_relaxed);
  }
}

}  // namespace rt
