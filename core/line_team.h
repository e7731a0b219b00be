#pragma once
// The threads that balance the lines of one square together. Balancing from
// kLineRoundsOrder on goes in rounds of independent line tasks (each task a
// line with partners no other task of the round touches, drawing from its
// own generator), so a round may run on any number of threads and still
// give the same square. Without a team the owner runs the tasks itself.
#include <cstdint>

#include "core/square_poll.h"

namespace core {

// The tasks of one round.
class LineJob {
 public:
  // Runs task `task`; `poll` is the running thread's own poll (a helper's
  // poll is not the owner's).
  virtual void RunTask(int32_t task, const SquarePoll& poll) = 0;
  // Asks the tasks still running to give up at their next look.
  virtual void GiveUp() = 0;

 protected:
  ~LineJob() = default;
};

class LineTeam {
 public:
  // Runs job.RunTask(t, ...) once for every t in 0..count-1, on the calling
  // thread and on any helpers, and returns when every task has returned.
  // `ownerPoll` is the calling thread's poll, called while it waits for
  // helpers; when it asks to stop, the job is told to give up.
  virtual void RunTasks(int32_t count, LineJob& job, const SquarePoll& ownerPoll) = 0;

 protected:
  ~LineTeam() = default;
};

}  // namespace core
