// The run seen from outside: window, start screen, header rows, progress line,
// the extreme squares and their colours, and stopping with Esc or the close box.
#include <chrono>
#include <limits>
#include <thread>

#include "survey_test_support.h"

namespace survey_test {
namespace {

using RunFlow = SurveyFlow;

// Compared whole with the recorded box text, so the bar between the two lines is part of what is
// checked, as it is in "Exit|Continue" below.
constexpr std::string_view kStopQuestion = "Do you want to stop the calculation|and exit the program?";

TEST_F(RunFlow, WindowAndStartScreen) {
  Entry cancel;
  // Button 2 ends the dialog without a run, so the start screen is still there to be read
  // afterwards; a run would have put its header rows in its place.
  cancel.button = 2;
  Start(cancel);
  EXPECT_EQ(Rt().Window().caption, "Tarnquist - 2009-08-04 - Version 2.23");
  EXPECT_EQ(Rt().Window().fontFace, "Courier New");
  EXPECT_EQ(Rt().Window().points, 14);
  EXPECT_TRUE(Rt().Window().bold);
  const char* rows[] = {"",
                        " Squares with random number arrangements",
                        "",
                        " Range of square order:",
                        " from 3 to 250.",
                        "",
                        " Highest number will be changed",
                        " automatically if not suitable.",
                        "",
                        " Attention!",
                        " If you work with magic lines",
                        " you should choose",
                        " consecutive numbers.",
                        " Random or distinct numbers",
                        " from a wide range rarely balance",
                        " to magic lines at small orders.",
                        "",
                        " The option 'Lake' forces",
                        " consecutive numbers.",
                        " Magic squares of orders < 12",
                        " are not suitable for Lakes."};
  // Screen rows count from 1 and the array from 0, so row 10, "Attention!", is rows[9].
  for (int r = 1; r <= static_cast<int>(std::size(rows)); ++r) EXPECT_EQ(Row(r), rows[r - 1]) << r;
  // ColourAt takes the column first, then the row. The two checks fix where the colour changes:
  // "Attention!" in row 10 is still dark red, the advice from row 11 on is black.
  EXPECT_EQ(Screen().ColourAt(2, 10), survey::kDarkRed);
  EXPECT_EQ(Screen().ColourAt(2, 11), survey::kBlack);
}

TEST_F(RunFlow, HeaderTotalAndProgressCountRightAligned) {
  struct Case {
    const char* count;
    int progressColumn;
  };
  // The count's last digit stands under the total's last digit (column 20 + digits).
  for (const Case c : {Case{"10000", 11}, Case{"5000", 10}, Case{"999", 9}, Case{"31623", 11}}) {
    // " Number of squares: " fills 20 columns, so the digits of 10000 end in column 25. The count
    // is padded to 15 columns and has to begin in column 11 to end there too (11 + 14 = 25); for
    // 999 it is 9 + 14 = 23.
    SCOPED_TRACE(c.count);
    Fresh();
    Entry e;
    e.order = "4";
    e.count = c.count;
    e.show = 0;
    Start(e);
    const std::string total = c.count;
    EXPECT_EQ(Row(1), " Order 4 , consecutive numbers from 1 to 16    -   [Esc] = stop");
    EXPECT_EQ(Row(2), " Magic lines: none");
    EXPECT_EQ(Row(3), "");
    EXPECT_EQ(Row(4), " Number of squares: " + total + " ");
    EXPECT_EQ(Program().Run.ProgressColumn, c.progressColumn);
    const std::string progress = Row(5);
    // Used as a zero-based end of the total: for 10000 the row has 26 characters, totalEnd is 25,
    // and substr(20, 5) takes the digits.
    const size_t totalEnd = Row(4).size() - 1;  // after the trailing blank
    ASSERT_GE(progress.size(), totalEnd);
    EXPECT_EQ(progress.substr(0, c.progressColumn - 1), std::string(c.progressColumn - 1, ' '));
    EXPECT_EQ(progress.substr(totalEnd - total.size(), total.size()), total);
    // The blank in front shows that the number is not the tail of a longer one.
    EXPECT_EQ(progress[totalEnd - total.size() - 1], ' ');
    // Recomputed from the exact total and the squares counted, so the shown average has to agree
    // with the state the run ended with, not with a figure of its own.
    const double average = Program().Run.TotalRetention.ToDouble() /
                           static_cast<double>(Program().Run.SquaresDone);
    EXPECT_EQ(progress.substr(totalEnd), "    Average Retention: " + rt::FixedNumber(average, 15, 3));
  }
}

TEST_F(RunFlow, HeaderNamesMagicLinesLakeAndOutputFile) {
  Entry e;
  // Random numbers are asked for together with the lake option, which forces consecutive ones: the
  // header has to say "consecutive" and the file name has to begin with CN.
  e.numbers = 1;
  // The choice is a sum of bits: 1 for rows, 2 for columns, 4 for diagonals. 3 is therefore rows
  // and columns, the RC in the file name.
  e.magic = 3;
  e.lake = true;
  e.order = "12";
  e.count = "1";
  e.files = 1;
  e.show = 0;
  Start(e);
  EXPECT_EQ(Row(1), " Order 12 , consecutive numbers from 1 to 144    -   [Esc] = stop");
  EXPECT_EQ(Row(2), " Magic lines: rows columns  -  Lake");
  const std::string stem = "CN-RC 12x12 from 1 to 144 at 2026-12-18-14-05-09";
  EXPECT_EQ(Row(3), " Output-File:  " + stem + "....csv");
  // " Output-File:" ends in column 13 and two blanks follow. The first, column 14, is still black;
  // the colour changes with the second, one column before the name begins in column 16.
  EXPECT_EQ(Screen().ColourAt(15, 3), survey::kDarkBlue);
  EXPECT_EQ(Screen().ColourAt(16, 3), survey::kDarkBlue);
  EXPECT_EQ(Screen().ColourAt(14, 3), survey::kBlack);
  EXPECT_EQ(Program().Run.SquaresFileName, stem + " squares.csv");
  // Both names are set even though choice 1 asks for the squares file alone; the existence checks
  // below tell which one was really written.
  EXPECT_EQ(Program().Run.DataFileName, stem + " data.csv");
  EXPECT_TRUE(Rt().FileExists(stem + " squares.csv"));
  EXPECT_FALSE(Rt().FileExists(stem + " data.csv"));
}

TEST_F(RunFlow, FileTagsFollowNumbersAndLines) {
  struct Case {
    int numbers, magic;
    const char* tag;
  };
  // The first two letters follow the kind of numbers, the part after the dash the line bits, with
  // N for no lines: 5 = 1 + 4 gives RD.
  for (const Case c : {Case{1, 0, "RN-N"}, Case{2, 4, "DN-D"}, Case{3, 7, "CN-RCD"}, Case{3, 5, "CN-RD"}}) {
    Fresh();
    Entry e;
    e.numbers = c.numbers;
    e.magic = c.magic;
    e.order = "9";
    // The tag comes from the options, so a run without squares is enough to check it.
    e.count = "0";
    e.files = 2;
    Start(e);
    EXPECT_EQ(Program().Run.FileTag, c.tag);
  }
}

// The order-4 example: interior water, the edge cells beside it shore, corners land.
TEST_F(RunFlow, ExtremeSquaresAtTheirRowsInWaterShoreAndLandColours) {
  // The steps of a run are called one by one here, so that a known square can take the place of a
  // generated one.
  survey::Tarnquist& p = Program();
  survey::SurveyOptions o;
  o.OrderEntry = 4;
  o.ShowChoice = 3;
  p.SetRunParameters(survey::Tarnquist::DeriveRunParameters(o));
  p.PrepareRun();
  const int32_t example[] = {5, 16, 15, 6, 9, 1, 2, 14, 10, 3, 4, 13, 7, 11, 12, 8};
  // Cells are numbered from 1, row by row, hence the + 1. RecordSquareResult takes no arguments:
  // the cells and then their water levels have to be in place before it is called.
  std::copy(std::begin(example), std::end(example), p.Square.Cells.begin() + 1);
  p.Water.ComputeWaterLevels(p.Square.Cells.data());
  p.RecordSquareResult();
  // The lowest edge cell beside the inside is 9, so water stands at 9 over the cells 1, 2, 3 and
  // 4: 8 + 7 + 6 + 5 = 26. The corner 5 is lower but touches the inside only diagonally, and no
  // water leaves that way.
  EXPECT_EQ(p.Run.MaxRetention, 26);
  // The first square recorded is both extremes at once, so the same square has to appear in both
  // places.
  EXPECT_EQ(p.Run.MinRetention, 26);

  EXPECT_EQ(Row(8), "  Maximum Water Retention = 26   ");
  EXPECT_EQ(Row(14), "  Minimum Water Retention = 26   ");
  const char* squareRows[] = {"   5 16 15  6", "   9  1  2 14", "  10  3  4 13", "   7 11 12  8"};
  const char kind[4][5] = {"LSSL", "SWWS", "SWWS", "LSSL"};
  // The maximum's title is in row 8 with its square from row 9; the minimum's title is in row n +
  // 10 = 14 with its square from row 15.
  for (const int top : {9, 15}) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(Row(top + r), squareRows[r]);
      for (int c = 0; c < 4; ++c) {
        const rt::Colour expected = kind[r][c] == 'W'   ? squareview::kWaterColour
                                    : kind[r][c] == 'S' ? squareview::kShoreColour
                                                        : squareview::kLandColour;
        // Each field: a blank and two digit columns, after the row's leading blank.
        for (int column = 2 + 3 * c; column <= 4 + 3 * c; ++column)
          EXPECT_EQ(Screen().ColourAt(column, top + r), expected) << "row " << r << " col " << c;
      }
    }
  }
  // Drawing a square has to put the colour back, or the text printed after it would take on the
  // last cell's colour.
  EXPECT_EQ(Screen().CurrentColour(), survey::kBlack);
  // The loop above compares with these constants themselves and would pass whatever their values;
  // these three lines pin the values.
  EXPECT_EQ(squareview::kWaterColour, rt::MakeColour(0, 50, 200));
  EXPECT_EQ(squareview::kShoreColour, rt::MakeColour(200, 0, 0));
  EXPECT_EQ(squareview::kLandColour, rt::MakeColour(100, 200, 0));
}

