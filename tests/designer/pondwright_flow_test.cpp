// Pondwright's flow on the scripted runtime: the order prompt, the listing of
// solutions with its questions, clicks and Esc in the editing loop, closing.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "designer/pondwright.h"
#include "designer_test_util.h"
#include "runtime/script/scripted_runtime.h"

namespace designer {
namespace {

using testing::GetLines;
using testing::Lines;

// Pixel at the centre of cell (column, row) for the cell size of orders up
// to 32 in the scripted window (700 pixels high): 20.
double CellX(int column) { return 320 + (column - 0.5) * 20; }
double CellY(int row) { return 30 + (row - 0.5) * 20; }

class PondwrightFlowTest : public ::testing::Test {
 protected:
  rt::RunOutcome Run() { return rt.RunProgram([this] { program.Main(); }); }
  std::string Row(int row) const { return std::string(rt.Screen().RowText(row)); }

  rt::ScriptedRuntime rt;
  Pondwright program{rt};
};

TEST_F(PondwrightFlowTest, OrderZeroEndsAtTheStartScreen) {
  rt.QueueTypedLine("0");
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.how, rt::RunEnd::EndProgram);
  EXPECT_EQ(rt.Window().caption, "Pondwright - Press [Esc] for new square");
  EXPECT_EQ(rt.Window().fontFace, "Courier new");
  EXPECT_EQ(rt.Window().points, 14);
  EXPECT_TRUE(rt.Window().bold);
  EXPECT_EQ(Row(2), " 1. Enter the Order n of the Square. (n = 3, 4, ... 100)");
  EXPECT_EQ(Row(3), " 2. Use mouse clicks to add or delete diagonal lines.");
  EXPECT_EQ(Row(4), "    Intersection of diagonals will produce invalid data.");
  EXPECT_EQ(Row(6), " n = 0");
  EXPECT_EQ(Row(7), "");
  EXPECT_EQ(Row(8), " The borders of the lake have to consist of the greatest numbers.");
  EXPECT_EQ(Row(9),
            " Next highest numbers are in the borders of the ponds with the greatest ratio = "
            "area / border.");
  EXPECT_EQ(Row(10), " The water area consists of the lowest numbers in random order.");
  EXPECT_TRUE(rt.Boxes().empty());
  EXPECT_TRUE(rt.Screen().Drawing().empty());
}

struct OrderCase {
  std::vector<std::string> typed;
  int32_t order;
};

class OrderInputTest : public PondwrightFlowTest,
                       public ::testing::WithParamInterface<OrderCase> {};

// Every value but 0 is brought into 3..150; the run then reaches the editing
// loop, which waits for events (the script has none left).
TEST_P(OrderInputTest, ClampsTheOrder) {
  for (const std::string& line : GetParam().typed) rt.QueueTypedLine(line);
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.reason, rt::kReasonWaitEvent);
  EXPECT_EQ(program.Lake.Order, GetParam().order);
  EXPECT_EQ(Row(3), "  Order: " + std::to_string(GetParam().order) + " ");
  EXPECT_GT(program.Search.CandidatesEvaluated, 0);
}

INSTANTIATE_TEST_SUITE_P(Typed, OrderInputTest,
                         ::testing::Values(OrderCase{{"-7"}, 3}, OrderCase{{"2"}, 3},
                                           OrderCase{{"1"}, 3}, OrderCase{{"151"}, 150},
                                           OrderCase{{"1000"}, 150}, OrderCase{{"100"}, 100},
                                           OrderCase{{"999999999999999"}, 150},
                                           OrderCase{{"", "x", "12"}, 12},
                                           OrderCase{{"4\b7"}, 7},
                                           // no whole number: asked again
                                           OrderCase{{"5.5", "6"}, 6},
                                           OrderCase{{"1.2.3", "7"}, 7},
                                           OrderCase{{"9.0", "4"}, 9}));

