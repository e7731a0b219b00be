#pragma once
// Morvane's square makers: worker threads balance squares in parallel while
// the main thread, which owns the window and the square file, takes them in
// square order.
//
// Square i draws from its own generator, seeded by core::BlockSeed(seed, i):
// the generator's blocks hold one square each. Square i is then the same
// square whichever worker makes it and however many there are, and taking the
// squares in order makes the square file identical for a seed on any thread
// count. One square per block (rather than a thousand) lets a run of a few
// slow squares (order 100 and more with magic lines take tens of milliseconds
// to seconds each) spread over every core.
//
// The squares go in batches of the program's batch size. A worker claims the
// next batch, waits for that batch's slot in a small ring, makes the batch's
// squares into the slot and marks it ready; the main thread takes the slots in
// batch order and frees each once written. At most Slots() batches are ever
// ahead of the writer, so memory stays a few batches per worker however long
// the run.
//
// Workers call nothing of the window runtime and touch no file. They look at
// the pool's stop and pause requests between squares and inside the balancing
// (the square core's poll), so that a stop or pause takes effect within
// microseconds, even in an attempt that never ends.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/square_state.h"
#include "parallel/worker_pool.h"
#include "runtime/random.h"

namespace generator {

class SquareWorkers {
 public:
  // The ring holds two batches per worker, but fewer where that would take more
  // than this many bytes (always one more than there are workers).
  static constexpr int64_t kRingBytes = int64_t{64} << 20;

  SquareWorkers() = default;
  ~SquareWorkers();
  SquareWorkers(const SquareWorkers&) = delete;
  SquareWorkers& operator=(const SquareWorkers&) = delete;

  // Starts making `count` squares with the options of `options` (order,
  // numbers, magic lines), in batches of `batchSize`, on up to `threads`
  // workers (never more than there are batches). Stops an earlier run first.
  void Start(const core::SquareState& options, uint64_t seed, int threads, int64_t count,
             int32_t batchSize);

  // The next batch in square order once it is ready, waiting at most `wait`;
  // nullptr when it is not ready yet. Its squares lie one after another,
  // Stride() values each, each indexed from 1 as SquareState::Cells are. The
  // batch stays valid until ReleaseBatch. Rethrows a worker's failure.
  const int32_t* TakeBatch(std::chrono::microseconds wait);
  // The batch from TakeBatch is written: its slot goes back to the workers.
  void ReleaseBatch();
  size_t Stride() const { return stride_; }

  // While paused, the workers wait at their next poll.
  void Pause();
  void Resume();
  // Ends the workers (each at its next poll) and waits for them. Safe at any
  // time and more than once.
  void Stop();

  bool Running() const { return pool_ != nullptr; }
  int Threads() const { return static_cast<int>(makers_.size()); }
  int64_t Slots() const { return static_cast<int64_t>(slots_.size()); }
  // Balancing attempts made so far in this run by all workers together (a
  // square without magic lines is one attempt). Read while the workers run.
  uint64_t Attempts() const;
  // Workers waiting because of a pause.
  int PausedWorkers() const { return pool_ ? pool_->Parked() : 0; }

 private:
  // One worker's own square state and generator, and the attempts it
  // publishes, on cache lines of its own.
  struct alignas(64) Maker {
    explicit Maker(SquareWorkers& owner) : owner(owner), square(random) {}
    SquareWorkers& owner;
    rt::RandomSource random;
    core::SquareState square;
    alignas(64) std::atomic<uint64_t> attempts{0};
  };
  struct Slot {
    std::vector<int32_t> cells;
    int64_t readyBatch = -1;  // the batch the slot holds once that is ready
  };

  void Work(Maker& maker);
  // Claims the next batch and waits for its slot; -1 when there is none or the
  // run stops.
  int64_t ClaimBatch();
  // The poll of a worker's square state: publishes its attempts, waits while
  // paused; true when the run stops.
  static bool PollWorker(void* context);
  void EndWorkers();

  std::unique_ptr<parallel::WorkerPool> pool_;
  std::vector<std::unique_ptr<Maker>> makers_;
  std::vector<Slot> slots_;
  size_t stride_ = 0;
  uint64_t seed_ = 0;
  int64_t count_ = 0;
  int64_t batchSize_ = 1;
  int64_t batchCount_ = 0;

  std::mutex mutex_;
  std::condition_variable slotFreed_;   // workers wait for their batch's slot
  std::condition_variable batchReady_;  // the main thread waits for its batch
  int64_t nextBatch_ = 0;  // the next batch a worker claims
  int64_t taken_ = 0;      // batches the main thread has written and released
  bool ending_ = false;    // Stop: workers waiting for a slot give up
};

}  // namespace generator