TEST_F(RunFlow, ShownExtremesAreTheRecordedOnes) {
  // Order 3 has thousands of squares of the extreme retentions: whichever
  // worker hands its square over first, the square shown is the one kept.
  struct Case {
    const char* order;
    const char* count;
    int threads;
  };
  for (const Case c : {Case{"6", "3000", 1}, Case{"6", "3000", 7}, Case{"3", "20000", 7}}) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << ", " << c.threads << " threads");
    Fresh();
    Program().Params.Threads = c.threads;
    Entry e;
    e.order = c.order;
    e.count = c.count;
    e.show = 3;
    Start(e);
    const survey::RunState& run = Program().Run;
    const int n = Program().Square.Order;
    // Fields are as wide as the highest number: two digits for order 6 (36), one for order 3 (9).
    const int width = rt::DigitCount(Program().Square.HighNumber);
    // A new extreme overwrites the line in place; its three trailing blanks
    // cover the digits of a longer earlier value.
    auto expectLine = [&](int row, const std::string& text) {
      const std::string shown = Row(row);
      ASSERT_GE(shown.size(), text.size());
      EXPECT_EQ(shown.substr(0, text.size()), text);
      EXPECT_EQ(shown.find_first_not_of(' ', text.size()), std::string::npos) << shown;
    };
    expectLine(8, "  Maximum Water Retention = " + rt::IntText(run.MaxRetention) + "   ");
    expectLine(n + 10, "  Minimum Water Retention = " + rt::IntText(run.MinRetention) + "   ");
    for (int r = 0; r < n; ++r) {
      std::string maxRow = " ", minRow = " ";
      for (int col = 1; col <= n; ++col) {
        (maxRow += ' ') += rt::PadNumber(run.MaxCells[r * n + col], width);
        (minRow += ' ') += rt::PadNumber(run.MinCells[r * n + col], width);
      }
      EXPECT_EQ(Row(9 + r), maxRow);
      EXPECT_EQ(Row(n + 11 + r), minRow);
    }
    // With equal extremes, a mix-up of the two squares or their lines could go unnoticed.
    EXPECT_LT(run.MinRetention, run.MaxRetention);
    // The recorded extremes are the retentions of the recorded squares.
    EXPECT_EQ(ReferenceRetention(run.MaxCells, n), run.MaxRetention);
    EXPECT_EQ(ReferenceRetention(run.MinCells, n), run.MinRetention);
  }
}

