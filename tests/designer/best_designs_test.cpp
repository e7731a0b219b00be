// pondwright --best 3..30: the CSV rows against the best water and designs the
// search tests pin, and every order's best water against a plain walk over
// all one-line-per-corner designs; the table form lines up its columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "designer/best_designs.h"
#include "designer/lake_design.h"
#include "designer/line_text.h"
#include "runtime/script/scripted_runtime.h"

namespace designer {
namespace {

struct Row {
  int32_t water;
  int32_t designs;
  std::vector<std::string> lines;
};

std::map<int32_t, Row> ReadCsv(const std::string& text, std::string& header) {
  std::istringstream in(text);
  std::getline(in, header);
  std::map<int32_t, Row> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string order, water, designs, lines;
    std::getline(fields, order, ',');
    std::getline(fields, water, ',');
    std::getline(fields, designs, ',');
    std::getline(fields, lines);
    Row& row = rows[std::stoi(order)];
    row.water = std::stoi(water);
    row.designs = std::stoi(designs);
    row.lines.push_back(lines);
  }
  return rows;
}

// The greatest TotalWater over every design d1 >= d2 >= d3 >= d4 with lines
// of at most (n - 2) / 2, by the general evaluation.
int32_t ReferenceBestWater(int32_t n) {
  LakeDesign lake;
  lake.Order = n;
  const int32_t m = (n - 2) / 2;
  int32_t best = 0;
  for (int32_t a = 0; a <= m; ++a)
    for (int32_t b = 0; b <= a; ++b)
      for (int32_t c = 0; c <= b; ++c)
        for (int32_t d = 0; d <= c; ++d) {
          lake.ClearLines();
          lake.CornerLines[1][1] = a;
          lake.CornerLines[2][1] = b;
          lake.CornerLines[3][1] = c;
          lake.CornerLines[4][1] = d;
          lake.EvaluateLines();
          best = std::max(best, lake.TotalWater);
        }
  return best;
}

TEST(BestDesigns, OrdersThreeToThirtyAsCsv) {
  rt::ScriptedRuntime rt;
  std::ostringstream out;
  WriteBestDesigns(rt, 3, 30, true, out);
  std::string header;
  const std::map<int32_t, Row> rows = ReadCsv(out.str(), header);
  EXPECT_EQ(header, "Order,Water,Designs,Corner lines");
  ASSERT_EQ(rows.size(), 28u);
  EXPECT_EQ(rows.begin()->first, 3);
  EXPECT_EQ(rows.rbegin()->first, 30);

  // The values the search's own tests pin, in the order found.
  const std::map<int32_t, Row> pinned = {
      {3, {5, 1, {"0/0/0/0"}}},          {4, {26, 1, {"0/0/0/0"}}},
      {5, {84, 2, {"1/1/0/0", "1/0/0/0"}}}, {6, {222, 1, {"1/1/1/1"}}},
      {7, {488, 2, {"2/2/1/1", "2/1/1/1"}}}, {8, {946, 1, {"2/2/2/2"}}},
  };
  for (const auto& [order, row] : pinned) {
    SCOPED_TRACE(order);
    EXPECT_EQ(rows.at(order).water, row.water);
    EXPECT_EQ(rows.at(order).designs, row.designs);
    EXPECT_EQ(rows.at(order).lines, row.lines);
  }

  std::vector<int32_t> withTwo;
  for (const auto& [order, row] : rows) {
    SCOPED_TRACE(order);
    EXPECT_EQ(row.water, ReferenceBestWater(order));
    EXPECT_EQ(row.designs, static_cast<int32_t>(row.lines.size()));
    if (row.designs == 2) withTwo.push_back(order);
    // Each design's lines read back and evaluate to the order's best water.
    for (const std::string& text : row.lines) {
      LakeDesign lake;
      lake.Order = order;
      ASSERT_EQ(ReadCornerLines(text, lake), std::nullopt) << text;
      lake.EvaluateLines();
      EXPECT_EQ(lake.TotalWater, row.water) << text;
    }
  }
  EXPECT_EQ(withTwo, (std::vector<int32_t>{5, 7, 10, 30}));
}

TEST(BestDesigns, TableLinesUpItsColumns) {
  rt::ScriptedRuntime rt;
  std::ostringstream out;
  WriteBestDesigns(rt, 5, 5, false, out);
  EXPECT_EQ(out.str(),
            "Order       Water  Designs  Corner lines\n"
            "    5          84        2  1/1/0/0\n"
            "    5          84        2  1/0/0/0\n");
  std::ostringstream clipped;
  WriteBestDesigns(rt, 1, 3, false, clipped);  // orders below 3 have no designs
  EXPECT_EQ(clipped.str(),
            "Order       Water  Designs  Corner lines\n"
            "    3           5        1  0/0/0/0\n");
}

}  // namespace
}  // namespace designer
