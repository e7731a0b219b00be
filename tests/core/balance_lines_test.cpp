#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "square_test_support.h"

namespace {

using coretest::Options;
using coretest::Rig;

TEST(BuildLineOrder, AlternatesFromTheEdgesInwards) {
  struct Case {
    int32_t order;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {{3, {3, 1, 2}},
                        {4, {1, 4, 2, 3}},
                        {5, {5, 1, 4, 2, 3}},
                        {6, {1, 6, 2, 5, 3, 4}},
                        {7, {7, 1, 6, 2, 5, 3, 4}}};
  for (const Case& c : cases) {
    Rig rig({.order = c.order});
    EXPECT_EQ(std::vector<int32_t>(rig.square.LineOrder.begin() + 1, rig.square.LineOrder.end()),
              c.expected)
        << c.order;
  }
  for (int32_t n = 3; n <= 60; ++n) {
    Rig rig({.order = n});
    std::vector<int32_t> sorted(rig.square.LineOrder.begin() + 1, rig.square.LineOrder.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> lines(static_cast<size_t>(n));
    std::iota(lines.begin(), lines.end(), 1);
    EXPECT_EQ(sorted, lines) << "not a permutation for n = " << n;
  }
}

TEST(DrawLimit, IsOrderSquaredTimesHalfTheOrder) {
  struct Case {
    int32_t order;
    int64_t limit;
  };
  for (const Case& c : {Case{3, 9}, Case{4, 32}, Case{10, 500}, Case{25, 7500},
                        Case{1000, 500000000}}) {
    rt::ScriptedRuntime runtime;
    core::SquareState s(runtime);
    s.Order = c.order;
    EXPECT_EQ(s.DrawLimit(), c.limit) << c.order;
  }
}

enum class Step { Rows, Columns, Diagonals };

struct BalanceCase {
  Step step;
  Options options;
  bool randomMask;  // mark some cells in LakeMask
};

std::ostream& operator<<(std::ostream& os, const BalanceCase& c) {
  return os << "step " << static_cast<int>(c.step) << " order " << c.options.order << " mode "
            << c.options.mode << " lines " << c.options.lines << " lake "
            << static_cast<int>(c.options.lakeFlag) << " mask " << c.randomMask << " rounds from "
            << c.options.roundsFrom;
}

const BalanceCase kBalanceCases[] = {
    {Step::Rows, {.order = 3, .mode = 2, .low = 1, .lines = 1}, false},
    {Step::Rows, {.order = 6, .mode = 2, .low = 1, .lines = 3}, false},
    {Step::Rows, {.order = 9, .mode = 0, .low = 0, .high = 50, .lines = 7}, false},
    {Step::Rows, {.order = 8, .mode = 1, .low = 1, .high = 100, .lines = 3, .lakeFlag = 1}, true},
    {Step::Rows, {.order = 12, .mode = 2, .low = 1, .lines = 7, .lakeFlag = 1}, true},
    {Step::Columns, {.order = 4, .mode = 2, .low = 0, .lines = 2}, false},
    {Step::Columns, {.order = 11, .mode = 2, .low = 1, .lines = 6}, false},
    {Step::Columns, {.order = 12, .mode = 1, .low = 5, .high = 200, .lines = 7, .lakeFlag = 1}, true},
    {Step::Columns, {.order = 6, .mode = 0, .low = 2147483600, .high = 2147483647, .lines = 3}, false},
    {Step::Diagonals, {.order = 3, .mode = 2, .low = 1, .lines = 4}, false},
    {Step::Diagonals, {.order = 8, .mode = 2, .low = 1, .lines = 7}, false},
    {Step::Diagonals, {.order = 9, .mode = 0, .low = 0, .high = 99, .lines = 5}, true},
    {Step::Diagonals, {.order = 12, .mode = 1, .low = 1, .high = 1000, .lines = 7}, true},
    {Step::Diagonals, {.order = 7, .mode = 2, .low = 1, .lines = 7, .lakeFlag = 1}, true},
};

// The same steps balanced in rounds (orders far below where the programs
// start them, so that lines have few partners and attempts often fail).
const BalanceCase kRoundsCases[] = {
    {Step::Rows, {.order = 3, .mode = 2, .low = 1, .lines = 1, .roundsFrom = 3}, false},
    {Step::Rows, {.order = 9, .mode = 0, .low = 0, .high = 50, .lines = 7, .roundsFrom = 3}, false},
    {Step::Rows, {.order = 24, .mode = 2, .low = 1, .lines = 7, .lakeFlag = 1, .roundsFrom = 3}, true},
    {Step::Rows, {.order = 40, .mode = 1, .low = 1, .high = 5000, .lines = 3, .roundsFrom = 3}, false},
    {Step::Columns, {.order = 4, .mode = 2, .low = 0, .lines = 2, .roundsFrom = 3}, false},
    {Step::Columns, {.order = 21, .mode = 2, .low = 1, .lines = 6, .roundsFrom = 3}, false},
    {Step::Columns, {.order = 24, .mode = 1, .low = 5, .high = 800, .lines = 7, .lakeFlag = 1, .roundsFrom = 3}, true},
    {Step::Columns, {.order = 16, .mode = 0, .low = 2147483600, .high = 2147483647, .lines = 3, .roundsFrom = 3}, false},
    {Step::Columns, {.order = 300, .mode = 2, .low = 1, .lines = 7}, false},
};

void RunStep(Step step, core::SquareState& s) {
  switch (step) {
    case Step::Rows: s.BalanceRows(); break;
    case Step::Columns: s.BalanceColumns(); break;
    case Step::Diagonals: s.BalanceDiagonals(); break;
  }
}

void RunPlainStep(Step step, core::SquareState& s) {
  switch (step) {
    case Step::Rows: coretest::ReferenceBalanceRows(s); break;
    case Step::Columns: coretest::ReferenceBalanceColumns(s); break;
    case Step::Diagonals: coretest::ReferenceBalanceDiagonals(s); break;
  }
}

// Marks n / 2 random cells (a heavier mask leaves too little freedom to balance).
void MarkRandomMask(Rig& rig, uint64_t seed) {
  rng::RandomSource gen(seed * 7919);
  for (int k = 0; k < rig.square.Order / 2; ++k) {
    rig.square.LakeMask[1 + gen.Below(static_cast<uint32_t>(rig.square.CellCount))] = 1;
  }
}

// Fills a square and copies it, with the generator state, into a second rig.
void FillBoth(const BalanceCase& c, uint64_t seed, Rig& fast, Rig& plain) {
  if (c.randomMask) MarkRandomMask(fast, seed);
  fast.square.FillSquare();
  plain.square.Cells = fast.square.Cells;
  plain.square.LakeMask = fast.square.LakeMask;
  plain.square.MagicSum = fast.square.MagicSum;
  plain.runtime.Random() = fast.runtime.Random();
}

TEST(Balancing, MatchesThePlainMethodDrawForDraw) {
  for (const BalanceCase& c : kBalanceCases) {
    int successes = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << c << " seed " << seed);
      Rig fast(c.options, seed), plain(c.options, seed);
      FillBoth(c, seed, fast, plain);
      const rng::RandomSource before = fast.runtime.Random();
      const uint64_t countBefore = fast.square.DrawCount;
      RunStep(c.step, fast.square);
      RunPlainStep(c.step, plain.square);
      ASSERT_EQ(fast.square.Cells, plain.square.Cells);
      ASSERT_EQ(fast.square.BalanceOk, plain.square.BalanceOk);
      ASSERT_EQ(coretest::StepsBetween(plain.runtime.Random(), fast.runtime.Random(), 0), 0);
      EXPECT_EQ(fast.square.DrawCount - countBefore,
                static_cast<uint64_t>(coretest::StepsBetween(before, fast.runtime.Random())));
      successes += fast.square.BalanceOk & 1;
    }
    EXPECT_GT(successes, 0) << c << ": no success to compare";
  }
}

// What each step must achieve and what it must leave alone.
TEST(Balancing, KeepsWhatItMustKeep) {
  std::vector<BalanceCase> cases(std::begin(kBalanceCases), std::end(kBalanceCases));
  cases.insert(cases.end(), std::begin(kRoundsCases), std::end(kRoundsCases));
  for (const BalanceCase& c : cases) {
    int successes = 0;
    for (uint64_t seed = 1; seed <= (c.options.order > 100 ? 2 : 40); ++seed) {
      SCOPED_TRACE(testing::Message() << c << " seed " << seed);
      Rig rig(c.options, seed);
      core::SquareState& s = rig.square;
      if (c.randomMask) MarkRandomMask(rig, seed);
      s.FillSquare();
      const std::vector<int32_t> before = s.Cells;
      const auto rows = coretest::RowSums(s), columns = coretest::ColumnSums(s);
      const int64_t mainDiagonal = coretest::MainDiagonalSum(s);
      const int64_t antiDiagonal = coretest::AntiDiagonalSum(s);
      RunStep(c.step, s);
      const bool ok = (s.BalanceOk & 1) != 0;
      successes += ok;
      EXPECT_TRUE(s.BalanceOk == 0 || s.BalanceOk == 255);
      if (c.step == Step::Rows) {
        EXPECT_EQ(coretest::ColumnSums(s), columns);
        if (ok) {
          EXPECT_TRUE(coretest::LinesMagic(s, 1));
        }
      }
      if (c.step == Step::Columns) {
        EXPECT_EQ(coretest::RowSums(s), rows);
        if (ok) {
          EXPECT_TRUE(coretest::LinesMagic(s, 2));
        }
      }
      if (c.step != Step::Diagonals && c.options.lines > 3) {
        EXPECT_EQ(coretest::MainDiagonalSum(s), mainDiagonal);
        EXPECT_EQ(coretest::AntiDiagonalSum(s), antiDiagonal);
      }
      if (c.step == Step::Diagonals && ok) {
        EXPECT_TRUE(coretest::LinesMagic(s, 4));
      }
      // Masked cells stay: always in diagonal balancing, with the lake flag in the others.
      const bool honour = c.step == Step::Diagonals || (c.options.lakeFlag & 1);
      if (honour) {
        for (int p = 1; p <= s.CellCount; ++p) {
          if (s.LakeMask[static_cast<size_t>(p)] != 0) {
            ASSERT_EQ(s.Cells[static_cast<size_t>(p)], before[static_cast<size_t>(p)]) << p;
          }
        }
      }
      std::vector<int32_t> a(before.begin() + 1, before.end()), b(s.Cells.begin() + 1, s.Cells.end());
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b) << "balancing only exchanges";
    }
    EXPECT_GT(successes, 0) << c << ": no success to check";
  }
}

