#pragma once
// The worker threads of a census: each claims the next piece of the
// enumeration, measures the water of every square the piece visits (one per
// class of eight) and tallies it; the main thread watches the progress and
// merges the tallies once every piece is done.
//
// Pieces are claimed in order from one counter, so a worker's squares come in
// enumeration order; an extreme is the first square of its retention in
// (piece, square in piece) order, which makes the merged result the same on
// any number of threads. Every class counts eight squares: its rotations and
// reflections hold the same water. Nothing is allocated per square, and no
// square is kept but the extremes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "parallel/worker_pool.h"
#include "retention/census_engine.h"
#include "formats/exact_total.h"

namespace survey {

// A square that holds the least or the most water, and where it was met.
struct CensusExtreme {
  int64_t Retention = -1;  // -1: none yet
  int64_t Piece = 0, Sequence = 0;
  std::vector<int32_t> Cells, Levels;  // 1..n*n

  // True when a square of `retention` met at (piece, sequence) comes first.
  bool BeatenBy(int64_t retention, int64_t piece, int64_t sequence, bool lower) const;
};

// What the workers found: squares counted with their rotations and reflections.
struct CensusTally {
  int64_t Squares = 0;
  formats::ExactTotal Total;
  std::vector<int64_t> Histogram;  // by retention
  CensusExtreme Min, Max;
};

class CensusWorkers {
 public:
  // `retentionBound`: the greatest retention a square of the order can hold.
  CensusWorkers(retention::CensusKind kind, int order, int64_t retentionBound, int threads);
  ~CensusWorkers();
  CensusWorkers(const CensusWorkers&) = delete;
  CensusWorkers& operator=(const CensusWorkers&) = delete;

  int64_t PieceCount() const { return pieceCount_; }
  int Threads() const { return pool_.Size(); }

  // Starts the workers on every piece (on pieces first..last only when given,
  // for tests); `check` tests every visited square against its kind and
  // counts those that fail (a debug pass: slower).
  void Start(bool check = false);
  void Start(int64_t firstPiece, int64_t lastPiece, bool check);
  // True once every worker has returned (at once when idle).
  bool WaitFor(std::chrono::microseconds timeout) { return pool_.WaitFor(timeout); }
  void Stop();
  bool Stopped() const { return pool_.StopRequested(); }

  // While running: pieces finished, squares counted so far.
  int64_t PiecesDone() const;
  int64_t SquaresSoFar() const;
  // After the run: the merged tally, and per worker the pieces it did and
  // the seconds it spent on them.
  CensusTally Merge() const;
  std::vector<int64_t> PiecesPerWorker() const;
  std::vector<double> BusySecondsPerWorker() const;
  // Squares of the debug pass that were not of their kind.
  int64_t FaultySquares() const;

 private:
  struct Worker;
  void Work(Worker& worker, bool check);

  retention::CensusKind kind_;
  int order_;
  int64_t retentionBound_;
  int64_t pieceCount_ = 0;
  int64_t lastPiece_ = -1;
  std::atomic<int64_t> nextPiece_{0};
  std::vector<std::unique_ptr<Worker>> workers_;
  parallel::WorkerPool pool_;
};

}  // namespace survey
