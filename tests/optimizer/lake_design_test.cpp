// Starts laid out around a lake: each is a permutation of 1..N whose
// smallest numbers fill a diamond of interior cells of the drawn size, with
// the largest numbers on the cells around it, so that the start holds that
// lake's water.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "optimizer/lake_design.h"
#include "reference_flood.h"
#include "rng/random_source.h"

namespace {

using Cells = std::vector<int32_t>;

// The wall of the cells holding 1..k: the cells beside them that hold none
// of those numbers; empty when one of them lies on the border or they do not
// hang together.
std::vector<int> WallOfSmallest(const Cells& cells, int n, int k) {
  std::vector<int> where(static_cast<size_t>(n * n) + 1);
  for (int p = 1; p <= n * n; ++p) where[static_cast<size_t>(cells[static_cast<size_t>(p)])] = p;
  std::vector<char> inLake(static_cast<size_t>(n * n) + 1, 0);
  for (int v = 1; v <= k; ++v) {
    const int p = where[static_cast<size_t>(v)] - 1;
    if (p / n == 0 || p % n == 0 || p / n == n - 1 || p % n == n - 1) return {};
    inLake[static_cast<size_t>(p + 1)] = 1;
  }
  const auto beside = [n](int p) {
    std::vector<int> out;
    const int r = (p - 1) / n, c = (p - 1) % n;
    if (r > 0) out.push_back(p - n);
    if (r < n - 1) out.push_back(p + n);
    if (c > 0) out.push_back(p - 1);
    if (c < n - 1) out.push_back(p + 1);
    return out;
  };
  std::vector<char> reached(inLake.size(), 0);
  std::vector<int> stack{where[1]};
  reached[static_cast<size_t>(where[1])] = 1;
  int count = 0;
  std::vector<int> wall;
  while (!stack.empty()) {
    const int p = stack.back();
    stack.pop_back();
    ++count;
    for (const int q : beside(p)) {
      if (reached[static_cast<size_t>(q)] != 0) continue;
      reached[static_cast<size_t>(q)] = 1;
      if (inLake[static_cast<size_t>(q)] != 0)
        stack.push_back(q);
      else
        wall.push_back(q);
    }
  }
  if (count != k) return {};
  return wall;
}

TEST(LakeDesign, SmallestNumbersInAnInteriorDiamondOfTheDrawnSizeLargestAroundIt) {
  struct Case {
    int n;
    double minShare, maxShare;
  };
  for (const Case c : {Case{3, 0.3, 0.6}, Case{4, 0.3, 0.6}, Case{5, 0.3, 0.6}, Case{9, 0.4, 0.6},
                       Case{10, 0.4, 0.6}, Case{10, 0, 0}, Case{10, 1, 1}, Case{11, 0.4, 0.6},
                       Case{17, 0.5, 0.5}, Case{30, 0.3, 0.6}}) {
    SCOPED_TRACE(testing::Message()
                 << "order " << c.n << ", lake " << c.minShare << ".." << c.maxShare);
    const int n = c.n, count = n * n, inner = (n - 2) * (n - 2);
    optimizer::LakeDesign design;
    design.Prepare(n);
    rng::RandomSource random(static_cast<uint64_t>(n));
    std::vector<Cells> drawn;
    for (int draw = 0; draw < 6; ++draw) {
      Cells cells(static_cast<size_t>(count) + 1, 0);
      design.Draw(random, c.minShare, c.maxShare, cells.data());
      Cells sorted(cells.begin() + 1, cells.end());
      std::sort(sorted.begin(), sorted.end());
      for (int v = 1; v <= count; ++v)
        ASSERT_EQ(sorted[static_cast<size_t>(v - 1)], v) << "not 1..N once";
      // The lake is the largest k whose cells 1..k are an interior region
      // walled in by the largest numbers.
      int lake = 0;
      std::vector<int> wall;
      for (int k = 1; k <= inner; ++k) {
        std::vector<int> w = WallOfSmallest(cells, n, k);
        if (w.empty()) continue;
        const int lowestWall = count - static_cast<int>(w.size()) + 1;
        if (std::all_of(w.begin(), w.end(),
                        [&](int p) { return cells[static_cast<size_t>(p)] >= lowestWall; })) {
          lake = k;
          wall = w;
        }
      }
      ASSERT_GT(lake, 0) << "no lake walled in by the largest numbers";
      EXPECT_GE(lake, std::max(1, static_cast<int>(c.minShare * inner)));
      EXPECT_LE(lake, std::max(1, static_cast<int>(std::ceil(c.maxShare * inner))));
      // A diamond of radius R holds 2R^2 + 2R + 1 cells inside 4R + 4 wall
      // cells; a partial outer row adds a few. Other compact shapes need more
      // (grown blobs at order 30 a quarter more), unless the lake fills the
      // interior.
      if (lake < inner) {
        EXPECT_LE(static_cast<double>(wall.size()), 2 * std::sqrt(2.0 * lake) + 6)
            << "not a diamond: " << lake << " lake cells, " << wall.size() << " wall cells";
      }
      // Every lake cell stands below the lowest wall cell and holds at least
      // the water up to it.
      const int64_t level = count - static_cast<int64_t>(wall.size()) + 1;
      const int64_t held = level * lake - static_cast<int64_t>(lake) * (lake + 1) / 2;
      EXPECT_GE(optimizer_test::ReferenceRetention(cells, n), held);
      drawn.push_back(cells);
    }
    // The draws differ: new lake sizes, shapes or arrangements each time.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_GT(std::unique(drawn.begin(), drawn.end()) - drawn.begin(), 1);
  }
}

}  // namespace
