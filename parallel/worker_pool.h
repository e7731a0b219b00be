#pragma once
// One team of worker threads for engine work: the survey's squares, the
// generator's squares, the optimizer's searches. Workers run engine code only
// (no runtime call, no window, no file); the owning thread keeps the runtime,
// handles events and merges what the workers publish.
//
// Use: Start(task) runs task(worker) once on each worker 0..Size()-1 and
// returns at once; the owner then calls WaitFor in short steps, doing its own
// work between them, until every worker has returned. A long task calls
// Checkpoint() often (per square, and from the square core's poll): it blocks
// while the owner holds the team paused and returns true once the owner asked
// it to stop. An exception thrown by a task is kept and rethrown by WaitFor
// on the owner's thread once every worker has returned.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <atomic>
#include <thread>
#include <vector>

namespace parallel {

class WorkerPool {
 public:
  // `threads` workers, at least one.
  explicit WorkerPool(int threads);
  // Asks a running task to stop, waits for it and ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Size() const { return static_cast<int>(threads_.size()); }

  // Runs task(worker) on every worker; the team must be idle (the previous
  // task waited for). Clears the stop request and the pause.
  void Start(std::function<void(int worker)> task);
  // True once every worker has returned from the task (at once when idle);
  // false when `timeout` passed first.
  bool WaitFor(std::chrono::microseconds timeout);
  void Wait();

  // The owner's requests to a running task.
  void RequestStop();
  void Pause();
  void Resume();
  // Workers currently blocked in Checkpoint by a pause.
  int Parked() const;
  // Workers that have not yet returned from the current task.
  int Running() const;

  // For tasks: blocks while paused; true when the task should stop. With no
  // pause and no stop it costs two relaxed loads.
  bool Checkpoint() {
    if (paused_.load(std::memory_order_relaxed)) [[unlikely]] WaitWhilePaused();
    return stop_.load(std::memory_order_relaxed);
  }
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

 private:
  void WorkerLoop(int worker);
  void WaitWhilePaused();

  std::vector<std::thread> threads_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // workers: a new task, a resume, the end
  std::condition_variable done_;  // owner: a worker finished its task
  std::function<void(int)> task_;
  uint64_t generation_ = 0;       // counts Start calls
  int running_ = 0;               // workers still in the current task
  int parked_ = 0;
  bool quit_ = false;
  std::exception_ptr failure_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
};

}  // namespace parallel
