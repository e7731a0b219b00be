#pragma once
// Shared helpers of the core tests: a square set up for given options, a draw
// counter that watches the generator itself, line sums, and the plain
// reference procedures that the fast ones are compared with.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/square_state.h"
#include "runtime/script/scripted_runtime.h"

namespace coretest {

struct Options {
  int32_t order = 5;
  int32_t mode = 2;
  int32_t low = 1;
  int32_t high = 0;  // 0: low + n*n - 1
  int32_t lines = 0;
  uint8_t lakeFlag = 0;
  // Rows and columns are balanced in rounds from this order on.
  int32_t roundsFrom = core::SquareState::kLineRoundsOrder;
};

// One runtime and one square with its arrays and line order made.
struct Rig {
  explicit Rig(const Options& o, uint64_t seed = 1) : square(runtime) {
    runtime.SeedRandom(seed);
    core::SquareState& s = square;
    s.Order = o.order;
    s.CellCount = o.order * o.order;
    s.LowNumber = o.low;
    s.HighNumber = o.high != 0 ? o.high : static_cast<int32_t>(int64_t{o.low} + s.CellCount - 1);
    s.NumberRange = static_cast<int32_t>(int64_t{s.HighNumber} - s.LowNumber + 1);
    s.NumberMode = o.mode;
    s.MagicLines = o.lines;
    s.LakeFlag = o.lakeFlag;
    s.LineRoundsOrder = o.roundsFrom;
    s.CreateArrays();
    s.BuildLineOrder();
  }
  rt::ScriptedRuntime runtime;
  core::SquareState square;
};

// Generator steps from `before` to `after`; -1 if more than `limit`. Each
// RandomInt(k) is one step, except a rejection step with probability below
// k / 2^32 (negligible for the small k the tests count with).
inline int64_t StepsBetween(rng::RandomSource before, const rng::RandomSource& after,
                            int64_t limit = 100000000) {
  for (int64_t k = 0; k <= limit; ++k) {
    if (std::memcmp(&before, &after, sizeof before) == 0) return k;
    before.Next();
  }
  return -1;
}

inline int64_t Cell(const core::SquareState& s, int r, int c) {
  return s.Cells[static_cast<size_t>((r - 1) * s.Order + c)];
}

inline int64_t RowSum(const core::SquareState& s, int r) {
  int64_t sum = 0;
  for (int c = 1; c <= s.Order; ++c) sum += Cell(s, r, c);
  return sum;
}

inline int64_t ColumnSum(const core::SquareState& s, int c) {
  int64_t sum = 0;
  for (int r = 1; r <= s.Order; ++r) sum += Cell(s, r, c);
  return sum;
}

inline int64_t MainDiagonalSum(const core::SquareState& s) {
  int64_t sum = 0;
  for (int r = 1; r <= s.Order; ++r) sum += Cell(s, r, r);
  return sum;
}

inline int64_t AntiDiagonalSum(const core::SquareState& s) {
  int64_t sum = 0;
  for (int r = 1; r <= s.Order; ++r) sum += Cell(s, r, s.Order + 1 - r);
  return sum;
}

inline int64_t Total(const core::SquareState& s) {
  int64_t sum = 0;
  for (int p = 1; p <= s.CellCount; ++p) sum += s.Cells[static_cast<size_t>(p)];
  return sum;
}

inline std::vector<int64_t> RowSums(const core::SquareState& s) {
  std::vector<int64_t> v;
  for (int r = 1; r <= s.Order; ++r) v.push_back(RowSum(s, r));
  return v;
}

inline std::vector<int64_t> ColumnSums(const core::SquareState& s) {
  std::vector<int64_t> v;
  for (int c = 1; c <= s.Order; ++c) v.push_back(ColumnSum(s, c));
  return v;
}

// Every line that `lines` requests holds MagicSum.
inline bool LinesMagic(const core::SquareState& s, int32_t lines) {
  for (int k = 1; k <= s.Order; ++k) {
    if ((lines & 1) && RowSum(s, k) != s.MagicSum) return false;
    if ((lines & 2) && ColumnSum(s, k) != s.MagicSum) return false;
  }
  if ((lines & 4) && (MainDiagonalSum(s) != s.MagicSum || AntiDiagonalSum(s) != s.MagicSum)) {
    return false;
  }
  return true;
}

// ---- plain reference procedures, written straight from the method ----------
// Run them on a second rig seeded like the first, so that results and
// generator states can be compared. They draw from s.Random one at a time, recompute
// sums from scratch and keep a plain pool of NumberRange entries.

// FillSquare for modes 0..2 (no lake branch).
void ReferenceFill(core::SquareState& s);
void ReferenceBalanceRows(core::SquareState& s);
void ReferenceBalanceColumns(core::SquareState& s);
void ReferenceBalanceDiagonals(core::SquareState& s);
// The lake fill; returns the cut lengths a, b, c, d.
core::LakeCuts ReferenceFillLake(core::SquareState& s);

}  // namespace coretest
