// ToggleLine: which corner and length a click selects, and how the table
// keeps its lines in decreasing order.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "designer/lake_design.h"
#include "designer_test_util.h"

namespace designer {
namespace {

using testing::GetLines;
using testing::Lines;
using testing::SetLines;

struct ToggleCase {
  std::string name;
  int32_t order;
  Lines before;
  std::vector<std::pair<int32_t, int32_t>> clicks;  // (column, row)
  Lines after;
};

class ToggleLineTest : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleLineTest, EditsTheTable) {
  const ToggleCase& c = GetParam();
  LakeDesign lake;
  SetLines(lake, c.order, c.before);
  for (auto [column, row] : c.clicks) lake.ToggleLine(column, row);
  EXPECT_EQ(GetLines(lake), c.after);
  // The table stays ended by 0 at position 8 whatever was clicked.
  for (int corner = 1; corner <= 4; ++corner) EXPECT_EQ(lake.CornerLines[corner][8], 0);
}

const Lines kSome = {{{4, 2}, {3}, {}, {5, 1}}};

INSTANTIATE_TEST_SUITE_P(
    Clicks, ToggleLineTest,
    ::testing::Values(
        ToggleCase{"EdgeAndOutsideCellsChangeNothing",
                   8,
                   kSome,
                   {{1, 4}, {8, 3}, {4, 1}, {5, 8}, {1, 1}, {8, 8}, {0, 4}, {9, 4}, {4, -3}},
                   kSome},
        ToggleCase{"SameCellTwiceRestores", 8, kSome, {{3, 3}, {3, 3}, {6, 7}, {6, 7}}, kSome},
        // Cell (3, 4) of corner 1: length 3 + 4 - 3 = 4, between 6 and 2.
        ToggleCase{"InsertsBetweenLines", 16, {{{6, 2}, {}, {}, {}}}, {{3, 4}},
                   {{{6, 4, 2}, {}, {}, {}}}},
        ToggleCase{"DeletesFromTheMiddle", 16, {{{6, 4, 2}, {}, {}, {}}}, {{2, 5}},
                   {{{6, 2}, {}, {}, {}}}},
        ToggleCase{"LongestAndShortestGoToTheirEnds", 16, {{{6, 4}, {}, {}, {}}}, {{2, 2}, {5, 5}},
                   {{{7, 6, 4, 1}, {}, {}, {}}}},
        // Any cell of a drawn line deletes it: (2, 5), (3, 4), (4, 3), (5, 2).
        ToggleCase{"AnyCellOfALineDeletesIt", 8, {{{4}, {}, {}, {}}}, {{4, 3}}, {}},
        // Even order 8: h = 4, the four cells around the centre.
        ToggleCase{"EvenOrderQuarters", 8, {}, {{4, 4}, {4, 5}, {5, 5}, {5, 4}},
                   {{{5}, {5}, {5}, {5}}}},
        // Order 3: h = 1, the centre lies in the bottom-right quarter.
        ToggleCase{"Order3CentreGoesToCorner3", 3, {}, {{2, 2}}, {{{}, {}, {1}, {}}}},
        ToggleCase{"Order3CentreTwiceDeletes", 3, {}, {{2, 2}, {2, 2}}, {}},
        // Odd order 5: the middle column is right, the middle row bottom.
        ToggleCase{"Order5MiddleColumnTopRowIsCorner4", 5, {}, {{3, 2}}, {{{}, {}, {}, {2}}}},
        ToggleCase{"Order5MiddleRowLeftColumnIsCorner2", 5, {}, {{2, 3}}, {{{}, {2}, {}, {}}}},
        ToggleCase{"Order5CentreIsCorner3Length3", 5, {}, {{3, 3}}, {{{}, {}, {3}, {}}}},
        ToggleCase{"Order5TopLeftCellIsCorner1", 5, {}, {{2, 2}}, {{{1}, {}, {}, {}}}},
        // Seven lines at corner 1 of order 20: a new length is ignored whether
        // it would go last, in between or first; deleting one makes room again.
        ToggleCase{"EighthLineIgnored", 20, {{{10, 9, 7, 6, 5, 4, 3}, {}, {}, {}}},
                   {{2, 2}, {5, 6}, {5, 9}},
                   {{{10, 9, 7, 6, 5, 4, 3}, {}, {}, {}}}},
        ToggleCase{"SeventhLineDeletedThenAnotherAdded", 20,
                   {{{10, 9, 7, 6, 5, 4, 3}, {}, {}, {}}}, {{3, 4}, {2, 2}},
                   {{{10, 9, 7, 6, 5, 3, 1}, {}, {}, {}}}}),
    [](const ::testing::TestParamInfo<ToggleCase>& test) { return test.param.name; });

}  // namespace
}  // namespace designer
