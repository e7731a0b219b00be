/*
 * Runs one thread that sets the flag after each full period and sleeps in between; clearing the
 * flag is left to its reader.
 */
#include "runtime/qt/poll_ticker.h"

namespace rt::qt {

// thread_ is the last member, so the mutex, the condition variable and stop_ exist before Run uses
// them.
PollTicker::PollTicker(std::atomic<bool>& due, std::chrono::milliseconds period)
    : due_(due), period_(period), thread_([this] { Run(); }) {}

PollTicker::~PollTicker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PollTicker::Run() {
  std::unique_lock lock(mutex_);
  // wait_for returns false when the period ends without a stop; a stop wakes it early, so the
  // destructor need not wait out the period.
  while (!wake_.wait_for(lock, period_, [this] { return stop_; })) {
    due_.store(true, std::memory_order_relaxed);
  }
}

}  // namespace rt::qt
