// Corner lines as command-line text: written and read back, the reach of each
// corner's quarter against the clicks of the window, and text that is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "designer/lake_design.h"
#include "designer/line_text.h"
#include "designer_test_util.h"

namespace designer {
namespace {

using testing::GetLines;
using testing::Lines;

TEST(CornerLinesText, WrittenAndReadBack) {
  struct Case {
    int32_t order;
    const char* text;
    Lines lines;
    const char* written;  // the text as written back
  };
  const Case cases[] = {
      {8, "4,2/0/0/0", {{{4, 2}, {}, {}, {}}}, "4,2/0/0/0"},
      {8, "2,4", {{{4, 2}, {}, {}, {}}}, "4,2/0/0/0"},
      {8, "3/3/3/3", {{{3}, {3}, {3}, {3}}}, "3/3/3/3"},
      {8, "//1/", {{{}, {}, {1}, {}}}, "0/0/1/0"},
      {8, "", {{{}, {}, {}, {}}}, "0/0/0/0"},
      {8, "0,1/0", {{{1}, {}, {}, {}}}, "1/0/0/0"},
      {24, "9,7,6,5,4,3,2/1", {{{9, 7, 6, 5, 4, 3, 2}, {1}, {}, {}}}, "9,7,6,5,4,3,2/1/0/0"},
      {5, "0/0/3", {{{}, {}, {3}, {}}}, "0/0/3/0"},  // the centre of an odd order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LakeDesign lake;
    lake.Order = c.order;
    EXPECT_EQ(ReadCornerLines(c.text, lake), std::nullopt);
    EXPECT_EQ(GetLines(lake), c.lines);
    EXPECT_EQ(CornerLinesText(lake), c.written);
  }
}

// The longest line of each corner is the longest that a click in its quarter
// makes, at every order.
TEST(CornerLinesText, LongestLineIsTheReachOfTheCornersClicks) {
  for (int32_t n = 3; n <= 60; ++n) {
    int32_t reach[5] = {};
    for (int32_t column = 1; column <= n; ++column) {
      for (int32_t row = 1; row <= n; ++row) {
        LakeDesign lake;
        lake.Order = n;
        lake.ToggleLine(column, row);
        for (int corner = 1; corner <= 4; ++corner)
          reach[corner] = std::max(reach[corner], lake.CornerLines[corner][1]);
      }
    }
    for (int corner = 1; corner <= 4; ++corner)
      EXPECT_EQ(LongestLine(corner, n), reach[corner]) << "order " << n << " corner " << corner;
  }
}

TEST(CornerLinesText, RefusedTextSaysWhyAndLeavesNoLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"1/1/1/1/1", "more than four corners in \"1/1/1/1/1\""},
      {"2,x", "corner 1: \"x\" is not a line length"},
      {"2,", "corner 1: \"\" is not a line length"},
      {"0/-1", "corner 2: \"-1\" is not a line length"},
      {"0/0/0/ 1", "corner 4: \" 1\" is not a line length"},
      {"10", "corner 1: a line of 10 is too long (at order 12 at most 9)"},
      {"1/10", "corner 2: a line of 10 is too long (at order 12 at most 9)"},
      {"3,2,3", "corner 1: the line of 3 is given twice"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    LakeDesign lake;
    lake.Order = 12;
    EXPECT_EQ(ReadCornerLines(text, lake), std::optional<std::string>(message));
    EXPECT_EQ(CornerLinesText(lake), "0/0/0/0");
  }
  LakeDesign lake;
  lake.Order = 40;
  EXPECT_EQ(ReadCornerLines("8,7,6,5,4,3,2,1", lake), std::optional<std::string>("corner 1: more than 7 lines"));
}

}  // namespace
}  // namespace designer
