/*
 * Splits a round's tasks between its owner and helpers through an atomic counter, with the job
 * pointer and helper count under the mutex. RunTasks returns only when every task has finished and
 * no helper remains inside, so nobody touches the job afterwards. Prepare comes first, as Help
 * marks bits in the array it sizes.
 */
#include "generator/shared_round.h"

#include <algorithm>
#include <chrono>

namespace generator {

void SharedRound::Prepare(void (*opened)(void*), void* context, int workers) {
  opened_ = opened;
  context_ = context;
  // One bit per worker in whole 64-bit words: 65 workers give (65 + 63) / 64 = 2.
  joined_.assign((static_cast<size_t>(std::max(workers, 1)) + 63) / 64, 0);
}

void SharedRound::RunTasks(int32_t count, core::LineJob& job,
                           const core::SquarePoll& ownerPoll) {
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    count_ = count;
    next_.store(0);
    finished_.store(0);
    open_.store(count > 1);
  }
  // A round of one task has nothing to share.
  if (count > 1 && opened_ != nullptr) opened_(context_);
  RunTaken(job, count, ownerPoll);
  std::unique_lock lock(mutex_);
  // The owner keeps polling while it waits, so that a pause holds it and a
  // stop or an attempt that can no longer count ends the helpers' tasks.
  while (finished_.load() < count || helpers_ > 0) {
    if (done_.wait_for(lock, std::chrono::milliseconds(1)) == std::cv_status::timeout) {
      // Helpers need the mutex to leave, and the poll may last as long as a pause.
      lock.unlock();
      if (ownerPoll()) job.GiveUp();
      lock.lock();
    }
  }
  job_ = nullptr;
}

bool SharedRound::Help(const core::SquarePoll& poll, int worker) {
  core::LineJob* job = nullptr;
  int32_t count = 0;
  {
    std::lock_guard lock(mutex_);
    if (job_ == nullptr || next_.load() >= count_) return false;
    job = job_;
    count = count_;
    // Counted under the same lock that found job_ set, so the owner cannot return while this
    // helper uses it.
    ++helpers_;
    joined_[static_cast<size_t>(worker) / 64] |= uint64_t{1} << (worker % 64);
  }
  RunTaken(*job, count, poll);
  {
    std::lock_guard lock(mutex_);
    --helpers_;
  }
  done_.notify_all();
  return true;
}

void SharedRound::RunTaken(core::LineJob& job, int32_t count, const core::SquarePoll& poll) {
  for (;;) {
    const int32_t task = next_.fetch_add(1);
    if (task >= count) {
      open_.store(false);
      return;
    }
    job.RunTask(task, poll);
    if (finished_.fetch_add(1) + 1 == count) {
      // Taking the lock keeps this notice from falling between the owner's check and its wait.
      std::lock_guard lock(mutex_);
      done_.notify_all();
    }
  }
}

void SharedRound::TakeHelpers(std::vector<uint64_t>& bits) {
  std::lock_guard lock(mutex_);
  for (size_t w = 0; w < joined_.size() && w < bits.size(); ++w) {
    bits[w] |= joined_[w];
    joined_[w] = 0;
  }
}

}  // namespace generator
