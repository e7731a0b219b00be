#pragma once
// Morvane's square makers: worker threads make squares and their text in
// parallel while the main thread, which owns the window and the square file,
// writes the texts in square order.
//
// Attempt a of square i draws from its own generator, seeded by
// core::AttemptSeed(seed, i, a), and the square is the result of its
// lowest-numbered successful attempt. Attempts of one square are thus
// independent of each other and of the thread that makes them: square i is
// the same however many workers take part in it, and writing the squares in
// order makes the square file identical for a seed on any thread count.
//
// A worker claims the next run of squares (a chunk) and makes them one after
// the other, taking attempts of its current square. A worker that has no
// square of its own - its chunk's ring slot is not free yet, no chunk is
// left, or its last square waits for lower attempts of others - takes
// further attempts of the oldest unfinished square that has failed an
// attempt instead. Attempts are
// handed out in order, in runs of about kRunTime of work; once attempt a
// succeeded, the attempts above a that are still running give up at their
// next poll, and the square is final when no attempt below a is left running. Its text is formatted into
// the chunk's slot by the worker whose attempt made it; when a lower attempt
// succeeds after that, its worker formats again over it. Without magic lines
// a square has one attempt and nobody helps.
//
// The main thread reads the slots in chunk order and frees each once it has
// moved past it. A chunk is one square at first; each worker then sizes its
// chunks to about kChunkTime of its own measured work, within a slot's
// capacity, so that handing over costs little against fast squares and slow
// squares reach the file one by one. Chunk sizes and helpers change no
// square. At most Slots() chunks are ever ahead of the writer, so memory stays
// a few slots per worker however long the run.
//
// From the order where the square core balances rows and columns in rounds
// of independent lines (core/line_team.h), each worker's attempts post their
// rounds on the worker's SharedRound, and workers with nothing of their own
// take lines of the open round of the oldest square before they take
// attempts; a square's workers count those who ran its lines. Who runs a
// line changes no square.
//
// Workers call nothing of the window runtime and touch no file. They look at
// the pool's stop and pause requests between attempts and inside the
// balancing (the square core's poll), so that a stop or pause takes effect
// within microseconds, even in an attempt that never ends.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/square_state.h"
#include "formats/square_text.h"
#include "generator/shared_round.h"
#include "parallel/worker_pool.h"
#include "rng/random_source.h"

namespace generator {

class SquareWorkers {
 public:
  // The work a worker aims to put into one chunk.
  static constexpr std::chrono::microseconds kChunkTime{2000};
  // The work a worker aims to take from a square at a time: attempts of
  // microseconds are handed out in runs, so that fifteen workers on one
  // square do not queue for its lock.
  static constexpr std::chrono::microseconds kRunTime{300};
  static constexpr int64_t kMaxRunAttempts = 1024;
  // A slot holds at most this many bytes of square text, and always one
  // square. Its memory grows to the largest chunk put into it, so a ring of
  // slow squares (one per chunk) takes a square's text per slot.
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

  // One square ready for the file.
  struct MadeSquare {
    const char* text = nullptr;  // Text().SquareBytes() bytes; nullptr: not ready yet
    int64_t attempts = 0;        // its successful attempt's number plus one
    int workers = 0;             // workers that ran attempts (or lines of them) for it
    explicit operator bool() const { return text != nullptr; }
  };

  SquareWorkers() = default;
  ~SquareWorkers();
  SquareWorkers(const SquareWorkers&) = delete;
  SquareWorkers& operator=(const SquareWorkers&) = delete;

  // Starts making `count` squares with the options of `options` (order,
  // numbers, magic lines), formatted as `text` does, on `threads` workers
  // (never more than there are squares without magic lines, where nobody can
  // help). Stops an earlier run first.
  void Start(const core::SquareOptions& options, const formats::SquareText& text, uint64_t seed,
             int threads, int64_t count);

  // The next square in square order once it is ready, waiting at most `wait`;
  // empty when it is not ready yet. Its text stays valid until the next call.
  // Rethrows a worker's failure; a call with no square left to come is a
  // fault (std::logic_error), never an endless wait.
  MadeSquare NextSquare(std::chrono::microseconds wait);

  // While paused, the workers wait at their next poll (idle ones at once).
  void Pause();
  void Resume();
  // Ends the workers (each at its next poll) and waits for them. Safe at any
  // time and more than once.
  void Stop();

  int Threads() const { return static_cast<int>(makers_.size()); }
  int64_t Slots() const { return slotCount_; }
  // Attempts made so far in this run by all workers together (squares without
  // magic lines make none). Read while the workers run.
  uint64_t Attempts() const;
  // Workers waiting because of a pause.
  int PausedWorkers() const { return pool_ ? pool_->Parked() : 0; }

 private:
  static constexpr int64_t kNoAttempt = INT64_MAX;

