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
// A worker claims the next run of squares (a chunk), waits for the chunk's
// slot in a small ring, makes the squares into the slot and marks it ready;
// the main thread reads the slots in chunk order and frees each once it has
// moved past it. A chunk is one square at first; each worker then sizes its
// chunks to about kChunkTime of its own measured work, within a slot's
// capacity, so that handing over costs little against fast squares and slow
// squares reach the file one by one. Chunk sizes change no square. At most
// Slots() chunks are ever ahead of the writer, so memory stays a few slots per
// worker however long the run.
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
  // The work a worker aims to put into one chunk.
  static constexpr std::chrono::microseconds kChunkTime{2000};
  // A slot holds at most this many bytes of squares, and always one square.
  // Its memory grows to the largest chunk put into it, so a ring of slow
  // squares (one per chunk) takes a square's bytes per slot.
  static constexpr int64_t kSlotBytes = int64_t{256} << 10;
  // The ring holds kSlotsPerWorker slots per worker and at least kMinSlots;
  // but fewer where that could take more than kRingBytes (always one more
  // than there are workers). Slow squares vary widely in time (at order 100
  // with every line magic one in a hundred takes five times the median), and
  // a worker that meets one holds up the file while the others run on: with
  // two slots per worker they ran out of free slots behind it and fifteen
  // workers made squares at 10.6 times one worker's rate at best, with eight
  // about 14.
  static constexpr int64_t kSlotsPerWorker = 8;
  static constexpr int64_t kMinSlots = 8;
  static constexpr int64_t kRingBytes = int64_t{64} << 20;

  SquareWorkers() = default;
  ~SquareWorkers();
  SquareWorkers(const SquareWorkers&) = delete;
  SquareWorkers& operator=(const SquareWorkers&) = delete;

  // Starts making `count` squares with the options of `options` (order,
  // numbers, magic lines) on up to `threads` workers (never more than there
  // are squares). Stops an earlier run first.
  void Start(const core::SquareState& options, uint64_t seed, int threads, int64_t count);

  // The next square in square order once it is ready, waiting at most `wait`;
  // nullptr when it is not ready yet. Its cells are indexed from 1 as
  // SquareState::Cells are, and stay valid until the next call. Rethrows a
  // worker's failure; a call with no square left to come is a fault
  // (std::logic_error), never an endless wait.
  const int32_t* NextSquare(std::chrono::microseconds wait);

  // While paused, the workers wait at their next poll.
  void Pause();
  void Resume();
  // Ends the workers (each at its next poll) and waits for them. Safe at any
  // time and more than once.
  void Stop();

  int Threads() const { return static_cast<int>(makers_.size()); }
  int64_t Slots() const { return static_cast<int64_t>(slots_.size()); }
  // Balancing attempts made so far in this run by all workers together
  // (squares without magic lines make none). Read while the workers run.
  uint64_t Attempts() const;
  // Workers waiting because of a pause.
  int PausedWorkers() const { return pool_ ? pool_->Parked() : 0; }

 private:
  // One worker's own square state and generator, and the attempts it
  // publishes, on cache lines of its own.
  struct alignas(64) Maker {
    Maker() : square(random) {}
    parallel::WorkerPool* pool = nullptr;  // the run's team, set before it starts
    rt::RandomSource random;
    core::SquareState square;
    int64_t chunkSquares = 1;  // the size of this worker's next chunk
    alignas(64) std::atomic<uint64_t> attempts{0};
  };
  struct Slot {
    std::vector<int32_t> cells;  // grown by the worker that fills the slot
    int64_t readyChunk = -1;  // the chunk the slot holds once that is ready
    int64_t squares = 0;      // squares of that chunk
  };
  struct Claim {
    int64_t chunk = -1;  // -1: nothing left, or the run stops
    int64_t first = 0;
    int64_t squares = 0;
  };

  void Work(Maker& maker);
  // Claims the next chunk of up to `squares` squares and waits for its slot.
  Claim ClaimChunk(int64_t squares);
  // The poll of a worker's square state: publishes its attempts, waits while
  // paused; true when the run stops.
  static bool PollWorker(void* context);
  // The slot of chunk `reading_` once it is ready (lock held), else nullptr.
  const Slot* ReadySlot() const;
  void EndWorkers();

  std::unique_ptr<parallel::WorkerPool> pool_;
  std::vector<std::unique_ptr<Maker>> makers_;
  std::vector<Slot> slots_;
  size_t stride_ = 0;           // values per square: CellCount + 1
  int64_t slotSquares_ = 1;     // squares a slot holds
  uint64_t seed_ = 0;
  int64_t count_ = 0;

  std::mutex mutex_;
  std::condition_variable slotFreed_;   // workers wait for their chunk's slot
  std::condition_variable chunkReady_;  // the main thread waits for its chunk
  int64_t nextChunk_ = 0;   // the next chunk a worker claims
  int64_t nextSquare_ = 0;  // its first square
  int64_t reading_ = 0;     // the chunk the main thread reads; those before are free
  bool ending_ = false;     // Stop: workers waiting for a slot give up

  // The main thread's place in chunk reading_ (its own, no lock needed).
  bool held_ = false;       // chunk reading_ is ready and being read
  const int32_t* readNext_ = nullptr;
  int64_t readLeft_ = 0;    // its squares not yet handed out
  int64_t handed_ = 0;      // squares handed out in this run
};

}  // namespace generator
