// ShowSquare on the scripted runtime: the report rows, the colour each cell
// ends up with in the recorded drawing, the geometry for a window height, and
// the record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "designer/lake_design.h"
#include "designer/square_display.h"
#include "designer_test_util.h"
#include "runtime/script/scripted_runtime.h"

namespace designer {
namespace {

using testing::BoxColourAt;
using testing::Lines;
using testing::SetLines;

constexpr rt::Colour kLightBlue = rt::MakeColour(90, 250, 255);
constexpr rt::Colour kOrange = rt::MakeColour(255, 110, 40);
constexpr rt::Colour kPaleYellow = rt::MakeColour(255, 255, 200);
constexpr rt::Colour kBlue = rt::MakeColour(0, 0, 220);
constexpr rt::Colour kBlack = 0;

class SquareDisplayTest : public ::testing::Test {
 protected:
  SquareDisplayTest() : display(rt, lake) { display.SetColours(); }

  void Show(int32_t order, const Lines& lines) {
    SetLines(lake, order, lines);
    lake.EvaluateLines();
    display.ShowSquare();
  }

  // The colour at the centre of cell (column, row) in the drawing.
  rt::Colour CellColour(int column, int row) const {
    const double size = display.CellSize;
    const auto colour = BoxColourAt(rt.Screen().Drawing(), 320 + (column - 0.5) * size,
                                    30 + (row - 0.5) * size);
    EXPECT_TRUE(colour.has_value()) << "cell " << column << "," << row;
    return colour.value_or(0xFFFFFFFF);
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= rt.Screen().RowCount(); ++r) rows.emplace_back(rt.Screen().RowText(r));
    return rows;
  }

  rt::ScriptedRuntime rt;
  LakeDesign lake;
  SquareDisplay display;
};

TEST_F(SquareDisplayTest, Order5WithoutLinesReportAndColours) {
  Show(5, {});
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "", " Square ...", "  Order: 5 ", " Border: 12 ", "   Area: 9 ",
                        "  Water: 81 ", " Record: 81 ", "", " Diagonals ...", " Corner 1:",
                        " Corner 2:", " Corner 3:", " Corner 4:", "", " Lake ...", " Border: 12 ",
                        "   Area: 9 ", "  Water: 81 ", "", " Ponds ...",
                        " Border   Area   Ratio"}));
  for (int row : {2, 9, 15, 20}) EXPECT_EQ(rt.Screen().ColourAt(2, row), kBlue) << "row " << row;
  for (int row : {3, 10, 16, 21}) EXPECT_EQ(rt.Screen().ColourAt(2, row), kBlack) << "row " << row;

  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 5; ++c) {
      const bool edgeColumn = c == 1 || c == 5, edgeRow = r == 1 || r == 5;
      const rt::Colour expected =
          edgeColumn && edgeRow ? kPaleYellow : (edgeColumn || edgeRow ? kOrange : kLightBlue);
      EXPECT_EQ(CellColour(c, r), expected) << "cell " << c << "," << r;
    }
  }
  EXPECT_EQ(rt.Screen().CurrentColour(), kBlack);
}

