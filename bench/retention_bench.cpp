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
#include "runtime/random.h"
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

constexpr int kSquaresPerOrder = 64;
enum Numbers { kConsecutive = 0, kRandomMillion = 1, kRandomSmall = 2 };

struct Inputs {
  int32_t low = 1, high = 1;
  std::vector<std::vector<int32_t>> squares;
};

Inputs MakeInputs(int n, int numbers) {
  rt::RandomSource random(0x5EED0000u + static_cast<uint64_t>(n) * 7 + numbers);
  Inputs inputs;
  const int cellCount = n * n;
  inputs.low = 1;
  inputs.high = numbers == kConsecutive ? cellCount : numbers == kRandomMillion ? 1000000 : 10;
  for (int s = 0; s < kSquaresPerOrder; ++s) {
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

// Items are squares: items_per_second is squares per second.
void SetSquareCounters(benchmark::State& state) { state.SetItemsProcessed(state.iterations()); }

// ---- water levels ----------------------------------------------------------

void BM_WaterLevels(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Inputs inputs = MakeInputs(n, static_cast<int>(state.range(1)));
  retention::WaterLevels levels;
  levels.Prepare(n, inputs.low, inputs.high);
  size_t s = 0;
  for (auto _ : state) {
    const int32_t* cells = inputs.squares[s].data();
    levels.ComputeWaterLevels(cells);
    benchmark::DoNotOptimize(levels.SquareRetention(cells));
    s = (s + 1) % inputs.squares.size();
  }
  SetSquareCounters(state);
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
    for (int n : {3, 4, 5, 8, 15, 30, 60, 100, 150, 250}) b->Args({n, numbers});
}

BENCHMARK(BM_WaterLevels)->Apply(WaterArgs);
BENCHMARK(BM_HeapFloodAnchor)->Apply(WaterArgs);

}  // namespace