// Order 5 has two best designs: the first is shown with the question, the
// second without one, and its lines stay for editing.
TEST_F(PondwrightFlowTest, Order5ListsBothSolutions) {
  rt.QueueTypedLine("5");
  rt.QueueBoxAnswer(1);
  Run();
  ASSERT_EQ(rt.Boxes().size(), 1u);
  const rt::BoxRecord& box = rt.Boxes()[0];
  EXPECT_EQ(box.kind, rt::BoxRecord::Kind::MessageBox);
  EXPECT_EQ(box.prompt, "Continue?");
  EXPECT_EQ(box.title, " Solution 1 of 2");
  EXPECT_EQ(box.buttonSet, 1);
  // Solution 1 on screen while asked: one line of length 1 at corners 1 and 2.
  ASSERT_GE(box.screen.size(), 13u);
  EXPECT_EQ(box.screen[6], " Record: 84 ");
  EXPECT_EQ(box.screen[9], " Corner 1: 1 ");
  EXPECT_EQ(box.screen[10], " Corner 2: 1 ");
  EXPECT_EQ(box.screen[11], " Corner 3:");
  // Solution 2 afterwards: corner 1 only.
  EXPECT_EQ(Row(7), " Record: 84 ");
  EXPECT_EQ(Row(10), " Corner 1: 1 ");
  EXPECT_EQ(Row(11), " Corner 2:");
  EXPECT_EQ(GetLines(program.Lake), (Lines{{{1}, {}, {}, {}}}));
}

TEST_F(PondwrightFlowTest, CancelKeepsTheSolutionShownForEditing) {
  rt.QueueTypedLine("5");
  rt.QueueBoxAnswer(2);
  // Corner 4's cell (4, 2) in the editing loop adds a line of length 1 there.
  rt.QueueClick(CellX(4), CellY(2));
  Run();
  EXPECT_EQ(rt.Boxes().size(), 1u);
  EXPECT_EQ(GetLines(program.Lake), (Lines{{{1}, {1}, {}, {1}}}));
  EXPECT_EQ(Row(13), " Corner 4: 1 ");
}

// A click made while solution 1 is asked about is recorded with that
// drawing's geometry and applied only once the listing has shown solution 2.
TEST_F(PondwrightFlowTest, ClickDuringListingAppliesAfterIt) {
  rt.QueueTypedLine("5");
  rt.SetBoxHook([this](const rt::BoxRecord&) { rt.QueueClick(CellX(4), CellY(2), 1); });
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.reason, rt::kReasonWaitEvent);
  EXPECT_EQ(rt.Boxes().size(), 1u);
  EXPECT_EQ(GetLines(program.Lake), (Lines{{{1}, {}, {}, {1}}}));
  EXPECT_FALSE(program.ClickPending);
}

// Esc while the order is typed and during the listing is dropped; Esc in the
// editing loop shows the start screen, and the next order's search and
// listing replace the lines.
TEST_F(PondwrightFlowTest, EscOnlyActsInTheEditingLoop) {
  rt.QueueTypedLine("\x1b" "5");
  rt.SetBoxHook([this](const rt::BoxRecord&) { rt.QueueKey(rt::kEscKey, 1); });
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.reason, rt::kReasonWaitEvent);
  EXPECT_EQ(Row(2), " Square ...");
}

TEST_F(PondwrightFlowTest, EscReturnsToTheStartScreen) {
  rt.QueueTypedLine("5");
  rt.QueueClick(CellX(4), CellY(2));
  rt.QueueKey(rt::kEscKey);
  rt.QueueTypedLine("4");
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.reason, rt::kReasonWaitEvent);
  EXPECT_EQ(program.Lake.Order, 4);
  EXPECT_EQ(GetLines(program.Lake), Lines{});
  EXPECT_EQ(Row(3), "  Order: 4 ");
  EXPECT_EQ(Row(7), " Record: 26 ");
  EXPECT_EQ(rt.Boxes().size(), 1u);  // order 4 has one solution: no question
}

TEST_F(PondwrightFlowTest, EscThenZeroEnds) {
  rt.QueueTypedLine("6");
  rt.QueueKey(rt::kEscKey);
  rt.QueueTypedLine("0");
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.how, rt::RunEnd::EndProgram);
  EXPECT_EQ(Row(6), " n = 0");
  EXPECT_EQ(Row(2), " 1. Enter the Order n of the Square. (n = 3, 4, ... 100)");
}

// Order 3: one solution without lines, no question; the centre cell lies in
// corner 3's quarter and its line (longer than n - 3) is evaluated, not drawn.
TEST_F(PondwrightFlowTest, Order3CentreClickTogglesCorner3) {
  rt.QueueTypedLine("3");
  rt.QueueClick(CellX(2), CellY(2));
  Run();
  EXPECT_TRUE(rt.Boxes().empty());
  EXPECT_EQ(GetLines(program.Lake), (Lines{{{}, {}, {1}, {}}}));
  EXPECT_EQ(Row(4), " Border: 3 ");
  EXPECT_EQ(Row(5), "   Area: 0 ");
  EXPECT_EQ(Row(6), "  Water: 0 ");
  EXPECT_EQ(Row(7), " Record: 5 ");
  EXPECT_EQ(testing::BoxColourAt(rt.Screen().Drawing(), CellX(2), CellY(2)),
            rt::MakeColour(90, 250, 255));

  rt.QueueClick(CellX(2), CellY(2));
  rt.RunProgram([this] { program.EditSquare(); });
  EXPECT_EQ(GetLines(program.Lake), Lines{});
  EXPECT_EQ(Row(6), "  Water: 5 ");
}

