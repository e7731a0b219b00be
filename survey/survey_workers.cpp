#include "survey/survey_workers.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace survey {

// Cache-line aligned, and its counters on a line of their own: a worker
// writes them per square, and neighbouring workers' states must not share
// their line.
struct alignas(64) SurveyWorkers::Worker {
  Worker(const core::SquareOptions& options, core::LakeFill lakeFiller, int64_t topClass,
         int64_t classWidth)
      : Square(Source) {
    Square.LakeFiller = lakeFiller;
    Square.TakeOptions(options);
    Water.Prepare(Square.Options());
    Local.Create(Square.CellCount, topClass, classWidth);
    Outbox.Create(Square.CellCount, topClass, classWidth);
  }

  rng::RandomSource Source;  // replaced by the run's block generator in Start
  core::SquareState Square;
  retention::WaterLevels Water;
  // In the worker's own state, not on the heap: its generator is written on
  // every fill, and heap blocks made one after the other for all workers
  // would put neighbouring workers' generators on one cache line.
  std::optional<core::RunSquares> Squares;
  PartialResult Local;
  uint32_t SeenEpoch = 0;

  alignas(64) std::mutex Mutex;  // guards Outbox
  PartialResult Outbox;

  // Read by the main thread while the worker runs.
  alignas(64) std::atomic<int64_t> Made{0};
  std::atomic<uint64_t> Attempts{0};
};

SurveyWorkers::SurveyWorkers(const core::SquareOptions& options, core::LakeFill lakeFiller,
                             int64_t topClass, int64_t classWidth, int threads)
    : claimSquares_(core::SeedsEachAttempt(options) ? 1 : core::kBlockSquares), pool_(threads) {
  // Each worker builds its own state on its own thread: at order 250 one
  // state's arrays take milliseconds to allocate and touch, and built one
  // after the other on this thread they held up the start of a run on 15
  // workers by some 50 ms. The options are only read meanwhile.
  workers_.resize(static_cast<size_t>(pool_.Size()));
  pool_.Start([&](int w) {
    workers_[static_cast<size_t>(w)] = std::make_unique<Worker>(options, lakeFiller, topClass, classWidth);
  });
  pool_.Wait();
}

SurveyWorkers::~SurveyWorkers() {
  Stop();
  // Freed on the workers too, for the same reason.
  pool_.Start([this](int w) { workers_[static_cast<size_t>(w)].reset(); });
  try {
    pool_.Wait();
  } catch (...) {
    // Nothing is left to tell of a failure while freeing.
  }
}

void SurveyWorkers::Start(uint64_t seed, int64_t first, int64_t count) {
  seed_ = seed;
  first_ = first;
  end_ = first + std::clamp<int64_t>(count, 0, INT64_MAX - first);
  nextBlock_.store(first / claimSquares_, std::memory_order_relaxed);
  for (auto& worker : workers_) {
    worker->Squares.emplace(worker->Square, seed);
    worker->Made.store(0, std::memory_order_relaxed);
    worker->Attempts.store(0, std::memory_order_relaxed);
    worker->Square.Attempts = 0;
  }
  pool_.Start([this](int w) { RunWorker(*workers_[static_cast<size_t>(w)]); });
}

void SurveyWorkers::RunWorker(Worker& worker) {
  core::SquareState& square = worker.Square;
  // Inside long attempts the poll parks the worker during a pause and ends
  // the attempt on a stop; it also shows the attempts to the main thread.
  struct PollContext {
    parallel::WorkerPool* pool;
    Worker* worker;
  } context{&pool_, &worker};
  square.Poll = {[](void* c) {
                   auto* ctx = static_cast<PollContext*>(c);
                   ctx->worker->Attempts.store(ctx->worker->Square.Attempts,
                                               std::memory_order_relaxed);
                   return ctx->pool->Checkpoint();
                 },
                 &context};
  int64_t made = 0;
  for (;;) {
    const int64_t block = nextBlock_.fetch_add(1, std::memory_order_relaxed);
    // Compared before multiplying: blocks past the end could overflow.
    if (end_ <= first_ || block > (end_ - 1) / claimSquares_) break;
    const int64_t start = block * claimSquares_;
    const int64_t from = std::max(first_, start);
    const int64_t to = start + std::min(claimSquares_, end_ - start);
    for (int64_t i = from; i < to; ++i) {
      if (pool_.Checkpoint() || !worker.Squares->MakeSquare(i)) {
        square.Poll = {};
        return;  // stopped: the partial is dropped with the run
      }
      worker.Water.ComputeWaterLevels(square.Cells.data());
      worker.Local.Record(i, worker.Water.SquareRetention(), square.Cells.data(),
                          worker.Water.WaterLevel.data());
      worker.Made.store(++made, std::memory_order_relaxed);
      if (publishEpoch_.load(std::memory_order_relaxed) != worker.SeenEpoch) Publish(worker);
    }
  }
  square.Poll = {};
  worker.Attempts.store(square.Attempts, std::memory_order_relaxed);
  Publish(worker);
}

void SurveyWorkers::Publish(Worker& worker) {
  worker.SeenEpoch = publishEpoch_.load(std::memory_order_relaxed);
  std::lock_guard lock(worker.Mutex);
  worker.Outbox.MoveCountsFrom(worker.Local);
}

void SurveyWorkers::Collect(PartialResult& into) {
  for (auto& worker : workers_) {
    std::lock_guard lock(worker->Mutex);
    into.MoveCountsFrom(worker->Outbox);
  }
}

void SurveyWorkers::Stop() {
  pool_.RequestStop();
  pool_.Resume();
  try {
    pool_.Wait();
  } catch (...) {
    // A worker's failure does not matter once the run is given up.
  }
}

int64_t SurveyWorkers::Drain() {
  // Far past any run's blocks, and far from overflowing once multiplied.
  constexpr int64_t kNoMoreBlocks = INT64_MAX / core::kBlockSquares / 2;
  const int64_t claimed = nextBlock_.exchange(kNoMoreBlocks, std::memory_order_relaxed);
  return std::clamp(std::min(claimed, kNoMoreBlocks) * core::kBlockSquares, first_, end_);
}

int64_t SurveyWorkers::SquaresMade() const {
  int64_t total = 0;
  for (const auto& worker : workers_) total += worker->Made.load(std::memory_order_relaxed);
  return total;
}

uint64_t SurveyWorkers::AttemptsMade() const {
  uint64_t total = 0;
  for (const auto& worker : workers_) total += worker->Attempts.load(std::memory_order_relaxed);
  return total;
}

}  // namespace survey
