#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "square_test_support.h"

namespace {

using coretest::Options;
using coretest::Rig;

struct FillCase {
  int32_t order, mode, low, high, lines;
};

std::ostream& operator<<(std::ostream& os, const FillCase& c) {
  return os << "order " << c.order << " mode " << c.mode << " numbers " << c.low << ".." << c.high
            << " lines " << c.lines;
}

Options OptionsOf(const FillCase& c) {
  Options o;
  o.order = c.order;
  o.mode = c.mode;
  o.low = c.low;
  o.high = c.high;
  o.lines = c.lines;
  return o;
}

const FillCase kFillCases[] = {
    {3, 0, 1, 2, 0},       {3, 0, 1, 2, 7},         {7, 0, 0, 1000, 3},   {10, 0, 5, 5, 1},
    {4, 1, 1, 16, 7},      {5, 1, 0, 25, 3},        {6, 1, 1, 1000, 7},   {9, 1, 100, 300, 0},
    {3, 2, 1, 9, 0},       {4, 2, 0, 15, 7},        {12, 2, 1, 144, 3},   {25, 2, 1000, 1624, 7},
    {8, 0, 2147483000, 2147483647, 7},              {8, 1, 2147483000, 2147483647, 7},
};

// The fill makes the same draws in the same order as the plain method: the
// same cells, the same MagicSum and the generator left in the same state.
TEST(FillSquare, MatchesThePlainMethodDrawForDraw) {
  for (const FillCase& c : kFillCases) {
    for (uint64_t seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE(testing::Message() << c << " seed " << seed);
      Rig fast(OptionsOf(c), seed), plain(OptionsOf(c), seed);
      fast.square.MagicSum = plain.square.MagicSum = -77;
      fast.square.FillSquare();
      coretest::ReferenceFill(plain.square);
      ASSERT_EQ(fast.square.Cells, plain.square.Cells);
      EXPECT_EQ(fast.square.MagicSum, plain.square.MagicSum);
      EXPECT_EQ(coretest::StepsBetween(plain.runtime.Random(), fast.runtime.Random(), 0), 0);
    }
  }
}

TEST(FillSquare, CellsPoolAndMagicSumHoldTheirProperties) {
  for (const FillCase& c : kFillCases) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << c << " seed " << seed);
      Rig rig(OptionsOf(c), seed);
      core::SquareState& s = rig.square;
      s.MagicSum = -77;
      s.FillSquare();
      const std::vector<int32_t> cells(s.Cells.begin() + 1, s.Cells.end());
      for (int32_t v : cells) {
        ASSERT_GE(v, c.low);
        ASSERT_LE(v, c.high);
      }
      if (c.mode >= 1) {
        std::set<int32_t> distinct(cells.begin(), cells.end());
        ASSERT_EQ(distinct.size(), cells.size()) << "numbers repeat";
      }
      if (c.mode == 1) {
        // Pool entries 1..remaining are exactly the numbers not in the square.
        const uint32_t remaining = s.RangeSize() - static_cast<uint32_t>(s.CellCount);
        std::vector<int64_t> all;
        for (uint32_t i = 1; i <= remaining; ++i) all.push_back(s.NumberPool.Get(i));
        all.insert(all.end(), cells.begin(), cells.end());
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), static_cast<size_t>(c.high - c.low + 1));
        for (size_t k = 0; k < all.size(); ++k) ASSERT_EQ(all[k], c.low + static_cast<int64_t>(k));
      }
      const int64_t total = coretest::Total(s);
      if (c.lines > 0 || c.mode == 2) {
        EXPECT_EQ(total % c.order, 0);
        EXPECT_EQ(s.MagicSum * c.order, total);
      } else {
        EXPECT_EQ(s.MagicSum, -77) << "MagicSum must stay when no lines are balanced";
      }
    }
  }
}

TEST(FillSquare, ConsecutiveExamples) {
  struct Case {
    int32_t order, low;
    int64_t magic;
  };
  for (const Case& c : {Case{3, 1, 15}, Case{4, 0, 30}, Case{9, 1, 369}, Case{1000, 0, 499999500}}) {
    Rig rig({.order = c.order, .mode = 2, .low = c.low, .lines = 0}, 3);
    rig.square.FillSquare();
    EXPECT_EQ(rig.square.MagicSum, c.magic) << c.order;
    std::vector<int32_t> sorted(rig.square.Cells.begin() + 1, rig.square.Cells.end());
    std::sort(sorted.begin(), sorted.end());
    for (size_t k = 0; k < sorted.size(); ++k) ASSERT_EQ(sorted[k], c.low + static_cast<int32_t>(k));
  }
}

