#include "retention/lake_square.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "square_test_support.h"

namespace {

using coretest::Options;
using coretest::Rig;

Options LakeOptions(int32_t n, int32_t low = 1, int32_t lines = 0) {
  return {.order = n, .mode = 2, .low = low, .lines = lines, .lakeFlag = 1};
}

struct LakeRig : Rig {
  explicit LakeRig(const Options& o, uint64_t seed) : Rig(o, seed) {
    square.LakeFiller = &retention::FillLakeSquare;
  }
};

int64_t RingCount(const core::SquareState& s) {
  return std::count_if(s.LakeMask.begin() + 1, s.LakeMask.end(), [](uint8_t m) { return m != 0; });
}

TEST(FillLakeSquare, MatchesThePlainMethodDrawForDraw) {
  for (int32_t n : {3, 4, 5, 6, 9, 17, 30}) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE(testing::Message() << "n " << n << " seed " << seed);
      LakeRig fast(LakeOptions(n, static_cast<int32_t>(seed) - 1), seed);
      Rig plain(LakeOptions(n, static_cast<int32_t>(seed) - 1), seed);
      const rng::RandomSource before = fast.runtime.Random();
      fast.square.FillSquare();  // through the lake branch
      const core::LakeCuts cuts = coretest::ReferenceFillLake(plain.square);
      ASSERT_EQ(fast.square.Cells, plain.square.Cells);
      ASSERT_EQ(fast.square.LakeMask, plain.square.LakeMask);
      EXPECT_EQ(fast.square.MagicSum, plain.square.MagicSum);
      EXPECT_EQ(fast.square.LastLakeCuts.a, cuts.a);
      EXPECT_EQ(fast.square.LastLakeCuts.b, cuts.b);
      EXPECT_EQ(fast.square.LastLakeCuts.c, cuts.c);
      EXPECT_EQ(fast.square.LastLakeCuts.d, cuts.d);
      EXPECT_EQ(coretest::StepsBetween(plain.runtime.Random(), fast.runtime.Random(), 0), 0);
      EXPECT_EQ(coretest::StepsBetween(before, fast.runtime.Random()), 4 + n * n);
    }
  }
}

// The ring: 4n - (a + b + c + d) cells holding the highest numbers, closed
// (no path along shared sides leads from the inside to the edge), inside never empty.
TEST(FillLakeSquare, RingIsClosedAndHoldsTheHighestNumbers) {
  for (int32_t n = 3; n <= 40; ++n) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << "n " << n << " seed " << seed);
      LakeRig rig(LakeOptions(n, 10), seed);
      core::SquareState& s = rig.square;
      s.FillSquare();
      const core::LakeCuts& cut = s.LastLakeCuts;
      for (int32_t len : {cut.a, cut.b, cut.c, cut.d}) {
        ASSERT_GE(len, 1);
        ASSERT_LE(len, n - 1);
      }
      ASSERT_LE(cut.a + cut.b, n + 1);
      ASSERT_LE(cut.a + cut.c, n + 1);
      ASSERT_LE(cut.b + cut.d, n + 1);
      ASSERT_LE(cut.c + cut.d, n + 1);
      const int64_t ring = RingCount(s);
      ASSERT_EQ(ring, 4 * n - (cut.a + cut.b + cut.c + cut.d));

      int32_t lowestRing = INT32_MAX, highestOther = INT32_MIN;
      for (int p = 1; p <= s.CellCount; ++p) {
        const int32_t v = s.Cells[static_cast<size_t>(p)];
        if (s.LakeMask[static_cast<size_t>(p)]) {
          lowestRing = std::min(lowestRing, v);
        } else {
          highestOther = std::max(highestOther, v);
        }
      }
      EXPECT_GT(lowestRing, highestOther);
      EXPECT_EQ(lowestRing, 10 + s.CellCount - ring);
      std::vector<int32_t> sorted(s.Cells.begin() + 1, s.Cells.end());
      std::sort(sorted.begin(), sorted.end());
      for (size_t k = 0; k < sorted.size(); ++k) ASSERT_EQ(sorted[k], 10 + static_cast<int32_t>(k));

      // Flood the non-ring cells from the edge across shared sides.
      std::vector<bool> outside(static_cast<size_t>(s.CellCount) + 1, false);
      std::deque<int> queue;
      for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) {
          const int p = (r - 1) * n + c;
          if ((r == 1 || r == n || c == 1 || c == n) && !s.LakeMask[static_cast<size_t>(p)]) {
            outside[static_cast<size_t>(p)] = true;
            queue.push_back(p);
          }
        }
      }
      while (!queue.empty()) {
        const int p = queue.front();
        queue.pop_front();
        const int r = (p - 1) / n + 1, c = (p - 1) % n + 1;
        const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& q : next) {
          if (q[0] < 1 || q[0] > n || q[1] < 1 || q[1] > n) continue;
          const size_t k = static_cast<size_t>((q[0] - 1) * n + q[1]);
          if (s.LakeMask[k] || outside[k]) continue;
          outside[k] = true;
          queue.push_back(static_cast<int>(k));
        }
      }
      // Inside cells: not ring, not reached. The centre is always inside.
      int64_t inside = 0;
      for (int p = 1; p <= s.CellCount; ++p) {
        inside += !s.LakeMask[static_cast<size_t>(p)] && !outside[static_cast<size_t>(p)];
      }
      EXPECT_GE(inside, 1);
      const size_t centre = static_cast<size_t>((n / 2) * n + n / 2 + 1);
      EXPECT_FALSE(outside[centre]);
      EXPECT_EQ(s.MagicSum * n, coretest::Total(s));
    }
  }
}

