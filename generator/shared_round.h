#pragma once
// A worker's rounds of line balancing, open to the other workers: the owner
// posts a round and runs its tasks, workers with nothing of their own join it
// and take tasks too, and the owner returns once every task has returned.
// Tasks are handed out one at a time from a counter; the square a round
// gives does not depend on who ran which task (core/line_team.h).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/line_team.h"

namespace generator {

class SharedRound final : public core::LineTeam {
 public:
  // `opened(context)` runs on the owner's thread when a round opens, so that
  // idle workers can be woken; `workers` is the team's size.
  void Prepare(void (*opened)(void*), void* context, int workers);

  void RunTasks(int32_t count, core::LineJob& job, const core::SquarePoll& ownerPoll) override;

  // A helper: runs tasks of the open round until none is left; false when no
  // round had a task to give. `poll` is the helper's own, `worker` its index.
  bool Help(const core::SquarePoll& poll, int worker);
  // A round has tasks to give (a hint: Help looks again under the lock).
  bool Open() const { return open_.load(); }
  // The square whose attempt posts the rounds, set by the owner.
  std::atomic<int64_t> square{-1};
  // ORs into `bits` the workers that have joined rounds since the last call
  // (one bit per worker index) and forgets them.
  void TakeHelpers(std::vector<uint64_t>& bits);

 private:
  void RunTaken(core::LineJob& job, int32_t count, const core::SquarePoll& poll);

  void (*opened_)(void*) = nullptr;
  void* context_ = nullptr;
  std::mutex mutex_;
  std::condition_variable done_;  // the owner: the last task has returned, a helper has left
  // Under mutex_.
  core::LineJob* job_ = nullptr;
  int32_t count_ = 0;
  int32_t helpers_ = 0;           // helpers inside the round
  std::vector<uint64_t> joined_;  // helpers since TakeHelpers
  std::atomic<int32_t> next_{0};  // the next task to hand out
  std::atomic<int32_t> finished_{0};
  std::atomic<bool> open_{false};
};

}  // namespace generator