// Without the lake flag row and column balancing ignore the mask: some masked
// cell moves in some square.
TEST(Balancing, RowsAndColumnsIgnoreTheMaskWithoutTheLakeFlag) {
  for (Step step : {Step::Rows, Step::Columns}) {
    bool moved = false;
    for (uint64_t seed = 1; seed <= 10 && !moved; ++seed) {
      Rig rig({.order = 8, .mode = 2, .low = 1, .lines = 3}, seed);
      MarkRandomMask(rig, seed);
      rig.square.FillSquare();
      const std::vector<int32_t> before = rig.square.Cells;
      RunStep(step, rig.square);
      for (int p = 1; p <= rig.square.CellCount; ++p) {
        moved |= rig.square.LakeMask[static_cast<size_t>(p)] != 0 &&
                 rig.square.Cells[static_cast<size_t>(p)] != before[static_cast<size_t>(p)];
      }
    }
    EXPECT_TRUE(moved) << static_cast<int>(step);
  }
}

// A square with the main diagonal already magic and the anti-diagonal not:
// only the anti-diagonal is balanced. The odd centre never moves; for even n
// every anti-diagonal cell moves in some square.
TEST(Balancing, AntiDiagonalKeepsTheOddCentre) {
  for (int32_t n : {5, 7, 6, 8}) {
    std::vector<bool> movedAt(static_cast<size_t>(n) + 1, false);
    int balanced = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      Rig rig({.order = n, .mode = 2, .low = 1, .lines = 4}, seed);
      core::SquareState& s = rig.square;
      do {
        s.FillSquare();
        s.BalanceDiagonals();
      } while (!(s.BalanceOk & 1));
      // Upset the anti-diagonal only: exchange its row-1 cell with a cell on neither diagonal.
      const size_t anti = static_cast<size_t>(n), other = 2;  // (1, n) and (1, 2)
      std::swap(s.Cells[anti], s.Cells[other]);
      ASSERT_EQ(coretest::MainDiagonalSum(s), s.MagicSum);
      ASSERT_NE(coretest::AntiDiagonalSum(s), s.MagicSum);
      const std::vector<int32_t> before = s.Cells;
      s.BalanceDiagonals();
      if (!(s.BalanceOk & 1)) continue;
      ++balanced;
      ASSERT_TRUE(coretest::LinesMagic(s, 4));
      for (int r = 1; r <= n; ++r) {
        const size_t p = static_cast<size_t>((r - 1) * n + (n + 1 - r));
        if (s.Cells[p] != before[p]) movedAt[static_cast<size_t>(r)] = true;
      }
      if (n % 2 == 1) {
        const size_t centre = static_cast<size_t>((n / 2) * n + n / 2 + 1);
        ASSERT_EQ(s.Cells[centre], before[centre]) << "centre moved, n = " << n;
      }
    }
    ASSERT_GT(balanced, 0);
    for (int r = 1; r <= n; ++r) {
      if (n % 2 == 1 && r == n / 2 + 1) continue;
      EXPECT_TRUE(movedAt[static_cast<size_t>(r)]) << "anti-diagonal row " << r << " n " << n;
    }
  }
}

// A square that is already balanced makes no draw and changes nothing.
TEST(Balancing, AlreadyBalancedSquareMakesNoDraw) {
  for (int32_t n : {3, 4, 8, 13}) {
    Rig rig({.order = n, .mode = 2, .low = 1, .lines = 7}, 2);
    core::SquareState& s = rig.square;
    s.GenerateSquare();
    ASSERT_TRUE(coretest::LinesMagic(s, 7));
    const std::vector<int32_t> cells = s.Cells;
    for (Step step : {Step::Diagonals, Step::Rows, Step::Columns}) {
      const rng::RandomSource before = rig.runtime.Random();
      s.BalanceOk = 0;
      RunStep(step, s);
      EXPECT_EQ(s.BalanceOk, 255);
      EXPECT_EQ(coretest::StepsBetween(before, rig.runtime.Random(), 0), 0) << n;
      EXPECT_EQ(s.Cells, cells);
    }
  }
}

}  // namespace
