// Square generation core: FillSquare per cell, and whole squares as the
// generators make them (fill, then balance), with the cost per random draw.
// Anchor: the bare draw loop (RandomInt alone), the floor of every draw.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/square_state.h"
#include "runtime/script/scripted_runtime.h"

namespace {

struct CoreBenchRig {
  CoreBenchRig(int32_t order, int32_t mode, int32_t low, int32_t high, int32_t lines)
      : square(runtime) {
    runtime.SeedRandom(12345);
    square.Order = order;
    square.CellCount = order * order;
    square.LowNumber = low;
    square.HighNumber = high;
    square.NumberRange = static_cast<int32_t>(int64_t{high} - low + 1);
    square.NumberMode = mode;
    square.MagicLines = lines;
    square.CreateArrays();
    square.BuildLineOrder();
  }
  rt::ScriptedRuntime runtime;
  core::SquareState square;
};

// Args: order, mode, high number (0: consecutive), magic lines.
void BM_FillSquare(benchmark::State& state) {
  const auto order = static_cast<int32_t>(state.range(0));
  const auto mode = static_cast<int32_t>(state.range(1));
  const int32_t high = state.range(2) != 0 ? static_cast<int32_t>(state.range(2)) : order * order;
  CoreBenchRig rig(order, mode, 1, high, static_cast<int32_t>(state.range(3)));
  for (auto _ : state) {
    rig.square.FillSquare();
    benchmark::DoNotOptimize(rig.square.Cells.data());
    benchmark::ClobberMemory();
  }
  const double cells = static_cast<double>(rig.square.CellCount);
  state.SetItemsProcessed(state.iterations() * rig.square.CellCount);
  // Shown as seconds per cell ("1.5n" is 1.5 ns).
  state.counters["time_per_cell"] = benchmark::Counter(
      cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillSquare)
    ->ArgNames({"order", "mode", "high", "lines"})
    ->Args({25, 0, 1000, 0})
    ->Args({25, 0, 1000, 7})
    ->Args({25, 1, 2000, 7})
    ->Args({100, 1, 2000000000, 3})
    ->Args({25, 2, 0, 7})
    ->Args({250, 2, 0, 7})
    ->Args({1000, 0, 2147483647, 0});

// Whole squares of consecutive numbers. Args: order, magic lines.
void BM_GenerateSquare(benchmark::State& state) {
  const auto order = static_cast<int32_t>(state.range(0));
  CoreBenchRig rig(order, 2, 1, order * order, static_cast<int32_t>(state.range(1)));
  const uint64_t drawsBefore = rig.square.DrawCount;
  for (auto _ : state) {
    rig.square.GenerateSquare();
    benchmark::DoNotOptimize(rig.square.Cells.data());
  }
  const double draws = static_cast<double>(rig.square.DrawCount - drawsBefore);
  state.counters["squares_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws_per_square"] = draws / static_cast<double>(state.iterations());
  state.counters["time_per_draw"] =
      benchmark::Counter(draws, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GenerateSquare)
    ->ArgNames({"order", "lines"})
    ->Args({12, 7})
    ->Args({25, 7})
    ->Args({100, 7})
    ->Args({15, 3})
    ->MinTime(1.0)
    ->Unit(benchmark::kMicrosecond);

// The anchor: draws alone, as the balancing loops make them.
void BM_RandomIntAnchor(benchmark::State& state) {
  rng::RandomSource source(12345);
  const auto k = static_cast<uint32_t>(state.range(0));
  uint64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum += source.Below(k);
  }
  benchmark::DoNotOptimize(sum);
  state.counters["time_per_draw"] = benchmark::Counter(
      1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RandomIntAnchor)->Arg(25);

}  // namespace
