// The closed formulas against real squares: the test classifies every cell of
// a design by its geometry, numbers the square by the designer's rule (the
// border of the region with the greatest ratio area / border gets the greatest
// numbers, each following region's border the next ones, then the free cells,
// the water area the lowest numbers in random order), floods it with the
// retention engine and compares the water with TotalWater and LakeWater.
// Lines are at most (n - 2) / 2 long, so that the corners' cut-offs never meet.
#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "designer/best_line_search.h"
#include "designer/lake_design.h"
#include "designer_test_util.h"
#include "retention/water_levels.h"
#include "runtime/script/scripted_runtime.h"

namespace designer {
namespace {

enum class Role { Free, Border, Water };

struct CellRole {
  Role role;
  int region;  // 0 lake, 1.. ponds in the order of discovery; -1 for free cells
};

// Every cell's role and region, from the lines alone: a cell belongs to the
// corner whose longest line cuts it off (or whose edge stretch it lies on),
// otherwise to the lake.
class DesignGeometry {
 public:
  explicit DesignGeometry(const LakeDesign& lake) : n_(lake.Order), roles_(n_ * n_ + 1) {
    int pond = 0;
    for (int corner = 1; corner <= 4; ++corner) {
      for (int j = 1; lake.CornerLines[corner][j] != 0; ++j) {
        lines_[corner].push_back(lake.CornerLines[corner][j]);
        firstPond_[corner] = firstPond_[corner] == 0 ? pond + 1 : firstPond_[corner];
        if (lake.CornerLines[corner][j] >= 2) ++pond;
      }
    }
    for (int r = 1; r <= n_; ++r)
      for (int c = 1; c <= n_; ++c) roles_[(r - 1) * n_ + c] = Classify(c, r);
  }

  const CellRole& At(int cell) const { return roles_[cell]; }

 private:
  CellRole Classify(int c, int r) const {
    const bool edge = c == 1 || r == 1 || c == n_ || r == n_;
    for (int corner = 1; corner <= 4; ++corner) {
      const int cc = CornerColumn(corner, n_, c);
      const int rr = CornerRow(corner, n_, r);
      if (cc == 1 && rr == 1) return {Role::Free, -1};
      const std::vector<int>& a = lines_[corner];
      if (a.empty()) continue;
      if (edge) {
        if (cc != 1 && rr != 1) continue;  // an edge cell of another corner's sides
        const int along = cc + rr - 1;     // 2.. along the edge from the corner cell
        if (along > a[0] + 1) continue;
        for (size_t j = 0; j < a.size(); ++j) {
          if (along == a[j] + 1) return {Role::Free, -1};
        }
        // Beside the pond between the lines just outside and just inside it.
        return {Role::Border, PondOf(corner, along - 1)};
      }
      const int s = cc + rr;
      if (s > a[0] + 3) continue;
      // On line a[j]: border of the region outside it (the lake for the longest).
      for (size_t j = 0; j < a.size(); ++j) {
        if (s == a[j] + 3) {
          return {Role::Border, j == 0 ? 0 : firstPond_[corner] + static_cast<int>(j) - 1};
        }
      }
      return {Role::Water, PondOf(corner, s - 3)};
    }
    return {edge ? Role::Border : Role::Water, 0};
  }

  // The pond of the corner between the lines a > x > b (x is no line's length).
  int PondOf(int corner, int x) const {
    const std::vector<int>& a = lines_[corner];
    int j = 0;
    while (j + 1 < static_cast<int>(a.size()) && a[j + 1] > x) ++j;
    return firstPond_[corner] + j;
  }

