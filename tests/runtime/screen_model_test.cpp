// The text screen model: cursor, Locate, printing, overwriting, colours,
// clearing and the drawing list.
#include "runtime/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rt::Colour;
using rt::MakeColour;
using rt::ScreenModel;

// One step of a screen script.
struct Step {
  enum Kind { Print, NewLine, Locate, Clear } kind;
  std::string text;
  int a = 0, b = 0;
};

Step P(std::string text) { return {Step::Print, std::move(text)}; }
Step NL() { return {Step::NewLine, {}}; }
Step At(int column, int row) { return {Step::Locate, {}, column, row}; }
Step Cls() { return {Step::Clear, {}}; }

void Play(ScreenModel& screen, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Print: screen.Print(s.text); break;
      case Step::NewLine: screen.NewLine(); break;
      case Step::Locate: screen.Locate(s.a, s.b); break;
      case Step::Clear: screen.Clear(); break;
    }
  }
}

struct TextCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> rows;  // expected rows 1..RowCount
  int cursorColumn, cursorRow;
  int width;
};

class ScreenText : public testing::TestWithParam<TextCase> {};

TEST_P(ScreenText, RowsCursorAndWidth) {
  const TextCase& c = GetParam();
  ScreenModel screen;
  Play(screen, c.steps);
  ASSERT_EQ(screen.RowCount(), static_cast<int>(c.rows.size()));
  for (size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(screen.RowText(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
  }
  EXPECT_EQ(screen.CursorColumn(), c.cursorColumn);
  EXPECT_EQ(screen.CursorRow(), c.cursorRow);
  EXPECT_EQ(screen.Width(), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenText,
    testing::Values(
        TextCase{"Empty", {}, {}, 1, 1, 0},
        TextCase{"PrintMovesCursor", {P("abc")}, {"abc"}, 4, 1, 3},
        TextCase{"PrintsContinueOnTheRow", {P("ab"), P("cd")}, {"abcd"}, 5, 1, 4},
        TextCase{"NewLineGoesToColumnOne", {P("ab"), NL(), P("c")}, {"ab", "c"}, 2, 2, 2},
        TextCase{"EmptyRowsBetween", {P("a"), NL(), NL(), P("b")}, {"a", "", "b"}, 2, 3, 1},
        TextCase{"NewLineAloneWritesNoRow", {P("a"), NL(), NL()}, {"a"}, 1, 3, 1},
        TextCase{"LocateRightOfTheEndPadsWithBlanks", {At(4, 2), P("x")}, {"", "   x"}, 5, 2, 4},
        TextCase{"OverwriteInTheMiddle", {P("abcdef"), At(3, 1), P("XY")}, {"abXYef"}, 5, 1, 6},
        TextCase{"OverwriteRunsPastTheEnd", {P("abc"), At(2, 1), P("WXYZ")}, {"aWXYZ"}, 6, 1, 5},
        TextCase{"PastTheRightEdgeStaysInTheRow",
                 {At(1, 1), P(std::string(300, 'a')), P("b")},
                 {std::string(300, 'a') + "b"}, 302, 1, 301},
        TextCase{"BlanksPrintedStay", {P("a  "), NL()}, {"a  "}, 1, 2, 3},
        TextCase{"LocateBelowOneClampsToOne", {At(0, -3), P("q")}, {"q"}, 2, 1, 1},
        TextCase{"ClearEmptiesAndHomes", {P("abc"), NL(), P("d"), Cls()}, {}, 1, 1, 0},
        TextCase{"PrintAfterClearStartsFresh",
                 {P("abcdef"), NL(), P("gh"), Cls(), P("z")}, {"z"}, 2, 1, 1},
        TextCase{"WidthIsTheLongestRow", {P("abcd"), NL(), P("ab")}, {"abcd", "ab"}, 3, 2, 4}),
    [](const testing::TestParamInfo<TextCase>& test) { return std::string(test.param.name); });

TEST(ScreenColours, EachCellKeepsTheColourItWasPrintedIn) {
  ScreenModel screen;
  const Colour red = MakeColour(255, 0, 0), blue = MakeColour(0, 0, 255);
  screen.SetColour(red);
  screen.Print("aa");
  screen.SetColour(blue);
  screen.Print("bb");
  screen.Locate(2, 1);
  screen.SetColour(MakeColour(0, 128, 0));
  screen.Print("c");
  screen.Locate(8, 1);
  screen.Print("d");
  const std::vector<Colour> expected = {red, MakeColour(0, 128, 0), blue, blue, 0, 0, 0,
                                        MakeColour(0, 128, 0)};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen.ColourAt(static_cast<int>(i) + 1, 1), expected[i]) << "column " << i + 1;
  }
  // Outside what was printed: black.
  EXPECT_EQ(screen.ColourAt(9, 1), 0u);
  EXPECT_EQ(screen.ColourAt(1, 2), 0u);
  EXPECT_EQ(screen.ColourAt(0, 1), 0u);
}

TEST(ScreenColours, PackingIsRedLowest) {
  const Colour c = 0xC83200;
  EXPECT_EQ(rt::ColourRed(c), 0);
  EXPECT_EQ(rt::ColourGreen(c), 50);
  EXPECT_EQ(rt::ColourBlue(c), 200);
  EXPECT_EQ(MakeColour(0, 50, 200), c);
}

TEST(ScreenColours, ClearKeepsTheCurrentColour) {
  ScreenModel screen;
  screen.SetColour(MakeColour(1, 2, 3));
  screen.Print("x");
  screen.Clear();
  EXPECT_EQ(screen.CurrentColour(), MakeColour(1, 2, 3));
  screen.Print("y");
  EXPECT_EQ(screen.ColourAt(1, 1), MakeColour(1, 2, 3));
}

TEST(ScreenDrawing, OperationsKeepOrderCoordinatesAndColour) {
  ScreenModel screen;
  screen.SetColour(MakeColour(10, 20, 30));
  screen.AddLine(1, 2, 3, 4);
  screen.SetColour(MakeColour(40, 50, 60));
  screen.AddBox(5.5, 6, 7, 8.25);
  const auto& ops = screen.Drawing();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, rt::DrawOp::Kind::Line);
  EXPECT_EQ(ops[0].colour, MakeColour(10, 20, 30));
  EXPECT_EQ(ops[0].x1, 1);
  EXPECT_EQ(ops[0].y1, 2);
  EXPECT_EQ(ops[0].x2, 3);
  EXPECT_EQ(ops[0].y2, 4);
  EXPECT_EQ(ops[1].kind, rt::DrawOp::Kind::Box);
  EXPECT_EQ(ops[1].colour, MakeColour(40, 50, 60));
  EXPECT_EQ(ops[1].x1, 5.5);
  EXPECT_EQ(ops[1].y2, 8.25);
  screen.Clear();
  EXPECT_TRUE(screen.Drawing().empty());
}

