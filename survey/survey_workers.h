#pragma once
// The survey's squares made on worker threads. Each worker owns a square
// state, a water-level engine, the run's block generator and its partial
// statistics; it takes the next block of squares from a shared counter, so
// square i is made from block i / kBlockSquares of the run seed (or, for
// kinds that seed each attempt, from its own attempts) whatever thread makes
// it. The main thread asks for the partials in short steps
// (RequestPublish, then Collect a moment later) and keeps the runtime.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/run_blocks.h"
#include "core/square_state.h"
#include "parallel/worker_pool.h"
#include "retention/water_levels.h"
#include "survey/partial_result.h"

namespace survey {

class SurveyWorkers {
 public:
  // Workers for squares of `options` (order, numbers, lines, lake) whose lake
  // squares `lakeFiller` fills, histogram classes 0..topClass of width classWidth.
  SurveyWorkers(const core::SquareOptions& options, core::LakeFill lakeFiller, int64_t topClass,
                int64_t classWidth, int threads);
  ~SurveyWorkers();
  SurveyWorkers(const SurveyWorkers&) = delete;
  SurveyWorkers& operator=(const SurveyWorkers&) = delete;

  // Makes squares first .. first + count - 1 of the run `seed`; returns at once.
  void Start(uint64_t seed, int64_t first, int64_t count);
  // True once every worker has finished (and published everything).
  bool WaitFor(std::chrono::microseconds timeout) { return pool_.WaitFor(timeout); }
  // Asks every worker to hand its partial over after its current square.
  void RequestPublish() { publishEpoch_.fetch_add(1, std::memory_order_relaxed); }
  // Moves what the workers handed over into `into`, worker by worker.
  void Collect(PartialResult& into);

  void Pause() { pool_.Pause(); }
  void Resume() { pool_.Resume(); }
  // Stops the workers and waits for them (a square in progress is dropped).
  void Stop();
  // Hands out no further blocks: the workers finish the blocks they hold and
  // end. Returns the square after the last one they will have made, so that
  // squares first .. that - 1 are all made: whole blocks from the first.
  int64_t Drain();
  int Size() const { return pool_.Size(); }
  int Parked() const { return pool_.Parked(); }
  int Running() const { return pool_.Running(); }
  // Squares finished by all workers so far, published or not.
  int64_t SquaresMade() const;
  // Attempts (fills) made by all workers so far.
  uint64_t AttemptsMade() const;

 private:
  struct Worker;
  void RunWorker(Worker& worker);
  void Publish(Worker& worker);

  std::vector<std::unique_ptr<Worker>> workers_;
  // Each on a line of its own: the workers take blocks from nextBlock_ and
  // read publishEpoch_ after every square, so a claim must not take the
  // epoch's line away from the other workers.
  alignas(64) std::atomic<int64_t> nextBlock_{0};
  alignas(64) std::atomic<uint32_t> publishEpoch_{0};
  alignas(64) int64_t first_ = 0;
  int64_t end_ = 0;
  // Squares per claim: a block, or one square where each square is made
  // from its own seeded attempts (core::SeedsEachAttempt) and takes
  // milliseconds or more, so that a run of a few such squares still spreads
  // over every worker.
  int64_t claimSquares_ = core::kBlockSquares;
  uint64_t seed_ = 0;
  parallel::WorkerPool pool_;  // last: its threads end before the workers' states go
};

}  // namespace survey