TEST_F(SquareDisplayTest, Order8Corner1Lines4And2) {
  Show(8, {{{4, 2}, {}, {}, {}}});
  const std::vector<std::string> rows = Rows();
  ASSERT_GE(rows.size(), 23u);
  EXPECT_EQ(rows[9], " Corner 1: 4  2 ");
  EXPECT_EQ(rows[10], " Corner 2:");
  EXPECT_EQ(rows[14], " Lake ...");
  EXPECT_EQ(rows[15], " Border: 20 ");
  EXPECT_EQ(rows[16], "   Area: 26 ");
  EXPECT_EQ(rows[17], "  Water: 819 ");
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 20, rows.end()),
            (std::vector<std::string>{" Border   Area   Ratio", "      4      3    0.75",
                                      "      2      1    0.50"}));

  struct Expect {
    int c, r;
    rt::Colour colour;
  };
  const std::vector<Expect> cells = {
      // free: the corners and the ends beyond each line
      {1, 1, kPaleYellow}, {5, 1, kPaleYellow}, {1, 5, kPaleYellow}, {3, 1, kPaleYellow},
      {1, 3, kPaleYellow}, {8, 1, kPaleYellow}, {1, 8, kPaleYellow}, {8, 8, kPaleYellow},
      // the lines' own cells
      {2, 5, kOrange}, {3, 4, kOrange}, {4, 3, kOrange}, {5, 2, kOrange},
      {2, 3, kOrange}, {3, 2, kOrange},
      // edge cells between the ends and elsewhere
      {2, 1, kOrange}, {4, 1, kOrange}, {1, 2, kOrange}, {1, 4, kOrange}, {6, 1, kOrange},
      {1, 6, kOrange}, {8, 4, kOrange}, {4, 8, kOrange},
      // water: the ponds and the lake
      {2, 2, kLightBlue}, {2, 4, kLightBlue}, {3, 3, kLightBlue}, {4, 2, kLightBlue},
      {4, 4, kLightBlue}, {7, 7, kLightBlue}, {6, 2, kLightBlue}, {2, 6, kLightBlue}};
  for (const Expect& e : cells) EXPECT_EQ(CellColour(e.c, e.r), e.colour) << e.c << "," << e.r;
}

// Painted boxes stay one pixel inside the grid lines; the grid has n + 1
// lines each way across the square.
TEST_F(SquareDisplayTest, GridLinesStayVisible) {
  Show(8, {{{4, 2}, {}, {}, {}}});
  int vertical = 0, horizontal = 0;
  for (const rt::DrawOp& op : rt.Screen().Drawing()) {
    if (op.kind == rt::DrawOp::Kind::Line) {
      EXPECT_EQ(op.colour, kBlack);
      if (op.x1 == op.x2) {
        EXPECT_EQ((static_cast<int>(op.x1) - 320) % 20, 0);
        EXPECT_EQ(op.y1, 30);
        EXPECT_EQ(op.y2, 190);
        ++vertical;
      } else {
        EXPECT_EQ((static_cast<int>(op.y1) - 30) % 20, 0);
        ++horizontal;
      }
    }
  }
  EXPECT_EQ(vertical, 9);
  EXPECT_EQ(horizontal, 9);
  // The free cell (5, 1) spans x 401..419 and y 31..49.
  EXPECT_EQ(BoxColourAt(rt.Screen().Drawing(), 401, 31), kPaleYellow);
  EXPECT_EQ(BoxColourAt(rt.Screen().Drawing(), 419, 49), kPaleYellow);
  EXPECT_EQ(BoxColourAt(rt.Screen().Drawing(), 420, 31), kOrange);
}

struct GeometryCase {
  int windowHeight;
  int32_t order;
  int32_t cellSize;
};

class SquareGeometryTest : public SquareDisplayTest,
                           public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(SquareGeometryTest, CellSizeAndExtent) {
  const GeometryCase& g = GetParam();
  rt.SetWindowHeight(g.windowHeight);
  Show(g.order, {});
  EXPECT_EQ(display.CellSize, g.cellSize);
  EXPECT_EQ(display.GridLeft, 320);
  EXPECT_EQ(display.GridTop, 30);
  const rt::DrawOp& square = rt.Screen().Drawing().front();
  EXPECT_EQ(square.kind, rt::DrawOp::Kind::Box);
  EXPECT_EQ(square.colour, kOrange);
  EXPECT_EQ(square.x1, 320);
  EXPECT_EQ(square.y1, 30);
  EXPECT_EQ(square.x2, 320 + g.order * g.cellSize);
  EXPECT_EQ(square.y2, 30 + g.order * g.cellSize);
  // Every cell keeps its colour, also with cells of one pixel.
  EXPECT_EQ(CellColour(1, 1), kPaleYellow);
  EXPECT_EQ(CellColour(2, 1), kOrange);
  EXPECT_EQ(CellColour(2, 2), kLightBlue);
  EXPECT_EQ(CellColour(g.order, g.order), kPaleYellow);
}