TEST(ScreenVersion, GrowsWithEveryChange) {
  ScreenModel screen;
  uint64_t last = screen.Version();
  auto changed = [&] {
    const bool grew = screen.Version() > last;
    last = screen.Version();
    return grew;
  };
  screen.Print("a");
  EXPECT_TRUE(changed());
  screen.NewLine();
  EXPECT_TRUE(changed());
  screen.Locate(3, 3);
  EXPECT_TRUE(changed());
  screen.AddLine(0, 0, 1, 1);
  EXPECT_TRUE(changed());
  screen.AddBox(0, 0, 1, 1);
  EXPECT_TRUE(changed());
  screen.Clear();
  EXPECT_TRUE(changed());
}

TEST(ScreenRows, UnwrittenRowsAreEmpty) {
  ScreenModel screen;
  screen.Locate(1, 3);
  screen.Print("x");
  EXPECT_EQ(screen.RowText(0), "");
  EXPECT_EQ(screen.RowText(2), "");
  EXPECT_EQ(screen.RowText(4), "");
  EXPECT_EQ(screen.RowText(3), "x");
}

TEST(ScreenRows, ASquareOfNumbersPrintsCellByCell) {
  // A 250 x 250 square as the programs print it: each number at its place.
  ScreenModel screen;
  constexpr int n = 250;
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      screen.Print(std::to_string(100000 + r * 1000 + c));
      screen.Print(" ");
    }
    screen.NewLine();
  }
  ASSERT_EQ(screen.RowCount(), n);
  EXPECT_EQ(screen.Width(), n * 7);
  EXPECT_EQ(screen.RowText(17).substr(0, 14), "117001 117002 ");
  EXPECT_EQ(screen.RowText(250).substr(249 * 7), "350250 ");
}

}  // namespace