TEST(FillLakeSquare, Examples) {
  // Order 3: a = 2, b = 1, c = 2, d = 1 always.
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    LakeRig rig(LakeOptions(3, 1), seed);
    core::SquareState& s = rig.square;
    s.FillSquare();
    EXPECT_EQ(s.LastLakeCuts.a, 2);
    EXPECT_EQ(s.LastLakeCuts.b, 1);
    EXPECT_EQ(s.LastLakeCuts.c, 2);
    EXPECT_EQ(s.LastLakeCuts.d, 1);
    const std::vector<uint8_t> ring = {0, 0, 1, 1, 1, 0, 1, 0, 1, 1};
    EXPECT_EQ(s.LakeMask, ring);
    EXPECT_LE(s.Cells[5], 3);  // the centre holds one of 1..3
    EXPECT_EQ(s.MagicSum, 15);
  }
  struct Case {
    int32_t n, low;
    int64_t magic;
  };
  for (const Case& c : {Case{4, 0, 30}, Case{9, 1, 369}}) {
    LakeRig rig(LakeOptions(c.n, c.low), 4);
    rig.square.FillSquare();
    EXPECT_EQ(rig.square.MagicSum, c.magic) << c.n;
  }
}

// Each square draws its own ring; only mode 2 with the lake flag takes the branch.
TEST(FillLakeSquare, BranchAndFreshRings) {
  LakeRig rig(LakeOptions(20), 8);
  // Rings kept as texts: GCC 12 misreads the bound of a set of vectors' memcmp.
  std::set<std::string> rings;
  for (int k = 0; k < 20; ++k) {
    rig.square.FillSquare();
    rings.emplace(rig.square.LakeMask.begin(), rig.square.LakeMask.end());
  }
  EXPECT_GT(rings.size(), 10u);

  struct Case {
    int32_t mode;
    uint8_t flag;
  };
  for (const Case& c : {Case{2, 0}, Case{2, 2}, Case{1, 1}, Case{0, 1}}) {
    LakeRig other({.order = 8, .mode = c.mode, .low = 1, .lines = 0, .lakeFlag = c.flag}, 3);
    other.square.FillSquare();
    EXPECT_EQ(RingCount(other.square), 0) << c.mode << " " << int{c.flag};
  }
}

// Balancing with the lake: no ring cell moves, and all requested lines balance.
// With diagonals the ring leaves small squares too little freedom, so those
// cases start at order 12 (all lines at 16).
TEST(FillLakeSquare, BalancingNeverMovesTheRing) {
  struct Case {
    int32_t lines, n;
  };
  const Case cases[] = {{1, 6},  {1, 9},  {2, 6},  {2, 12}, {3, 9},
                        {3, 12}, {5, 12}, {5, 16}, {6, 16}, {7, 16}};
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(testing::Message() << "lines " << c.lines << " n " << c.n << " seed " << seed);
      LakeRig rig(LakeOptions(c.n, 1, c.lines), seed);
      core::SquareState& s = rig.square;
      const int32_t lines = c.lines;
      bool ok = false;
      for (int attempt = 0; attempt < 100000 && !ok; ++attempt) {
        s.FillSquare();
        const std::vector<int32_t> filled = s.Cells;
        if (lines & 4) s.BalanceDiagonals();
        if ((lines & 1) && (!(lines & 4) || (s.BalanceOk & 1))) s.BalanceRows();
        if ((lines & 2) && (!(lines & 5) || (s.BalanceOk & 1))) s.BalanceColumns();
        for (int p = 1; p <= s.CellCount; ++p) {
          if (s.LakeMask[static_cast<size_t>(p)]) {
            ASSERT_EQ(s.Cells[static_cast<size_t>(p)], filled[static_cast<size_t>(p)]);
          }
        }
        ok = s.BalanceOk & 1;
      }
      ASSERT_TRUE(ok);
      EXPECT_TRUE(coretest::LinesMagic(s, lines));
    }
  }
}

}  // namespace
