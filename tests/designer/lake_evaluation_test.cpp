// EvaluateLines on worked designs, and the identities every line table obeys.
#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "designer/lake_design.h"
#include "designer_test_util.h"

namespace designer {
namespace {

using testing::Lines;
using testing::SetLines;

struct Region {
  int32_t border;
  int32_t area;
};

struct EvaluationCase {
  std::string name;
  int32_t order;
  Lines lines;
  Region lake;
  std::vector<Region> pondsFound;  // in the order of discovery
  std::vector<Region> ranked;      // places 0..PondCount
  int32_t totalBorder, totalArea, totalWater, lakeWater;
};

class EvaluateLinesTest : public ::testing::TestWithParam<EvaluationCase> {};

TEST_P(EvaluateLinesTest, RegionsRankingAndWater) {
  const EvaluationCase& c = GetParam();
  LakeDesign lake;
  SetLines(lake, c.order, c.lines);
  lake.EvaluateLines();

  EXPECT_EQ(lake.RegionBorder[0], c.lake.border);
  EXPECT_EQ(lake.RegionArea[0], c.lake.area);
  ASSERT_EQ(lake.PondCount, static_cast<int32_t>(c.pondsFound.size()));
  for (int p = 1; p <= lake.PondCount; ++p) {
    EXPECT_EQ(lake.RegionBorder[p], c.pondsFound[p - 1].border) << "pond " << p;
    EXPECT_EQ(lake.RegionArea[p], c.pondsFound[p - 1].area) << "pond " << p;
  }

  // Place k names a region whose ratio stands in RegionRatio[k]; every region
  // takes exactly one place.
  std::vector<int32_t> places(lake.RankedRegion, lake.RankedRegion + lake.PondCount + 1);
  std::sort(places.begin(), places.end());
  std::vector<int32_t> all(lake.PondCount + 1);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(places, all);
  for (int k = 0; k <= lake.PondCount; ++k) {
    const int t = lake.RankedRegion[k];
    EXPECT_EQ(lake.RegionBorder[t], c.ranked[k].border) << "place " << k;
    EXPECT_EQ(lake.RegionArea[t], c.ranked[k].area) << "place " << k;
    EXPECT_DOUBLE_EQ(lake.RegionRatio[k],
                     static_cast<double>(c.ranked[k].area) / c.ranked[k].border)
        << "place " << k;
  }

  EXPECT_EQ(lake.TotalBorder, c.totalBorder);
  EXPECT_EQ(lake.TotalArea, c.totalArea);
  EXPECT_EQ(lake.TotalWater, c.totalWater);
  EXPECT_EQ(lake.LakeWater, c.lakeWater);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedDesigns, EvaluateLinesTest,
    ::testing::Values(
        EvaluationCase{"Order3NoLines", 3, {}, {4, 1}, {}, {{4, 1}}, 4, 1, 5, 5},
        EvaluationCase{"Order4NoLines", 4, {}, {8, 4}, {}, {{8, 4}}, 8, 4, 26, 26},
        EvaluationCase{"Order8Corner1Lines4And2",
                       8,
                       {{{4, 2}, {}, {}, {}}},
                       {20, 26},
                       {{4, 3}, {2, 1}},
                       {{20, 26}, {4, 3}, {2, 1}},
                       26, 30, 867, 819},
        EvaluationCase{"Order8Length3AtEveryCorner",
                       8,
                       {{{3}, {3}, {3}, {3}}},
                       {12, 12},
                       {{4, 3}, {4, 3}, {4, 3}, {4, 3}},
                       {{12, 12}, {4, 3}, {4, 3}, {4, 3}, {4, 3}},
                       28, 24, 852, 558},
        EvaluationCase{"Order8Lines2And1ClosePondOfAreaZero",
                       8,
                       {{{2, 1}, {}, {}, {}}},
                       {22, 33},
                       {{1, 0}},
                       {{22, 33}, {1, 0}},
                       23, 33, 858, 858},
        EvaluationCase{"Order5CentreLineLetsPondOutrankLake",
                       5,
                       {{{}, {}, {3}, {}}},
                       {9, 3},
                       {{4, 3}},
                       {{4, 3}, {9, 3}},
                       13, 6, 84, 33},
        // Ponds found corner by corner, each corner from its longest line in:
        // 2: (3, 0); 4: (5, 2), then (2, 0). Ranked lake 2.47, 1.17, 0.75, 0.5.
        EvaluationCase{"Order12PondsAtTwoCornersRankedAcrossCorners",
                       12,
                       {{{}, {3}, {}, {5, 2}}},
                       {32, 79},
                       {{4, 3}, {6, 7}, {2, 1}},
                       {{32, 79}, {6, 7}, {4, 3}, {2, 1}},
                       44, 90, 5991, 5767}),
    [](const ::testing::TestParamInfo<EvaluationCase>& test) { return test.param.name; });

// Tables built by random clicks (crossing lines included) obey the counting
// identities: every line takes its length from the water area, and the cells
// that are neither border nor water are the 4 corners and 2 cells per line.
TEST(EvaluateLinesIdentities, HoldForRandomTables) {
  std::mt19937 random(20261218);
  LakeDesign lake;
  for (int round = 0; round < 2000; ++round) {
    const int32_t n = std::uniform_int_distribution<int32_t>(3, 150)(random);
    lake.Order = n;
    lake.ClearLines();
    const int clicks = std::uniform_int_distribution<int>(0, 40)(random);
    std::uniform_int_distribution<int32_t> cell(0, n + 1);
    for (int i = 0; i < clicks; ++i) lake.ToggleLine(cell(random), cell(random));
    lake.EvaluateLines();

    int32_t lines = 0, length = 0;
    for (int corner = 1; corner <= 4; ++corner) {
      for (int j = 1; lake.CornerLines[corner][j] != 0; ++j) {
        ++lines;
        length += lake.CornerLines[corner][j];
      }
    }
    ASSERT_EQ(lake.TotalArea, (n - 2) * (n - 2) - length) << "order " << n;
    ASSERT_EQ(lake.TotalBorder + lake.TotalArea + 4 + 2 * lines, n * n) << "order " << n;
    int32_t borders = 0, areas = 0;
    for (int k = 0; k <= lake.PondCount; ++k) {
      borders += lake.RegionBorder[k];
      areas += lake.RegionArea[k];
      ASSERT_GE(lake.RegionBorder[k], 1);
      if (k > 0) {
        ASSERT_GE(lake.RegionRatio[k - 1], lake.RegionRatio[k]);
      }
    }
    ASSERT_EQ(borders, lake.TotalBorder);
    ASSERT_EQ(areas, lake.TotalArea);
  }
}

}  // namespace
}  // namespace designer
