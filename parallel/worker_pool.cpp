/*
 * Keeps a fixed set of threads and hands them one task at a time. Start stores the task and raises
 * generation_; each thread in WorkerLoop notices the new number, runs the task outside the lock
 * and lowers running_, and the last one signals done_. Stop and pause are atomic flags that tasks
 * read through Checkpoint.
 */
#include "parallel/worker_pool.h"

#include <algorithm>
#include <utility>

namespace parallel {

WorkerPool::WorkerPool(int threads) {
  const int count = std::max(threads, 1);
  threads_.reserve(static_cast<size_t>(count));
  for (int w = 0; w < count; ++w) threads_.emplace_back([this, w] { WorkerLoop(w); });
}

WorkerPool::~WorkerPool() {
  RequestStop();
  Resume();
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    // Set only once running_ is 0: WorkerLoop tests quit_ before the generation, so a worker could
    // otherwise leave without running a started task, and running_ would not reach 0.
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Start(std::function<void(int worker)> task) {
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    task_ = std::move(task);
    stop_.store(false, std::memory_order_relaxed);
    paused_.store(false, std::memory_order_relaxed);
    failure_ = nullptr;
    running_ = Size();
    ++generation_;
  }
  wake_.notify_all();
}

bool WorkerPool::WaitFor(std::chrono::microseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!done_.wait_for(lock, timeout, [this] { return running_ == 0; })) return false;
  // The exchange clears failure_, so a later wait does not throw the same exception again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return true;
}

void WorkerPool::Wait() {
  while (!WaitFor(std::chrono::seconds(1))) {
  }
}

void WorkerPool::RequestStop() {
  stop_.store(true, std::memory_order_relaxed);
  // Parked workers wake up to see the stop.
  std::lock_guard lock(mutex_);
  // Taking the mutex after the store closes a gap: a worker between its test and its sleep holds
  // the mutex, so the notification cannot fall in between and be lost.
  wake_.notify_all();
}

void WorkerPool::Pause() { paused_.store(true, std::memory_order_relaxed); }

void WorkerPool::Resume() {
  {
    std::lock_guard lock(mutex_);
    paused_.store(false, std::memory_order_relaxed);
  }
  wake_.notify_all();
}

int WorkerPool::Parked() const {
  std::lock_guard lock(mutex_);
  return parked_;
}

int WorkerPool::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void WorkerPool::WaitWhilePaused() {
  std::unique_lock lock(mutex_);
  ++parked_;
  wake_.wait(lock, [this] {
    return !paused_.load(std::memory_order_relaxed) || stop_.load(std::memory_order_relaxed);
  });
  --parked_;
}

void WorkerPool::WorkerLoop(int worker) {
  uint64_t seen = 0;
  for (;;) {
    std::function<void(int)>* task = nullptr;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      // A pointer is enough, since Start replaces task_ only when running_ is 0.
      task = &task_;
    }
    std::exception_ptr failure;
    try {
      (*task)(worker);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      // Only the first failure is kept; those of other workers in the same task are dropped.
      if (failure && !failure_) failure_ = failure;
      if (--running_ == 0) done_.notify_all();
    }
  }
}

}  // namespace parallel
