// The search's evaluation loop: exchanges with line sums and the water levels
// kept by the level tracker, per order, beside a flood of the whole square
// and the tracker alone on the same exchanges; and the whole search on one
// thread and on all cores, and what a longer episode buys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "optimizer/annealer.h"
#include "optimizer/best_square.h"
#include "optimizer/level_tracker.h"
#include "optimizer/water_tracker.h"
#include "optimizer/search_team.h"
#include "parallel/available_cores.h"
#include "retention/water_levels.h"
#include "rng/random_source.h"

namespace {

// One episode at a time; items are evaluated squares.
void BM_SearchEvaluations(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  optimizer::AnnealSchedule schedule = optimizer::DefaultSchedule(n, optimizer::MagicKind::Magic);
  schedule.StepsPerEpisode = 200000;
  schedule.GrowthDoublings = 0;  // every timed episode of the same length
  optimizer::BestSquare best(n, optimizer::MagicKind::Magic);
  optimizer::Annealer annealer(n, optimizer::MagicKind::Magic, 5, schedule);
  parallel::WorkerPool team(1);
  // The steady rate: two episodes first, so that the timed ones start from a
  // best square as the search's later episodes do.
  for (int warm = 0; warm < 2; ++warm) annealer.RunEpisode(best, team);
  const uint64_t before = annealer.Evaluations();
  for (auto _ : state) annealer.RunEpisode(best, team);
  state.SetItemsProcessed(static_cast<int64_t>(annealer.Evaluations() - before));
  state.counters["best"] = static_cast<double>(best.Retention());
}
// A fixed number of episodes, so that every run times the same ones: their
// kinds (fresh, shaken, polish, kicks) differ widely in cost per evaluation.
BENCHMARK(BM_SearchEvaluations)->Arg(5)->Arg(8)->Arg(10)->Arg(11)->Arg(12)->Arg(20)->Iterations(16)->Unit(benchmark::kMillisecond);

// The whole search as a run makes it (default schedule, every kind of
// episode, the shared best) on 1 thread and on all cores: the steady rate,
// evaluations per second in all and per thread over two seconds after a
// warm-up of the third argument's tenths of a second. Timing a set number of
// evaluations to the end would add the threads' start and the wait on the
// slowest one. Half a second in, the squares are still shallow; at order 12
// the deep lakes of half a minute on cost more per exchange (more of the
// changes reach beyond a local flood), which the longer warm-up shows.
void BM_SearchTeam(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t threads = static_cast<int32_t>(state.range(1));
  const auto warmUp = std::chrono::milliseconds(100 * state.range(2));
  uint64_t evaluations = 0;
  int64_t bestWater = -1;
  for (auto _ : state) {
    optimizer::BestSquare best(n, optimizer::MagicKind::Magic);
    optimizer::SearchTeam team({n, optimizer::MagicKind::Magic, threads, 5, std::nullopt, 0}, best);
    team.Start();
    std::this_thread::sleep_for(warmUp);
    const uint64_t before = team.Evaluations();
    const Clock::time_point from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const uint64_t after = team.Evaluations();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - from).count());
    team.Stop();
    evaluations += after - before;
    bestWater = best.Retention();
  }
  state.SetItemsProcessed(static_cast<int64_t>(evaluations));
  state.counters["per_thread"] =
      benchmark::Counter(static_cast<double>(evaluations) / threads, benchmark::Counter::kIsRate);
  state.counters["best"] = static_cast<double>(bestWater);
}
void SearchTeamArguments(benchmark::internal::Benchmark* b) {
  for (const int n : {8, 12, 20})
    for (const int threads : {1, parallel::AvailableCores()}) b->Args({n, threads, 5});
  for (const int threads : {1, parallel::AvailableCores()}) b->Args({12, threads, 300});
}
BENCHMARK(BM_SearchTeam)->Apply(SearchTeamArguments)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// What a longer episode buys: one fresh episode on each core, of the
// default length times 2^doublings, each into a best of its own; the
// median and the largest retention the episodes end on.
void BM_SearchEpisodeDepth(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t threads = parallel::AvailableCores();
  optimizer::AnnealSchedule schedule = optimizer::DefaultSchedule(n, optimizer::MagicKind::Magic);
  schedule.StepsPerEpisode <<= state.range(1);
  schedule.GrowthDoublings = 0;
  schedule.RestartFromBest = 0;
  std::vector<int64_t> ends(static_cast<size_t>(threads));
  for (auto _ : state) {
    parallel::WorkerPool team(threads);
    team.Start([&](int worker) {
      optimizer::BestSquare best(n, optimizer::MagicKind::Magic);
      optimizer::Annealer annealer(n, optimizer::MagicKind::Magic, 100 + static_cast<uint64_t>(worker), schedule);
      annealer.RunEpisode(best, team);
      ends[static_cast<size_t>(worker)] = best.Retention();
    });
    team.Wait();
  }
  std::sort(ends.begin(), ends.end());
  state.counters["median"] = static_cast<double>(ends[ends.size() / 2]);
  state.counters["largest"] = static_cast<double>(ends.back());
}
BENCHMARK(BM_SearchEpisodeDepth)->Args({10, 0})->Args({10, 3})->Args({10, 6})->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// cells[1..count] = 1..count, row by row (element 0 unused).
std::vector<int32_t> CellsOneToN(int32_t count) {
  std::vector<int32_t> cells(static_cast<size_t>(count) + 1);
  for (int32_t p = 1; p <= count; ++p) cells[static_cast<size_t>(p)] = p;
  return cells;
}

