// SearchBestLines: the candidates it visits, the best water and the kept
// designs in the order found, against the worked orders and a plain
// reference walk.
#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "designer/best_line_search.h"
#include "designer/lake_design.h"
#include "runtime/script/scripted_runtime.h"

namespace designer {
namespace {

using Design = std::array<int32_t, 4>;  // lengths at corners 1..4, 0: none

std::vector<Design> StoredSolutions(const BestLineSearch& search) {
  std::vector<Design> designs;
  for (int i = 1; i <= search.SolutionCount; ++i) {
    Design d{};
    for (int corner = 1; corner <= 4; ++corner) d[corner - 1] = search.Solutions[i][corner][1];
    designs.push_back(d);
  }
  return designs;
}

struct SearchCase {
  int32_t order;
  int64_t candidates;
  int32_t bestWater;
  std::vector<Design> solutions;
};

class SearchBestLinesTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchBestLinesTest, FindsTheBestDesignsInOrder) {
  const SearchCase& c = GetParam();
  rt::ScriptedRuntime rt;
  LakeDesign lake;
  BestLineSearch search(rt, lake);
  lake.Order = c.order;
  search.SearchBestLines();

  EXPECT_EQ(search.CandidatesEvaluated, c.candidates);
  EXPECT_EQ(search.BestWater, c.bestWater);
  EXPECT_EQ(StoredSolutions(search), c.solutions);
  // Events are processed once per corner-1 length.
  EXPECT_EQ(rt.ProcessEventsCalls(), (c.order - 2) / 2 + 1);
  // The candidate table is left empty, and only position 1 of a solution is written.
  for (int corner = 1; corner <= 4; ++corner) {
    for (int position = 1; position <= 8; ++position) {
      EXPECT_EQ(lake.CornerLines[corner][position], 0);
      if (position > 1) {
        EXPECT_EQ(search.Solutions[1][corner][position], 0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SmallOrders, SearchBestLinesTest,
    ::testing::Values(SearchCase{3, 1, 5, {{0, 0, 0, 0}}},
                      SearchCase{4, 5, 26, {{0, 0, 0, 0}}},
                      SearchCase{5, 5, 84, {{1, 1, 0, 0}, {1, 0, 0, 0}}},
                      SearchCase{6, 15, 222, {{1, 1, 1, 1}}},
                      SearchCase{7, 15, 488, {{2, 2, 1, 1}, {2, 1, 1, 1}}},
                      SearchCase{8, 35, 946, {{2, 2, 2, 2}}}),
    [](const ::testing::TestParamInfo<SearchCase>& test) {
      return "Order" + std::to_string(test.param.order);
    });

TEST(SearchBestLines, Order5CandidatesRetainTheWorkedWater) {
  LakeDesign lake;
  lake.Order = 5;
  const std::vector<std::pair<Design, int32_t>> candidates = {
      {{1, 1, 1, 1}, 75}, {{1, 1, 1, 0}, 81}, {{1, 1, 0, 0}, 84},
      {{1, 0, 0, 0}, 84}, {{0, 0, 0, 0}, 81}};
  for (const auto& [design, water] : candidates) {
    lake.ClearLines();
    for (int corner = 1; corner <= 4; ++corner) lake.CornerLines[corner][1] = design[corner - 1];
    lake.EvaluateLines();
    EXPECT_EQ(lake.TotalWater, water);
  }
}

// The search's closed form for one line per corner against the general
// evaluation, over random candidates of every order.
TEST(SearchBestLines, CandidateWaterMatchesEvaluateLines) {
  rt::ScriptedRuntime rt;
  LakeDesign lake;
  BestLineSearch search(rt, lake);
  LakeDesign reference;
  std::mt19937 random(150);
  for (int32_t n = 3; n <= 150; ++n) {
    lake.Order = n;
    reference.Order = n;
    std::uniform_int_distribution<int32_t> length(0, (n - 2) / 2);
    for (int round = 0; round < 500; ++round) {
      std::array<int32_t, 4> d = {length(random), length(random), length(random), length(random)};
      std::sort(d.begin(), d.end(), std::greater<>());
      reference.ClearLines();
      for (int corner = 1; corner <= 4; ++corner) reference.CornerLines[corner][1] = d[corner - 1];
      reference.EvaluateLines();
      ASSERT_EQ(search.CandidateWater(d[0], d[1], d[2], d[3]), reference.TotalWater)
          << "order " << n << " lines " << d[0] << " " << d[1] << " " << d[2] << " " << d[3];
    }
  }
}

// After the search the evaluation results are those of its last candidate,
// the square without lines.
TEST(SearchBestLines, LeavesTheResultsOfTheSquareWithoutLines) {
  rt::ScriptedRuntime rt;
  LakeDesign lake;
  BestLineSearch search(rt, lake);
  lake.Order = 30;
  search.SearchBestLines();
  EXPECT_EQ(lake.PondCount, 0);
  EXPECT_EQ(lake.TotalBorder, 4 * 28);
  EXPECT_EQ(lake.TotalArea, 28 * 28);
  EXPECT_EQ(lake.TotalWater, (900 + 1 - 112) * 784 - 784 * 785 / 2);
}

// The reference walks every 4-tuple of 0..m, keeps the non-increasing ones,
// and visits them in decreasing lexicographic order.
TEST(SearchBestLines, MatchesAPlainWalkOverAllTuples) {
  rt::ScriptedRuntime rt;
  LakeDesign lake;
  BestLineSearch search(rt, lake);
  LakeDesign reference;
  for (int32_t n = 3; n <= 60; ++n) {
    const int32_t m = (n - 2) / 2;
    std::vector<Design> tuples;
    for (int a = 0; a <= m; ++a)
      for (int b = 0; b <= m; ++b)
        for (int c = 0; c <= m; ++c)
          for (int d = 0; d <= m; ++d)
            if (a >= b && b >= c && c >= d) tuples.push_back({a, b, c, d});
    std::sort(tuples.begin(), tuples.end(), std::greater<>());

    reference.Order = n;
    int32_t best = 0;
    std::vector<Design> kept;
    for (const Design& t : tuples) {
      reference.ClearLines();
      for (int corner = 1; corner <= 4; ++corner) reference.CornerLines[corner][1] = t[corner - 1];
      reference.EvaluateLines();
      if (reference.TotalWater > best) {
        best = reference.TotalWater;
        kept.clear();
      }
      if (reference.TotalWater == best) kept.push_back(t);
    }

    lake.Order = n;
    search.SearchBestLines();
    ASSERT_EQ(search.CandidatesEvaluated, static_cast<int64_t>(tuples.size())) << "order " << n;
    ASSERT_EQ(search.BestWater, best) << "order " << n;
    ASSERT_EQ(StoredSolutions(search), kept) << "order " << n;
  }
}

// Over every order the store holds at most two designs; exactly the orders 5,
// 7, 10, 30 and 58 have two. A second search overwrites the first one's.
TEST(SearchBestLines, EveryOrderKeepsOneOrTwoDesigns) {
  rt::ScriptedRuntime rt;
  LakeDesign lake;
  BestLineSearch search(rt, lake);
  std::vector<int32_t> withTwo;
  for (int32_t n = 3; n <= 150; ++n) {
    lake.Order = n;
    search.SearchBestLines();
    const int64_t m = (n - 2) / 2;
    ASSERT_EQ(search.CandidatesEvaluated, (m + 1) * (m + 2) * (m + 3) * (m + 4) / 24);
    ASSERT_GE(search.SolutionCount, 1) << "order " << n;
    ASSERT_LE(search.SolutionCount, 2) << "order " << n;
    if (search.SolutionCount == 2) withTwo.push_back(n);
  }
  EXPECT_EQ(withTwo, (std::vector<int32_t>{5, 7, 10, 30, 58}));
  EXPECT_EQ(search.CandidatesEvaluated, 1426425);
}

}  // namespace
}  // namespace designer
