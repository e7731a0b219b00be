// The census: how fast the enumerations visit the order-5 squares on one
// thread (one square per class of eight, water not measured), and the
// census of magic squares of order 5 with their water on 1..15 workers, on a
// fixed slice of its pieces: squares per second (each class counted eight
// times, as the census counts them), per worker, and the balance of the
// workers' busy times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/thread_counts.h"
#include "retention/census_engine.h"
#include "survey/census_workers.h"

namespace {

using retention::CensusKind;

// Pieces first..first+count-1 of the engine, visited on this thread.
template <class Engine>
void Enumerate(benchmark::State& state, Engine& engine, int64_t first, int64_t count) {
  int64_t classes = 0;
  for (auto _ : state)
    for (int64_t piece = first; piece < first + count && piece < engine.PieceCount(); ++piece)
      engine.EnumeratePiece(piece, [&](const int32_t* cells) { benchmark::DoNotOptimize(cells[0]), ++classes; },
                            [] { return false; });
  state.counters["classes_per_second"] = benchmark::Counter(static_cast<double>(classes), benchmark::Counter::kIsRate);
}

// Magic order 5 by line partitions, on the slice the thread benchmark uses.
void BM_CensusEnumerateMagic5(benchmark::State& state) {
  retention::CensusEngine engine(CensusKind::Magic, 5);
  Enumerate(state, engine, engine.PieceCount() / 3, 300);
}

// Associative order 5 by the cell backtracking, all of it.
void BM_CensusEnumerateAssociative5(benchmark::State& state) {
  retention::CensusEngine engine(CensusKind::Associative, 5);
  Enumerate(state, engine, 0, engine.PieceCount());
}

// 600 pieces from a third of the way in (about a fortieth of the census).
void BM_CensusThreadsMagic5(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  survey::CensusWorkers workers(CensusKind::Magic, 5, 24 * 9, threads);
  const int64_t first = workers.PieceCount() / 3;
  int64_t squares = 0;
  double imbalance = 0;
  for (auto _ : state) {
    workers.Start(first, first + 599, false);
    workers.WaitFor(std::chrono::hours(1));
    squares = workers.Merge().Squares;
    const std::vector<double> busy = workers.BusySecondsPerWorker();
    const auto [least, most] = std::minmax_element(busy.begin(), busy.end());
    imbalance = *least > 0 ? *most / *least : 0;
  }
  // Counts are cumulative over iterations; the benchmark runs one.
  state.counters["squares_per_second"] = benchmark::Counter(static_cast<double>(squares), benchmark::Counter::kIsRate);
  state.counters["squares_per_second_per_worker"] =
      benchmark::Counter(static_cast<double>(squares) / threads, benchmark::Counter::kIsRate);
  state.counters["busy_most_over_least"] = imbalance;
}


}  // namespace

BENCHMARK(BM_CensusEnumerateMagic5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CensusEnumerateAssociative5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CensusThreadsMagic5)->Apply(ws_bench::ThreadCounts)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
