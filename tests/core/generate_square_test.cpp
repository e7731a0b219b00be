#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "square_test_support.h"

namespace {

using coretest::Options;
using coretest::Rig;

// Every combination of lines, every number mode: the requested lines hold
// MagicSum. A draw lands a line pair exactly on the sum with a chance of about
// 1 / (2 * spread of the numbers), and a pair has n^3 / 2 draws, so balancing
// succeeds in reasonable time only for spreads up to about n^3 / 12; the
// ranges here grow with the square.
TEST(GenerateSquare, RequestedLinesHoldTheMagicSum) {
  struct ModeCase {
    int32_t mode, low;
    int32_t rangeFactor;  // numbers low .. low + rangeFactor * n * n - 1
    int32_t smallestOrder;
  };
  const ModeCase modes[] = {{0, 0, 1, 3}, {0, 1000000, 1, 3}, {1, 1, 2, 4}, {1, 7, 1, 3},
                            {2, 1, 1, 3}, {2, 0, 1, 3}};
  for (int32_t lines = 0; lines <= 7; ++lines) {
    for (const ModeCase& m : modes) {
      for (int32_t n : {3, 4, 5, 8, 11}) {
        if (n < m.smallestOrder) continue;
        // With diagonals, row and column pairs keep only n - 4 free positions:
        // small squares and wider ranges rarely reach the exact sum.
        if (lines > 4 && (n < 8 || m.rangeFactor > 1) && m.mode != 2) continue;
        // All lines at orders 4 to 8 take seconds per square; 3 and 11 are quick.
        if (lines == 7 && n != 3 && n != 11) continue;
        for (uint64_t seed = 1; seed <= 6; ++seed) {
          SCOPED_TRACE(testing::Message() << "lines " << lines << " mode " << m.mode << " n " << n
                                          << " seed " << seed);
          const int32_t high = m.low + m.rangeFactor * n * n - 1;
          Rig rig({.order = n, .mode = m.mode, .low = m.low, .high = high, .lines = lines}, seed);
          core::SquareState& s = rig.square;
          s.GenerateSquare();
          ASSERT_TRUE(coretest::LinesMagic(s, lines));
          if (lines != 0 || m.mode == 2) {
            EXPECT_EQ(s.MagicSum * n, coretest::Total(s));
          }
          if (lines != 0) {
            EXPECT_EQ(s.BalanceOk, 255);
          }
        }
      }
    }
  }
}

// GenerateSquare is the table of steps, repeated until an attempt succeeds,
// with one ProcessEvents per attempt (none without magic lines).
TEST(GenerateSquare, FollowsTheCombinationTable) {
  for (int32_t lines = 0; lines <= 7; ++lines) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(testing::Message() << "lines " << lines << " seed " << seed);
      const Options o{.order = 11, .mode = 0, .low = 1, .high = 121, .lines = lines};
      Rig generated(o, seed), replayed(o, seed);
      generated.square.GenerateSquare();

      core::SquareState& s = replayed.square;
      int64_t attempts = 0;
      do {
        ++attempts;
        s.FillSquare();
        if (lines == 0) break;
        if (lines & 4) s.BalanceDiagonals();
        if ((lines & 1) && (!(lines & 4) || (s.BalanceOk & 1))) s.BalanceRows();
        if ((lines & 2) && (!(lines & 5) || (s.BalanceOk & 1))) s.BalanceColumns();
      } while (!(s.BalanceOk & 1));

      EXPECT_EQ(generated.square.Cells, s.Cells);
      // One poll per attempt, plus one per kPollDraws draws inside the balancing.
      const int64_t polls = generated.runtime.ProcessEventsCalls();
      if (lines == 0) {
        EXPECT_EQ(polls, 0);
      } else {
        EXPECT_GE(polls, attempts);
        EXPECT_LE(polls, attempts + static_cast<int64_t>(s.DrawCount) / core::SquareState::kPollDraws);
      }
      EXPECT_EQ(coretest::StepsBetween(*s.Random, generated.runtime.Random(), 0), 0);
    }
  }
}

// Distinct numbers up to two billion at order 100: the pool stays sparse and
// small. Differences of up to two billion are far too coarse to reach an exact
// line sum, so the attempt fails; it must fail cleanly, with exact 64-bit sums:
// every exchange keeps the other direction's sums and the cells in range.
TEST(GenerateSquare, DistinctNumbersUpToTwoBillionAtOrder100) {
  Rig rig({.order = 100, .mode = 1, .low = 0, .high = 2000000000, .lines = 3}, 17);
  core::SquareState& s = rig.square;
  EXPECT_FALSE(s.NumberPool.IsDense());
  EXPECT_LE(s.NumberPool.SparseCapacity(), 8u * 10000u);
  s.FillSquare();
  EXPECT_EQ(s.MagicSum * 100, coretest::Total(s));
  const auto rows = coretest::RowSums(s), columns = coretest::ColumnSums(s);
  const std::multiset<int32_t> numbers(s.Cells.begin() + 1, s.Cells.end());
  EXPECT_EQ(std::set<int32_t>(numbers.begin(), numbers.end()).size(), 10000u);

  s.BalanceRows();
  EXPECT_EQ(coretest::ColumnSums(s), columns);
  EXPECT_EQ(std::multiset<int32_t>(s.Cells.begin() + 1, s.Cells.end()), numbers);
  if (s.BalanceOk & 1) {
    EXPECT_TRUE(coretest::LinesMagic(s, 1));
  }
  const auto rowsAfter = coretest::RowSums(s);
  s.BalanceColumns();
  EXPECT_EQ(coretest::RowSums(s), rowsAfter);
  EXPECT_EQ(std::multiset<int32_t>(s.Cells.begin() + 1, s.Cells.end()), numbers);
  EXPECT_NE(rowsAfter, rows) << "row balancing made no exchange";
}

// Numbers near the top of the 32-bit range: line sums far beyond 32 bits. The
// spreads stay within what exchanges can balance (see above).
TEST(GenerateSquare, LargeNumbersBalanceWithoutOverflow) {
  const Options cases[] = {
      {.order = 200, .mode = 1, .low = 2147283648, .high = 2147483647, .lines = 3},
      {.order = 200, .mode = 2, .low = 2147443648, .lines = 7},
      {.order = 20, .mode = 0, .low = 2147483248, .high = 2147483647, .lines = 7},
      {.order = 16, .mode = 1, .low = 2147483348, .high = 2147483647, .lines = 7},
  };
  for (const Options& o : cases) {
    SCOPED_TRACE(testing::Message() << "order " << o.order << " mode " << o.mode);
    Rig rig(o, 23);
    core::SquareState& s = rig.square;
    s.GenerateSquare();
    EXPECT_TRUE(coretest::LinesMagic(s, o.lines));
    EXPECT_EQ(s.MagicSum * o.order, coretest::Total(s));
    EXPECT_GT(s.MagicSum, int64_t{INT32_MAX});
    const auto [lo, hi] = std::minmax_element(s.Cells.begin() + 1, s.Cells.end());
    EXPECT_GE(*lo, o.low);
    EXPECT_LE(*hi, s.HighNumber);
  }
}

}  // namespace
