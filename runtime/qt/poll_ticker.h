#pragma once
// A background thread that raises a flag at a fixed period. The runtime's
// inline ProcessEvents only reads that flag, so a call with nothing due costs a
// load and a compare, while the window is still looked at every few
// milliseconds during a long computation.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace rt::qt {

class PollTicker {
 public:
  PollTicker(std::atomic<bool>& due, std::chrono::milliseconds period);
  ~PollTicker();  // stops and joins the thread
  PollTicker(const PollTicker&) = delete;
  PollTicker& operator=(const PollTicker&) = delete;

 private:
  void Run();

  std::atomic<bool>& due_;
  const std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace rt::qt