TEST_F(RunFlow, EscThenContinueGoesOnAndALaterEscAsksAgain) {
  Entry e;
  e.order = "5";
  e.count = "3000000";
  e.files = 3;
  // Answer 2 is the second button, Continue. Two are queued because the run is expected to ask
  // twice.
  Rt().QueueBoxAnswer(2);
  Rt().QueueBoxAnswer(2);
  // While a question is open the workers stand still and nothing is counted;
  // the first question queues the second Esc for the first look after it.
  int questions = 0;
  // The hook runs while the question is open, which makes it the place to look at the workers
  // during the pause. An ASSERT that fails in it leaves the hook, not the test.
  Rt().SetBoxHook([&](const rt::BoxRecord&) {
    const survey::SurveyWorkers* workers = Program().Workers();
    ASSERT_NE(workers, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Workers may still be finishing a square when the box opens, so the counts are compared only
    // after all running workers have parked. The deadline turns a worker that never parks into a
    // failure instead of a hang.
    while (workers->Parked() < workers->Running()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "workers did not pause";
      std::this_thread::yield();
    }
    // Two separate counts: squares the workers have made and squares the run has taken into its
    // statistics. Neither may move during the 20 milliseconds that follow.
    const int64_t made = workers->SquaresMade(), counted = Program().Run.SquaresDone;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(workers->SquaresMade(), made);
    EXPECT_EQ(Program().Run.SquaresDone, counted);
    if (++questions == 1) Rt().QueueKey(rt::kEscKey, 1);
  });
  const rt::RunOutcome out = StartThen(e, [this] {
    Rt().QueueKey('a', RunCall(5));  // other keys are ignored
    Rt().QueueKey(rt::kEscKey, RunCall(10));
  });
  EXPECT_EQ(out.reason, rt::kReasonWaitEvent);
  ASSERT_EQ(Rt().Boxes().size(), 2u);
  for (const rt::BoxRecord& box : Rt().Boxes()) {
    EXPECT_EQ(box.lines, kStopQuestion);
    EXPECT_EQ(box.buttons, "Exit|Continue");
    EXPECT_EQ(box.defaultButton, 1);
    bool done = false;
    // The screen as it was when the box opened: no Done line yet, so the question came during the
    // run and not after it.
    for (const std::string& row : box.screen) done |= row.find("** Done **") != std::string::npos;
    EXPECT_FALSE(done);
  }
  EXPECT_EQ(questions, 2);
  // The full number, exactly: the two pauses neither lost squares nor counted any twice.
  EXPECT_EQ(Program().Run.SquaresDone, 3000000);
  EXPECT_TRUE(ScreenHas("  ** Done **"));
  EXPECT_EQ(FilesEndingIn(".csv").size(), 2u);
}

TEST_F(RunFlow, TwoQuickEscPressesAskOnce) {
  Entry e;
  e.order = "5";
  e.count = "3000000";
  // One answer is enough, because the second Esc must not open a question of its own.
  Rt().QueueBoxAnswer(2);
  const rt::RunOutcome out = StartThen(e, [this] {
    // The second Esc arrives while the first is being handled.
    Rt().QueueKey(rt::kEscKey, RunCall(3));
    Rt().QueueKey(rt::kEscKey, RunCall(3) + 1);
  });
  EXPECT_EQ(out.reason, rt::kReasonWaitEvent);
  ASSERT_EQ(Rt().Boxes().size(), 1u);
  EXPECT_EQ(Rt().Boxes()[0].lines, kStopQuestion);
  EXPECT_EQ(Program().Run.SquaresDone, 3000000);
  // The second Esc has been taken and dropped, not left waiting to raise a question later.
  EXPECT_EQ(Rt().PendingEvents(), 0u);
}

TEST_F(RunFlow, EscThenExitAndTheCloseBoxLeaveNoResultFiles) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close box" : "Esc, Exit");
    Fresh();
    Entry e;
    e.order = "5";
    // Far more squares than can be made before the stop arrives, so the run cannot end by itself
    // first.
    e.count = "1000000000";
    e.files = 3;
    // Answer 1 is Exit. The close box asks nothing, so no answer is queued for it.
    if (!close) Rt().QueueBoxAnswer(1);
    const rt::RunOutcome out = StartThen(e, [this, close] {
      if (close) {
        Rt().QueueClose(RunCall(50));
      } else {
        Rt().QueueKey(rt::kEscKey, RunCall(50));
      }
    });
    EXPECT_EQ(out.how, rt::RunEnd::EndProgram);
    EXPECT_EQ(Rt().Boxes().size(), close ? 0u : 1u);
    EXPECT_FALSE(Rt().Window().open);
    // Some squares were counted but not all: the stop came in the middle of the run, and still no
    // result file may appear.
    EXPECT_GT(Program().Run.SquaresDone, 0);
    EXPECT_LT(Program().Run.SquaresDone, 1000000000);
    EXPECT_FALSE(ScreenHas("** Done **"));
    EXPECT_TRUE(FilesEndingIn(".csv").empty());
  }
}

