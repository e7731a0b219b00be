// Costs of the runtime's hot operations: ProcessEvents with nothing pending
// and one RandomInt draw (both called once per square or more), and printing
// a 250 x 250 square of 6-digit numbers into the screen model.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runtime/numbers.h"
#include "runtime/screen_model.h"
#include "runtime/script/scripted_runtime.h"

namespace {

void BM_ProcessEventsNothingPending(benchmark::State& state) {
  rt::ScriptedRuntime runtime;
  for (auto _ : state) {
    runtime.ProcessEvents();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessEventsNothingPending);

void BM_RandomIntDraw(benchmark::State& state) {
  rt::ScriptedRuntime runtime;
  runtime.SeedRandom(42);
  const auto k = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(runtime.RandomInt(k));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomIntDraw)->Arg(225)->Arg(62500);

// Draws as a fill loop makes them: 1000 in a row, summed, so the generator's
// state stays in registers instead of going through memory after every draw.
void BM_RandomIntFillLoop(benchmark::State& state) {
  rt::ScriptedRuntime runtime;
  runtime.SeedRandom(42);
  constexpr int kDraws = 1000;
  const auto k = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < kDraws; ++i) sum += runtime.RandomInt(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_RandomIntFillLoop)->Arg(225)->Arg(62500);

// The anchor of the draw: the generator's raw 64-bit step.
void BM_RandomNextRaw(benchmark::State& state) {
  rng::RandomSource random(42);
  for (auto _ : state) benchmark::DoNotOptimize(random.Next());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomNextRaw);

// A square of order 250 as the survey shows one: every number padded to its
// column, a new row after each line of the square.
void BM_PrintSquare250(benchmark::State& state) {
  constexpr int kOrder = 250;
  rt::ScreenModel screen;
  int64_t bytes = 0;
  for (auto _ : state) {
    screen.Clear();
    for (int r = 1; r <= kOrder; ++r) {
      for (int c = 1; c <= kOrder; ++c) {
        const std::string text = rt::PadNumber(100000 + (r * 7919 + c * 104729) % 900000, 7);
        screen.Print(text);
        bytes += static_cast<int64_t>(text.size());
      }
      screen.NewLine();
    }
    benchmark::DoNotOptimize(screen.RowText(kOrder).data());
  }
  state.SetItemsProcessed(state.iterations() * kOrder * kOrder);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PrintSquare250)->Unit(benchmark::kMillisecond);

}  // namespace