// The anchor: floods alone, on random arrangements of 1..N.
void BM_SearchFloodOnly(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t count = n * n;
  std::vector<int32_t> cells = CellsOneToN(count);
  rng::RandomSource random(9);
  retention::WaterLevels water;
  water.Prepare(n, 1, count);
  int64_t total = 0;
  for (auto _ : state) {
    const uint32_t a = 1 + random.Below(static_cast<uint32_t>(count));
    const uint32_t b = 1 + random.Below(static_cast<uint32_t>(count));
    std::swap(cells[a], cells[b]);
    water.ComputeWaterLevels(cells.data());
    total += water.SquareRetention(cells.data());
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SearchFloodOnly)->Arg(5)->Arg(8)->Arg(12)->Arg(20);

// The same exchanges evaluated by a tracker, every other one undone as a
// rejected move is; items are evaluated exchanges. The level tracker, and
// the search's water tracker, which takes level sets up to 128 cells.
template <class Tracker>
void TrackedExchanges(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t count = n * n;
  std::vector<int32_t> cells = CellsOneToN(count);
  rng::RandomSource random(9);
  Tracker tracker;
  tracker.Prepare(n);
  tracker.Reset(cells.data());
  int64_t total = 0;
  bool undo = false;
  for (auto _ : state) {
    const uint32_t a = 1 + random.Below(static_cast<uint32_t>(count));
    const uint32_t b = 1 + random.Below(static_cast<uint32_t>(count));
    total += tracker.Exchange(static_cast<int32_t>(a), static_cast<int32_t>(b));
    if (undo) tracker.Undo();
    undo = !undo;
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
void BM_SearchTrackedExchanges(benchmark::State& state) { TrackedExchanges<optimizer::LevelTracker>(state); }
void BM_SearchWaterTrackerExchanges(benchmark::State& state) { TrackedExchanges<optimizer::WaterTracker>(state); }
BENCHMARK(BM_SearchTrackedExchanges)->Arg(5)->Arg(8)->Arg(11)->Arg(12)->Arg(20);
BENCHMARK(BM_SearchWaterTrackerExchanges)->Arg(5)->Arg(8)->Arg(11);

}  // namespace