INSTANTIATE_TEST_SUITE_P(
    WindowHeights, SquareGeometryTest,
    ::testing::Values(GeometryCase{700, 10, 20},   // 640 / 10 = 64, at most 20
                      GeometryCase{700, 100, 6},   // a square of 600 pixels
                      GeometryCase{700, 150, 4},
                      GeometryCase{210, 150, 1},   // exactly one pixel per cell
                      GeometryCase{100, 150, 1},   // too low: still one pixel
                      GeometryCase{20, 3, 1}),     // below the margin itself
    [](const ::testing::TestParamInfo<GeometryCase>& test) {
      return "Height" + std::to_string(test.param.windowHeight) + "Order" +
             std::to_string(test.param.order);
    });

TEST_F(SquareDisplayTest, OnePixelCellsHaveNoGrid) {
  rt.SetWindowHeight(100);
  Show(150, {{{3}, {}, {}, {}}});
  for (const rt::DrawOp& op : rt.Screen().Drawing()) EXPECT_NE(op.kind, rt::DrawOp::Kind::Line);
  EXPECT_EQ(CellColour(4, 1), kPaleYellow);
  EXPECT_EQ(CellColour(3, 1), kOrange);
  EXPECT_EQ(CellColour(2, 4), kOrange);
  EXPECT_EQ(CellColour(3, 3), kOrange);
  EXPECT_EQ(CellColour(2, 2), kLightBlue);
}

// A line of length n - 2 (the centre of an odd order, at corner 3) is
// evaluated but not drawn; n - 3 is drawn.
TEST_F(SquareDisplayTest, LinesLongerThanNMinus3AreNotDrawn) {
  Show(5, {{{}, {}, {3}, {}}});
  EXPECT_EQ(CellColour(3, 3), kLightBlue);
  EXPECT_EQ(CellColour(5, 2), kOrange);
  EXPECT_EQ(rt.Screen().RowText(12), " Corner 3: 3 ");
  Show(5, {{{}, {}, {2}, {}}});
  EXPECT_EQ(CellColour(4, 3), kOrange);
  EXPECT_EQ(CellColour(3, 4), kOrange);
  EXPECT_EQ(CellColour(3, 5), kPaleYellow);
  EXPECT_EQ(CellColour(5, 3), kPaleYellow);
}

// The report keeps left of the square (x 320, 40 columns of the scripted
// window's 8-pixel cells): a corner whose lengths do not fit on its row goes
// on under its first length.
TEST_F(SquareDisplayTest, ACornerListThatReachesTheSquareWraps) {
  const struct {
    const char* name;
    int32_t order;
    std::vector<int32_t> lengths;
    std::vector<std::string> rows;  // the corner-1 rows, then " Corner 2:"
  } cases[] = {
      {"seven of two digits fit", 100, {97, 96, 95, 94, 93, 92, 91},
       {" Corner 1: 97  96  95  94  93  92  91 ", " Corner 2:"}},
      {"the seventh of three digits wraps", 150, {147, 146, 145, 144, 143, 142, 141},
       {" Corner 1: 147  146  145  144  143  142 ", "           141 ", " Corner 2:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.order, {{c.lengths, {}, {}, {}}});
    const std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), 10 + c.rows.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 9, rows.begin() + 9 + c.rows.size()),
              c.rows);
    EXPECT_EQ(rows[9 + c.rows.size() + 1], " Corner 4:");
    for (const std::string& row : rows) {
      EXPECT_LE(row.size() * rt.TextCellWidth(), 320) << "under the square: " << row;
    }
  }
}

TEST_F(SquareDisplayTest, RecordOnlyRises) {
  Show(5, {});  // 81
  Show(5, {{{1}, {1}, {}, {}}});  // 84
  EXPECT_EQ(rt.Screen().RowText(7), " Record: 84 ");
  Show(5, {{{1}, {1}, {1}, {1}}});  // 75
  EXPECT_EQ(rt.Screen().RowText(6), "  Water: 75 ");
  EXPECT_EQ(rt.Screen().RowText(7), " Record: 84 ");
  EXPECT_EQ(display.Record, 84);
}

}  // namespace
}  // namespace designer