// Draws counted on the generator itself, and the square's own counter.
TEST(FillSquare, MakesTheExpectedNumberOfDraws) {
  struct Case {
    FillCase fill;
    bool exactlyCellCount;  // else: CellCount plus two per adjustment
  };
  const Case cases[] = {
      {{10, 0, 1, 1000, 0}, true},  // no magic lines: no adjustment
      {{7, 0, 1, 1000, 0}, true},
      {{4, 1, 1, 16, 7}, true},     // every number of the range: total already a multiple
      {{9, 1, 5, 85, 3}, true},
      {{6, 2, 1, 36, 7}, true},
      {{7, 0, 1, 1000, 7}, false},
      {{7, 1, 1, 1000, 7}, false},
  };
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << c.fill << " seed " << seed);
      Rig rig(OptionsOf(c.fill), seed);
      const rng::RandomSource before = rig.runtime.Random();
      rig.square.FillSquare();
      const int64_t steps = coretest::StepsBetween(before, rig.runtime.Random());
      EXPECT_EQ(static_cast<uint64_t>(steps), rig.square.DrawCount);
      if (c.exactlyCellCount) {
        EXPECT_EQ(steps, rig.square.CellCount);
      } else {
        EXPECT_GE(steps, rig.square.CellCount);
        EXPECT_EQ((steps - rig.square.CellCount) % 2, 0);
      }
    }
  }
}

TEST(FillSquare, UnknownModeLeavesTheSquareAlone) {
  for (int32_t mode : {3, 4, -1}) {
    Rig rig({.order = 5, .mode = mode, .low = 1, .high = 100, .lines = 7}, 9);
    std::fill(rig.square.Cells.begin(), rig.square.Cells.end(), 42);
    rig.square.MagicSum = 5;
    const rng::RandomSource before = rig.runtime.Random();
    rig.square.FillSquare();
    EXPECT_EQ(std::count(rig.square.Cells.begin(), rig.square.Cells.end(), 42),
              rig.square.CellCount + 1);
    EXPECT_EQ(rig.square.MagicSum, 5);
    EXPECT_EQ(coretest::StepsBetween(before, rig.runtime.Random(), 0), 0);
  }
}

// The sparse pool gives exactly the squares and leftover pool of the dense one.
TEST(FillSquare, SparseAndDensePoolsGiveIdenticalSquares) {
  const FillCase cases[] = {{10, 1, 0, 9999, 7}, {6, 1, 3, 38, 3}, {15, 1, 1, 100000, 1},
                            {8, 2, 1, 64, 0}};
  for (const FillCase& c : cases) {
    Rig dense(OptionsOf(c), 11), sparse(OptionsOf(c), 11);
    dense.square.NumberPool.Create(dense.square.RangeSize(), dense.square.CellCount,
                                   core::NumberPool::Kind::Dense);
    sparse.square.NumberPool.Create(sparse.square.RangeSize(), sparse.square.CellCount,
                                    core::NumberPool::Kind::Sparse);
    for (int square = 0; square < 30; ++square) {
      SCOPED_TRACE(testing::Message() << c << " square " << square);
      dense.square.FillSquare();
      sparse.square.FillSquare();
      ASSERT_EQ(dense.square.Cells, sparse.square.Cells);
      ASSERT_EQ(dense.square.MagicSum, sparse.square.MagicSum);
      const uint32_t remaining = dense.square.RangeSize() - static_cast<uint32_t>(c.order * c.order);
      for (uint32_t i = 1; i <= remaining; ++i) {
        ASSERT_EQ(dense.square.NumberPool.Get(i), sparse.square.NumberPool.Get(i)) << i;
      }
    }
  }
}

// Ranges of two billion numbers and more: the pool stays sparse and small,
// the cells distinct and in range, and the 64-bit total exact.
TEST(FillSquare, HugeRangesStayInRangeAndDistinct) {
  const FillCase cases[] = {{100, 1, 0, 2000000000, 3}, {30, 1, 0, 2147483647, 7},
                            {30, 0, 0, 2147483647, 7}, {1000, 0, 2000000000, 2147483647, 7}};
  for (const FillCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c);
    Rig rig(OptionsOf(c), 5);
    core::SquareState& s = rig.square;
    if (c.mode == 1) {
      EXPECT_FALSE(s.NumberPool.IsDense());
      EXPECT_LE(s.NumberPool.SparseCapacity(), 8u * static_cast<size_t>(s.CellCount));
    }
    for (int square = 0; square < 3; ++square) {
      s.FillSquare();
      const std::vector<int32_t> cells(s.Cells.begin() + 1, s.Cells.end());
      EXPECT_GE(*std::min_element(cells.begin(), cells.end()), c.low);
      EXPECT_LE(*std::max_element(cells.begin(), cells.end()), c.high);
      if (c.mode == 1) {
        EXPECT_EQ(std::set<int32_t>(cells.begin(), cells.end()).size(), cells.size());
      }
      int64_t total = 0;
      for (int32_t v : cells) total += v;
      EXPECT_EQ(total % c.order, 0);
      EXPECT_EQ(s.MagicSum * c.order, total);
    }
  }
}

}  // namespace