TEST_F(RunFlow, EscOrCloseAfterDoneEndsAtOnce) {
  for (const bool close : {false, true}) {
    Fresh();
    Entry e;
    e.count = "20";
    // Queued before the start and without a call number, yet it takes effect after the run: the
    // Done line is on the screen and no question was asked.
    if (close) Rt().QueueClose(); else Rt().QueueKey(rt::kEscKey);
    const rt::RunOutcome out = Start(e);
    EXPECT_EQ(out.how, rt::RunEnd::EndProgram);
    EXPECT_TRUE(Rt().Boxes().empty());
    EXPECT_FALSE(Rt().Window().open);
    EXPECT_TRUE(ScreenHas("  ** Done **"));
  }
}

TEST_F(RunFlow, FinishedRunWaitsForTheWindowToClose) {
  Entry e;
  e.count = "20";
  const rt::RunOutcome out = Start(e);
  // No close is queued, so the script runs out of events while the program waits, and the window
  // is still open.
  EXPECT_EQ(out.how, rt::RunEnd::ScriptExhausted);
  EXPECT_EQ(out.reason, rt::kReasonWaitEvent);
  EXPECT_TRUE(Rt().Window().open);
  // The time line continues where the run loop left the cursor, in dark red.
  bool found = false;
  for (int r = 1; r <= Screen().RowCount(); ++r) {
    if (Row(r).find(" Calculation time in s: ") == 0) {
      found = true;
      // Nothing in this test moves the scripted timer, so the calculation time is exactly zero.
      EXPECT_EQ(Row(r), " Calculation time in s: " + rt::PrintNumberText(0.0) + "  ** Done **");
      EXPECT_EQ(Screen().ColourAt(2, r), survey::kDarkRed);
    }
  }
  // Without the flag, a missing time line would let the loop pass with nothing checked.
  EXPECT_TRUE(found);
}

