// The retention engine beside its anchor, a textbook binary-heap priority
// flood, on the same pre-generated squares in the same run; and the magic
// square search of orders 4..8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>
#include <queue>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/square_state.h"
#include "retention/magic_search.h"
#include "retention/water_levels.h"
#include "rng/random_source.h"
#include "runtime/script/scripted_runtime.h"

namespace {

// ---- the anchor ------------------------------------------------------------

// Textbook priority flood: every border cell enters a binary heap with its
// height; the lowest entry is taken, and each unvisited side neighbour gets
// level max(its height, taken level) and enters the heap.
class HeapFlood {
 public:
  explicit HeapFlood(int n) : n_(n), level_(n * n + 1), closed_(n * n + 1) {
    queue_.Reserve(static_cast<size_t>(n) * n);
  }

  int64_t Retention(const int32_t* cells) {
    const int n = n_;
    std::fill(closed_.begin(), closed_.end(), 0);
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) {
        if (r != 1 && r != n && c != 1 && c != n) continue;
        const int p = (r - 1) * n + c;
        closed_[p] = 1;
        level_[p] = cells[p];
        queue_.push({cells[p], p});
      }
    }
    while (!queue_.empty()) {
      const auto [z, p] = queue_.top();
      queue_.pop();
      const int r = (p - 1) / n + 1;
      const int c = (p - 1) % n + 1;
      auto visit = [&](int q) {
        if (closed_[q]) return;
        closed_[q] = 1;
        level_[q] = std::max(cells[q], z);
        queue_.push({level_[q], q});
      };
      if (c > 1) visit(p - 1);
      if (c < n) visit(p + 1);
      if (r > 1) visit(p - n);
      if (r < n) visit(p + n);
    }
    int64_t total = 0;
    for (int r = 2; r <= n - 1; ++r)
      for (int c = 2; c <= n - 1; ++c) total += level_[(r - 1) * n + c] - cells[(r - 1) * n + c];
    return total;
  }

 private:
  using Entry = std::pair<int32_t, int32_t>;  // (level, cell)
  struct Queue : std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> {
    void Reserve(size_t n) { c.reserve(n); }
  };
  int n_;
  std::vector<int32_t> level_;
  std::vector<uint8_t> closed_;
  Queue queue_;
};

// ---- inputs ----------------------------------------------------------------

// At least 64 squares and at least 2^18 cells in all: a survey never floods
// the same square twice, and a short cycle of small squares would let the
// branch predictor learn them, which flatters branchy floods several times.
int SquaresForOrder(int n) { return std::max(64, (1 << 18) / (n * n)); }
enum Numbers { kConsecutive = 0, kRandomMillion = 1, kRandomSmall = 2 };

struct Inputs {
  int32_t low = 1, high = 1;
  std::vector<std::vector<int32_t>> squares;
};

Inputs MakeInputs(int n, int numbers) {
  rng::RandomSource random(0x5EED0000u + static_cast<uint64_t>(n) * 7 + numbers);
  Inputs inputs;
  const int cellCount = n * n;
  inputs.low = 1;
  inputs.high = numbers == kConsecutive ? cellCount : numbers == kRandomMillion ? 1000000 : 10;
  const int squares = SquaresForOrder(n);
  for (int s = 0; s < squares; ++s) {
    std::vector<int32_t> cells(cellCount + 1, 0);
    if (numbers == kConsecutive) {
      std::iota(cells.begin() + 1, cells.end(), 1);
      for (int j = cellCount; j >= 2; --j) std::swap(cells[j], cells[1 + random.Below(j)]);
    } else {
      for (int p = 1; p <= cellCount; ++p)
        cells[p] = inputs.low + static_cast<int32_t>(random.Below(inputs.high - inputs.low + 1));
    }
    inputs.squares.push_back(std::move(cells));
  }
  return inputs;
}

// Items are squares: items_per_second is squares per second; "cell" is the
// time per cell of the square (order in the first argument).
void SetSquareCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  const double cells = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
  state.counters["cell"] = benchmark::Counter(
      cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- water levels ----------------------------------------------------------

// Floods the inputs' squares in turn, one per iteration, with their retention.
void FloodSquares(benchmark::State& state, retention::WaterLevels& levels, const Inputs& inputs) {
  levels.Prepare(static_cast<int>(state.range(0)), inputs.low, inputs.high);
  size_t s = 0;
  for (auto _ : state) {
    const int32_t* cells = inputs.squares[s].data();
    levels.ComputeWaterLevels(cells);
    benchmark::DoNotOptimize(levels.SquareRetention(cells));
    s = (s + 1) % inputs.squares.size();
  }
  SetSquareCounters(state);
}

void BM_WaterLevels(benchmark::State& state) {
  const Inputs inputs = MakeInputs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  retention::WaterLevels levels;
  FloodSquares(state, levels, inputs);
}

void BM_HeapFloodAnchor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Inputs inputs = MakeInputs(n, static_cast<int>(state.range(1)));
  HeapFlood flood(n);
  size_t s = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(flood.Retention(inputs.squares[s].data()));
    s = (s + 1) % inputs.squares.size();
  }
  SetSquareCounters(state);
}

void WaterArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"order", "numbers"});
  for (int numbers : {kConsecutive, kRandomMillion, kRandomSmall})
    for (int n : {3, 4, 5, 8, 15, 25, 26, 30, 50, 60, 96, 100, 150, 200, 250, 255, 256, 300, 500, 1000})
      b->Args({n, numbers});
}

BENCHMARK(BM_WaterLevels)->Apply(WaterArgs);
BENCHMARK(BM_HeapFloodAnchor)->Apply(WaterArgs);

// Each flood method forced, at the small orders where the choice between the
// raster scans, the sorted work list and the bucket queues is made (forced
// raster scans beyond their orders flood with the automatic queue).
void BM_WaterLevelsMethod(benchmark::State& state) {
  using Method = retention::WaterLevels::Method;
  const Inputs inputs = MakeInputs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  retention::WaterLevels levels;
  levels.ForceMethod(static_cast<Method>(state.range(2)));
  FloodSquares(state, levels, inputs);
}

void MethodArgs(benchmark::internal::Benchmark* b) {
  using Method = retention::WaterLevels::Method;
  b->ArgNames({"order", "numbers", "method"});
  for (int numbers : {kConsecutive, kRandomMillion})
    for (int n : {4, 5, 6, 7, 8, 10, 12, 15, 20, 25, 31, 40, 60, 80, 95, 130, 160, 200, 250})
      for (Method m : {Method::WorkList, Method::Raster, Method::Buckets, Method::Ranks})
        b->Args({n, numbers, static_cast<int>(m)});
}

BENCHMARK(BM_WaterLevelsMethod)->Apply(MethodArgs);

// ---- magic square search ---------------------------------------------------

// A square of order n set up as the survey sets it up for the search.
struct SearchSetup {
  explicit SearchSetup(int n) : square(runtime), search(square, count, done) {
    runtime.SeedRandom(0xA11CE + static_cast<uint64_t>(n));
    square.Order = n;
    square.CellCount = n * n;
    square.LowNumber = 0;
    square.HighNumber = n * n - 1;
    square.NumberMode = 2;
    square.MagicLines = 7;
    square.Cells.assign(n * n + 1, 0);
    search.CreateArrays();
  }
  rt::ScriptedRuntime runtime;
  core::SquareState square;
  int64_t count = 0;
  int64_t done = 0;
  retention::MagicSearch search;
};

// Squares per second; each iteration searches `squares` squares, including
// the walk through the rest of the subtree in which the last one was found.
void BM_MagicSearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SearchSetup setup(n);
  setup.count = state.range(1);
  int64_t found = 0;
  setup.search.OnSquareFound = [&] { ++found; };
  for (auto _ : state) setup.search.SearchMagicSquares();
  state.SetItemsProcessed(found);
}

BENCHMARK(BM_MagicSearch)
    ->ArgNames({"order", "squares"})
    ->Args({4, 1000})
    ->Args({5, 100})
    ->Args({6, 20})
    ->Args({7, 5})
    ->Args({8, 2})
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

// How many different order-4 squares the first 100,000 counted squares are.
void BM_MagicSearchDistinctOrder4(benchmark::State& state) {
  for (auto _ : state) {
    SearchSetup setup(4);
    setup.count = 100000;
    std::unordered_set<uint64_t> distinct;
    distinct.reserve(200000);
    setup.search.OnSquareFound = [&] {
      uint64_t code = 0;  // 16 numbers of 0..15, four bits each
      for (int p = 1; p <= 16; ++p) code = (code << 4) | static_cast<uint64_t>(setup.square.Cells[p]);
      distinct.insert(code);
    };
    setup.search.SearchMagicSquares();
    state.counters["squares"] = static_cast<double>(setup.done);
    state.counters["distinct"] = static_cast<double>(distinct.size());
  }
}

BENCHMARK(BM_MagicSearchDistinctOrder4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
