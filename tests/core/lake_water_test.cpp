// The lake fill seen by the water levels: the water inside the ring stands at
// the lowest ring cell that shares a side with the inside. (Not always the
// lowest ring number: in order 3 the ring corners (1,3) and (3,3) touch the
// centre only at a corner.)
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "retention/lake_square.h"
#include "retention/water_levels.h"
#include "square_test_support.h"

namespace {

TEST(FillLakeSquare, InsideFillsToTheLowestRingCellItTouches) {
  for (int32_t n : {3, 4, 5, 6, 7, 8, 9, 12, 25}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(testing::Message() << "n " << n << " seed " << seed);
      coretest::Rig rig({.order = n, .mode = 2, .low = 1, .lines = 0, .lakeFlag = 1}, seed);
      core::SquareState& s = rig.square;
      s.LakeFiller = &retention::FillLakeSquare;
      s.FillSquare();
      retention::WaterLevels water;
      water.Prepare(n, s.LowNumber, s.HighNumber);
      water.ComputeWaterLevels(s.Cells.data());

      // Inside: cells that no side-connected path of non-ring cells joins to the edge.
      std::vector<bool> outside(static_cast<size_t>(s.CellCount) + 1, false);
      std::deque<int> queue;
      auto reach = [&](int r, int c) {
        if (r < 1 || r > n || c < 1 || c > n) return;
        const size_t p = static_cast<size_t>((r - 1) * n + c);
        if (s.LakeMask[p] || outside[p]) return;
        outside[p] = true;
        queue.push_back(static_cast<int>(p));
      };
      for (int k = 1; k <= n; ++k) {
        reach(1, k);
        reach(n, k);
        reach(k, 1);
        reach(k, n);
      }
      while (!queue.empty()) {
        const int p = queue.front();
        queue.pop_front();
        const int r = (p - 1) / n + 1, c = (p - 1) % n + 1;
        reach(r - 1, c);
        reach(r + 1, c);
        reach(r, c - 1);
        reach(r, c + 1);
      }
      auto isInside = [&](int r, int c) {
        if (r < 1 || r > n || c < 1 || c > n) return false;
        const size_t p = static_cast<size_t>((r - 1) * n + c);
        return !s.LakeMask[p] && !outside[p];
      };
      int32_t spill = INT32_MAX, lowestRing = INT32_MAX;
      int inside = 0;
      for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) {
          const size_t p = static_cast<size_t>((r - 1) * n + c);
          if (s.LakeMask[p]) {
            lowestRing = std::min(lowestRing, s.Cells[p]);
            if (isInside(r - 1, c) || isInside(r + 1, c) || isInside(r, c - 1) || isInside(r, c + 1)) {
              spill = std::min(spill, s.Cells[p]);
            }
          }
          inside += isInside(r, c);
        }
      }
      ASSERT_GE(inside, 1);
      for (int p = 1; p <= s.CellCount; ++p) {
        const int r = (p - 1) / n + 1, c = (p - 1) % n + 1;
        if (isInside(r, c)) {
          ASSERT_EQ(water.WaterLevel[static_cast<size_t>(p)], spill) << "cell " << p;
        }
      }
      if (n > 3) {
        EXPECT_EQ(spill, lowestRing) << "from order 4 every ring cell touches the inside";
      }
      EXPECT_GE(water.SquareRetention(s.Cells.data()), inside);
    }
  }
}

}  // namespace