  int n_;
  std::vector<int> lines_[5];
  int firstPond_[5] = {};
  std::vector<CellRole> roles_;
};

struct Numbered {
  std::vector<int32_t> cells;             // 1..n^2
  std::vector<int64_t> regionLevel;       // the level each region's water must reach
  std::vector<int32_t> regionBorder, regionArea;
};

// Numbers the square by the rule. With lakeWaterLowest, the lake's water
// cells take 1..area of the lake and the ponds' water the next numbers.
Numbered NumberByRule(const LakeDesign& lake, const DesignGeometry& geometry, bool lakeWaterLowest,
                      std::mt19937& random) {
  const int n = lake.Order;
  const int cellCount = n * n;
  const int regions = lake.PondCount + 1;
  Numbered out{std::vector<int32_t>(cellCount + 1), std::vector<int64_t>(regions),
               std::vector<int32_t>(regions), std::vector<int32_t>(regions)};
  std::vector<std::vector<int>> borderCells(regions);
  std::vector<int> water, lakeWater, freeCells;
  for (int cell = 1; cell <= cellCount; ++cell) {
    const CellRole& role = geometry.At(cell);
    if (role.role == Role::Free) {
      freeCells.push_back(cell);
    } else if (role.role == Role::Border) {
      borderCells[role.region].push_back(cell);
      ++out.regionBorder[role.region];
    } else {
      (lakeWaterLowest && role.region == 0 ? lakeWater : water).push_back(cell);
      ++out.regionArea[role.region];
    }
  }

  std::vector<int> ranking(regions);
  std::iota(ranking.begin(), ranking.end(), 0);
  std::stable_sort(ranking.begin(), ranking.end(), [&](int x, int y) {
    return static_cast<double>(out.regionArea[x]) / out.regionBorder[x] >
           static_cast<double>(out.regionArea[y]) / out.regionBorder[y];
  });
  int32_t next = cellCount;
  for (int region : ranking) {
    std::shuffle(borderCells[region].begin(), borderCells[region].end(), random);
    for (int cell : borderCells[region]) out.cells[cell] = next--;
    out.regionLevel[region] = next + 1;
  }
  std::shuffle(freeCells.begin(), freeCells.end(), random);
  for (int cell : freeCells) out.cells[cell] = next--;
  std::shuffle(water.begin(), water.end(), random);
  std::shuffle(lakeWater.begin(), lakeWater.end(), random);
  int32_t low = 1;
  for (int cell : lakeWater) out.cells[cell] = low++;
  for (int cell : water) out.cells[cell] = low++;
  EXPECT_EQ(low, next + 1) << "every number used once";
  return out;
}

// Floods both numberings and checks the formulas' water and the regions.
void CheckDesign(const LakeDesign& lake, retention::WaterLevels& flood, std::mt19937& random) {
  const int n = lake.Order;
  const DesignGeometry geometry(lake);
  flood.Prepare(n, 1, n * n);
  for (bool lakeWaterLowest : {false, true}) {
    const Numbered square = NumberByRule(lake, geometry, lakeWaterLowest, random);
    for (int region = 0; region <= lake.PondCount; ++region) {
      ASSERT_EQ(square.regionBorder[region], lake.RegionBorder[region]) << "region " << region;
      ASSERT_EQ(square.regionArea[region], lake.RegionArea[region]) << "region " << region;
    }
    flood.ComputeWaterLevels(square.cells.data());
    ASSERT_EQ(flood.SquareRetention(square.cells.data()), lake.TotalWater);
    int64_t lakeWater = 0;
    for (int cell = 1; cell <= n * n; ++cell) {
      const CellRole& role = geometry.At(cell);
      if (role.role != Role::Water) {
        ASSERT_EQ(flood.WaterLevel[cell], square.cells[cell]) << "dry cell " << cell;
        continue;
      }
      ASSERT_EQ(flood.WaterLevel[cell], square.regionLevel[role.region]) << "cell " << cell;
      if (role.region == 0) lakeWater += flood.WaterLevel[cell] - square.cells[cell];
    }
    if (lakeWaterLowest) {
      ASSERT_EQ(lakeWater, lake.LakeWater);
    }
  }
}

// Each region's water is held by its own border only when every region ranks
// below the regions around it: the lake first, and each pond before the ponds
// inside it. (An inner pond of greater ratio than the pond around it has the
// higher numbers, and its water runs off over the lower line between them.)
bool RanksOutsideIn(const LakeDesign& lake) {
  int place[kRegionSlots] = {};
  for (int k = 0; k <= lake.PondCount; ++k) place[lake.RankedRegion[k]] = k;
  if (place[0] != 0) return false;
  int pond = 0;
  for (int corner = 1; corner <= 4; ++corner) {
    for (int j = 1; lake.CornerLines[corner][j] >= 2; ++j) {
      ++pond;
      if (j > 1 && place[pond] < place[pond - 1]) return false;
    }
  }
  return true;
}

// One level per region also needs each region to be one basin: its water
// one piece across shared sides, and every cell of its border beside that
// water. (Lines two apart leave a pond of single cells that touch only at
// their corners; at order 4 a line can count in the lake's border without
// touching the lake's one cell. Such water stands above the formula's level.)
bool RegionsAreBasins(const LakeDesign& lake, const DesignGeometry& geometry) {
  const int n = lake.Order;
  auto neighbours = [n](int cell) {
    const int c = (cell - 1) % n + 1;
    return std::array<int, 4>{c > 1 ? cell - 1 : 0, c < n ? cell + 1 : 0, cell > n ? cell - n : 0,
                              cell <= n * n - n ? cell + n : 0};
  };
  std::vector<int> pieces(lake.PondCount + 1, 0);
  std::vector<bool> seen(n * n + 1, false);
  std::vector<int> stack;
  for (int start = 1; start <= n * n; ++start) {
    const CellRole& role = geometry.At(start);
    if (role.role == Role::Border && lake.RegionArea[role.region] > 0) {
      bool touches = false;
      for (int next : neighbours(start)) {
        touches |= next != 0 && geometry.At(next).role == Role::Water &&
                   geometry.At(next).region == role.region;
      }
      if (!touches) return false;
    }
    if (role.role != Role::Water || seen[start]) continue;
    ++pieces[role.region];
    seen[start] = true;
    stack.assign(1, start);
    while (!stack.empty()) {
      const int cell = stack.back();
      stack.pop_back();
      for (int next : neighbours(cell)) {
        if (next == 0 || seen[next]) continue;
        const CellRole& other = geometry.At(next);
        if (other.role != Role::Water || other.region != role.region) continue;
        seen[next] = true;
        stack.push_back(next);
      }
    }
  }
  return std::all_of(pieces.begin(), pieces.end(), [](int count) { return count <= 1; });
}

// Several lines per corner: ponds inside ponds, ponds of area 0, lines of
// length 1 that close nothing.
TEST(DesignedSquare, RandomNestedDesignsHoldTheirTotalWater) {
  LakeDesign lake;
  retention::WaterLevels flood;
  std::mt19937 random(1812);
  int checked = 0, nested = 0;
  for (int round = 0; round < 2000; ++round) {
    const int32_t n = std::uniform_int_distribution<int32_t>(4, 40)(random);
    const int32_t m = (n - 2) / 2;
    testing::Lines lines;
    for (auto& corner : lines) {
      std::vector<int32_t> lengths(m);
      std::iota(lengths.begin(), lengths.end(), 1);
      std::shuffle(lengths.begin(), lengths.end(), random);
      const int count = std::uniform_int_distribution<int>(0, std::min(m, 7))(random);
      corner.assign(lengths.begin(), lengths.begin() + count);
      std::sort(corner.begin(), corner.end(), std::greater<>());
    }
    testing::SetLines(lake, n, lines);
    lake.EvaluateLines();
    if (!RanksOutsideIn(lake) || !RegionsAreBasins(lake, DesignGeometry(lake))) continue;
    ++checked;
    for (int corner = 1; corner <= 4; ++corner) nested += lake.CornerLines[corner][2] >= 2;
    SCOPED_TRACE(::testing::Message() << "round " << round << " order " << n << " lines "
                                      << ::testing::PrintToString(lines));
    CheckDesign(lake, flood, random);
  }
  EXPECT_GE(checked, 300);
  EXPECT_GE(nested, 100);  // corners with a pond inside a pond
}

TEST(DesignedSquare, BestDesignsHoldTheirTotalWater) {
  rt::ScriptedRuntime rt;
  LakeDesign lake;
  BestLineSearch search(rt, lake);
  retention::WaterLevels flood;
  std::mt19937 random(58);
  for (int32_t n : {10, 30, 58, 150}) {
    lake.Order = n;
    search.SearchBestLines();
    ASSERT_GE(search.SolutionCount, 1);
    for (int i = 1; i <= search.SolutionCount; ++i) {
      SCOPED_TRACE(::testing::Message() << "order " << n << " solution " << i);
      for (int corner = 1; corner <= 4; ++corner)
        for (int p = 1; p <= 8; ++p) lake.CornerLines[corner][p] = search.Solutions[i][corner][p];
      lake.EvaluateLines();
      ASSERT_EQ(lake.TotalWater, search.BestWater);
      ASSERT_TRUE(RanksOutsideIn(lake));
      ASSERT_TRUE(RegionsAreBasins(lake, DesignGeometry(lake)));
      CheckDesign(lake, flood, random);
    }
  }
}

}  // namespace
}  // namespace designer