// The square source stubbed to the largest retention a square can hold: a
// border of the highest number around an inside of the lowest.
void FillMaximalSquare(core::SquareState& s) {
  // Water fills the (n - 2) x (n - 2) inside up to the border, so the retention is (HighNumber -
  // LowNumber) * (n - 2) * (n - 2).
  const int n = s.Order;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      s.Cells[(r - 1) * n + c] = r == 1 || c == 1 || r == n || c == n ? s.HighNumber : s.LowNumber;
}

// The largest run the options allow, order 250 with numbers 0..2^31 - 2, every
// square maximal: the run is entered three squares before its end with the
// total those squares would have left, and then finishes through the loop.
TEST_F(RunFlow, LargestRunOfMaximalSquaresKeepsTheTotalAndAverageExact) {
  survey::Tarnquist& p = Program();
  survey::SurveyOptions o;
  o.NumbersChoice = 1;
  o.OrderEntry = 250;
  o.LowEntry = 0;
  // Entries beyond the limits are cut back, not refused: 3e9 becomes 2147483646, as the bound
  // checked below shows.
  o.HighEntry = 3e9;
  o.CountEntry = 1e300;
  o.ShowChoice = 0;
  p.SetRunParameters(survey::Tarnquist::DeriveRunParameters(o));
  p.PrepareRun();
  const int64_t squares = p.Params.SquareCount;
  // The limit is 2^63 - 1024, the largest double below 2^63. The count is entered as a double, and
  // the next one up, 2^63, no longer fits in int64_t.
  ASSERT_EQ(squares, std::numeric_limits<int64_t>::max() - 1023);
  const int64_t retention = p.Run.RetentionBound;
  ASSERT_EQ(retention, int64_t{2147483646} * 248 * 248);

  // The lake route calls a replaceable filler, which is how the stub gets in. The mode is changed
  // after PrepareRun because consecutive numbers chosen in the options would have set the highest
  // number from the order, as 1 to 16 for order 4.
  p.Square.NumberMode = 2;
  p.Square.LakeFlag = 1;
  p.Square.LakeFiller = &FillMaximalSquare;
  // retention * count by doubling, from the type's own additions.
  auto times = [retention](int64_t count) {
    formats::ExactTotal sum;
    for (int bit = 62; bit >= 0; --bit) {
      // Each step doubles the sum and adds one retention if the bit is set; for count 5, binary
      // 101, the sum goes 1, 2, 5 times the retention. The copy keeps the addend apart from the
      // sum being changed.
      sum.Add(formats::ExactTotal(sum));
      if ((count >> bit) & 1) sum.Add(retention);
    }
    return sum;
  };
  p.Run.SquaresDone = squares - 3;
  p.Run.TotalRetention = times(squares - 3);
  // Both extremes are already at the retention, so the last three squares only tie with them.
  p.Run.MaxRetention = p.Run.MinRetention = retention;
  // The run adds its squares to those already counted, so 3 more bring SquaresDone to the full
  // number.
  p.Params.SquareCount = 3;
  p.RunSurvey();

  EXPECT_EQ(p.Run.SquaresDone, squares);
  EXPECT_EQ(p.Run.MaxRetention, retention);
  // The product in 128 bits, by 32-bit halves so that no 64-bit step wraps.
  const uint64_t a = static_cast<uint64_t>(retention), b = static_cast<uint64_t>(squares);
  const uint64_t lowLow = (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF), lowHigh = (a & 0xFFFFFFFF) * (b >> 32);
  const uint64_t highLow = (a >> 32) * (b & 0xFFFFFFFF), highHigh = (a >> 32) * (b >> 32);
  // Three terms below 2^32 cannot wrap in 64 bits. The upper half of their sum is the carry that
  // goes into the high word.
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
  EXPECT_EQ(p.Run.TotalRetention.LowWord(), (middle << 32) | (lowLow & 0xFFFFFFFF));
  EXPECT_EQ(p.Run.TotalRetention.HighWord(),
            static_cast<int64_t>(highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32)));
  // The retention is about 1.3e14, below 2^53, so a double holds it exactly and the average can be
  // compared for equality.
  EXPECT_EQ(p.Run.TotalRetention.Average(p.Run.SquaresDone), static_cast<double>(retention));
  const std::string progress = Row(5);
  EXPECT_TRUE(progress.ends_with("Average Retention: " +
                                 rt::FixedNumber(static_cast<double>(retention), 15, 3)))
      << progress;
}

TEST_F(RunFlow, SearchBranchServesOrdersFourToEightOnly) {
  struct Case {
    const char* order;
    bool search;
  };
  // 3 and 9 lie just outside the range the search serves, 4 and 8 are its ends.
  for (const Case c : {Case{"3", false}, Case{"4", true}, Case{"8", true}, Case{"9", false}}) {
    Fresh();
    survey::SurveyOptions o;
    o.MagicChoice = 7;
    o.OrderEntry = std::stod(c.order);
    Program().SetRunParameters(survey::Tarnquist::DeriveRunParameters(o));
    EXPECT_EQ(Program().UsesMagicSearch(), c.search) << c.order;
    // The same orders and all three kinds of lines, now with distinct numbers: the search must be
    // off even for orders 4 and 8.
    o.NumbersChoice = 2;
    Program().SetRunParameters(survey::Tarnquist::DeriveRunParameters(o));
    EXPECT_FALSE(Program().UsesMagicSearch()) << c.order;
  }
}

}  // namespace
}  // namespace survey_test