  struct SquareFacts {
    int64_t attempts = 0;
    int32_t workers = 0;
  };
  struct Slot {
    std::vector<char> text;          // grown by the worker that claims the slot
    std::vector<SquareFacts> facts;  // one per square of the chunk
    int64_t readyChunk = -1;  // the chunk the slot holds once that is ready
    int64_t squares = 0;      // squares of that chunk
    std::atomic<int64_t> left{0};  // squares of the chunk not yet final
  };
  // The attempts of one square in the making: its owner's current square,
  // which other workers may join.
  struct alignas(64) SquareAttempts {
    std::mutex mutex;
    std::condition_variable textDone;  // a formatter has left the square's text
    // Read by the polls without the lock.
    std::atomic<int64_t> square{-1};        // -1: no square
    std::atomic<int64_t> best{kNoAttempt};  // lowest successful attempt so far
    int64_t next = 0;    // the next attempt to hand out
    int64_t limit = 0;   // attempts the square may take
    // The first attempts of the runs handed out and not finished (at most one
    // per worker).
    std::vector<int64_t> running;
    bool writing = false;          // a worker formats the square's text
    int64_t written = -1;          // the attempt whose text the slot holds
    std::vector<uint64_t> workerBits;
    int32_t workers = 0;
    // An attempt has failed. Only then do other workers join with further
    // attempts: where first attempts nearly always succeed (order 1000,
    // consecutive numbers), a further attempt alongside the first is wasted,
    // and fourteen of them at order 1000 slowed the first by a third through
    // the memory they share (there they share its rounds instead).
    bool failed = false;
    Slot* slot = nullptr;
    int64_t chunk = -1;
    char* text = nullptr;
    SquareFacts* facts = nullptr;
  };
  // One worker's own square state and generator, the square it makes, and
  // the attempts it publishes, on cache lines of their own.
  struct alignas(64) Maker {
    Maker() : square(random) {}
    int index = 0;
    SquareWorkers* team = nullptr;
    parallel::WorkerPool* pool = nullptr;  // the run's team, set before it starts
    rng::RandomSource random;
    core::SquareState square;
    int64_t chunkSquares = 1;  // the size of this worker's next chunk
    int64_t runAttempts = 1;   // attempts it takes at a time
    SquareAttempts own;
    // The rounds of line balancing of the attempt it makes (large orders),
    // which workers with nothing of their own join.
    SharedRound round;
    // The attempt being made, for the poll.
    const SquareAttempts* current = nullptr;
    int64_t currentSquare = -1;
    int64_t currentAttempt = 0;
    alignas(64) std::atomic<uint64_t> attempts{0};
  };
  struct Claim {
    int64_t chunk = -1;  // -1: nothing left, or the run stops
    int64_t first = 0;
    int64_t squares = 0;
  };
  // What a finished square leaves to do outside its lock.
  struct Finished {
    bool square = false;     // the square is final
    bool lastOfChunk = false;
    Slot* slot = nullptr;
    int64_t chunk = -1;
  };

  void Work(Maker& maker);
  Claim ClaimChunk(int64_t squares);
  // Makes the squares of a claimed chunk whose slot is free; false on a stop.
  bool MakeChunk(Maker& maker, const Claim& claim);
  void StartSquare(Maker& maker, int64_t square, Slot& slot, int64_t chunk, int64_t place);
  // Hands out the next run of up to maker.runAttempts attempts of `square`
  // (from `first` on) to worker `maker`; false when the square has none worth
  // making.
  bool TakeAttempts(SquareAttempts& attempts, int64_t square, const Maker& maker, int64_t& first,
                    int64_t& count);
  // Makes attempts first, first + 1, ... up to the first that succeeds, or
  // until the rest cannot be the square's result or the run stops.
  void RunAttempts(Maker& maker, SquareAttempts& attempts, int64_t square, int64_t first,
                   int64_t count);
  // Under the square's lock: is it final? Frees it when it is.
  Finished FinishIfFinal(SquareAttempts& attempts);
  // Marks a chunk ready and wakes whoever may wait for a finished square
  // (its owner, when another worker finished it).
  void Announce(const Finished& finished, bool byOwner);
  // Runs attempts of the oldest unfinished square that has failed one and has
  // more to give, until it has none left, `ready()` or a stop; false when no
  // square had one.
  template <class Ready>
  bool Help(Maker& maker, Ready ready);
  // The oldest square that has failed an attempt and has more to give, and
  // its number; nullptr: none.
  SquareAttempts* OldestOpen(int64_t& square);
  // Helps (or waits) until `ready()`, which reads only atomics; false when
  // the run stops first.
  template <class Ready>
  bool HelpUntil(Maker& maker, Ready ready);
  // Runs tasks of the open round of line balancing of the oldest square;
  // false when no round was open.
  bool HelpRound(Maker& maker);
  bool AnyRoundOpen() const;
  static void RoundOpened(void* team);
  void WakeIdle();
  static bool PollWorker(void* context);
  // The slot of chunk `reading_` once it is ready (lock held), else nullptr.
  const Slot* ReadySlot() const;
  void EndWorkers();

  std::unique_ptr<parallel::WorkerPool> pool_;
  std::vector<std::unique_ptr<Maker>> makers_;
  std::unique_ptr<Slot[]> slots_;
  int64_t slotCount_ = 0;
  formats::SquareText text_;
  size_t squareBytes_ = 0;
  int64_t slotSquares_ = 1;     // squares a slot holds
  bool plain_ = true;           // no magic lines: one attempt per square
  uint64_t seed_ = 0;
  int64_t count_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;        // idle workers: a slot, a square or work to help with
  std::condition_variable chunkReady_;  // the main thread waits for its chunk
  std::atomic<int> idle_{0};  // workers waiting on wake_
  int64_t nextChunk_ = 0;   // the next chunk a worker claims
  int64_t nextSquare_ = 0;  // its first square
  // Changed under mutex_ (so that a worker about to wait sees them), read
  // without it between attempts.
  std::atomic<int64_t> reading_{0};  // the chunk the main thread reads; those before are free
  std::atomic<int64_t> final_{0};    // squares of chunks that are ready
  std::atomic<bool> ending_{false};  // Stop: workers give up

  // The main thread's place in chunk reading_ (its own, no lock needed).
  bool held_ = false;       // chunk reading_ is ready and being read
  const Slot* readSlot_ = nullptr;
  int64_t readPlace_ = 0;   // its next square to hand out
  int64_t handed_ = 0;      // squares handed out in this run
};

}  // namespace generator