// Every click redraws, also one on an edge cell or outside the square.
TEST_F(PondwrightFlowTest, EveryClickRedraws) {
  rt.QueueTypedLine("8");
  Run();
  const Lines best = GetLines(program.Lake);
  EXPECT_EQ(best, (Lines{{{2}, {2}, {2}, {2}}}));
  const size_t drawing = rt.Screen().Drawing().size();
  for (auto [x, y] : {std::pair{CellX(1), CellY(4)}, std::pair{10.0, 10.0}}) {
    const uint64_t version = rt.Screen().Version();
    rt.QueueClick(x, y);
    rt.RunProgram([this] { program.EditSquare(); });
    EXPECT_GT(rt.Screen().Version(), version);
    EXPECT_EQ(rt.Screen().Drawing().size(), drawing);
    EXPECT_EQ(GetLines(program.Lake), best);
    EXPECT_EQ(Row(2), " Square ...");
  }
}

// A resize in the editing loop redraws the design shown for the new height:
// order 52 has cells of 640 / 52 = 12 pixels at 700, 840 / 52 = 16 at 900.
TEST_F(PondwrightFlowTest, AResizeRedrawsTheSquareForTheNewHeight) {
  rt.QueueTypedLine("52");
  rt.SetBoxHook([this](const rt::BoxRecord&) { rt.QueueBoxAnswer(2); });
  rt.QueueResize(900);
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.reason, rt::kReasonWaitEvent);
  EXPECT_EQ(program.Display.CellSize, 16);
  const rt::DrawOp& square = rt.Screen().Drawing().front();
  EXPECT_EQ(square.x2, 320 + 52 * 16);
  EXPECT_EQ(square.y2, 30 + 52 * 16);
  EXPECT_EQ(Row(2), " Square ...");
  EXPECT_FALSE(program.ResizePending);
}

TEST_F(PondwrightFlowTest, CloseDuringTheSearchEnds) {
  rt.QueueTypedLine("150");
  // Call 1 is the start screen's; calls 2.. come once per corner-1 length.
  rt.QueueClose(3);
  const rt::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.how, rt::RunEnd::EndProgram);
  EXPECT_EQ(rt.Window().closeCount, 1);
  EXPECT_FALSE(rt.Window().open);
  EXPECT_EQ(rt.ProcessEventsCalls(), 3);
  EXPECT_EQ(program.Search.CandidatesEvaluated, 0);  // the search never finished
  EXPECT_EQ(Row(6), " n = 150");
}

struct ClickCase {
  double x, y;
  int32_t column, row;
};

class ClickMappingTest : public PondwrightFlowTest,
                         public ::testing::WithParamInterface<ClickCase> {};

// Order 10 in a 700-pixel window: cells of 20 pixels from (320, 30).
TEST_P(ClickMappingTest, MapsPixelsToCells) {
  const ClickCase& c = GetParam();
  rt.QueueTypedLine("10");
  rt.QueueBoxAnswer(1);
  Run();
  ASSERT_EQ(program.Display.CellSize, 20);
  rt.QueueClick(c.x, c.y, 1);
  rt.ProcessEvents();
  EXPECT_TRUE(program.ClickPending);
  EXPECT_EQ(program.ClickColumn, c.column);
  EXPECT_EQ(program.ClickRow, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    CellEdges, ClickMappingTest,
    ::testing::Values(ClickCase{320, 30, 1, 1}, ClickCase{339, 49, 1, 1},
                      ClickCase{339.4, 49.49, 1, 1}, ClickCase{339.5, 49.5, 2, 2},
                      ClickCase{340, 50, 2, 2}, ClickCase{519, 229, 10, 10},
                      ClickCase{520, 230, 11, 11}, ClickCase{319, 29, 0, 0},
                      ClickCase{300, 10, 0, 0}, ClickCase{299, 9, 0, 0},
                      ClickCase{280, 0, -1, 0}, ClickCase{0, 700, -15, 34}));

TEST_F(PondwrightFlowTest, ClickBeforeAnySquareIsIgnored) {
  program.SetupWindow();
  rt.QueueClick(CellX(2), CellY(2), 1);
  rt.ProcessEvents();
  EXPECT_FALSE(program.ClickPending);
}

}  // namespace
}  // namespace designer
