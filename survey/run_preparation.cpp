// Run preparation: the screen header, the work arrays, the histogram classes,
// the result file names, the progress column and the run's seed.
#include <algorithm>
#include <cmath>

#include "core/square_texts.h"
#include "survey/tarnquist.h"

namespace survey {

void Tarnquist::PrintHeader() {
  core::PrintNumbersLine(Rt, Square);
  core::PrintMagicLines(Rt, Square);
  if (Square.LakeFlag & 1) Rt.PrintText("  -  Lake");
  Rt.NewLine();
}

void Tarnquist::SetHistogramClasses() {
  const core::SquareState& s = Square;
  const int64_t inner = s.Order - 2;
  // Each of the (n - 2)^2 inner cells holds at most HighNumber - LowNumber.
  Run.RetentionBound = (int64_t{s.HighNumber} - s.LowNumber) * inner * inner;
  Run.ClassWidth = HistogramClassWidth(s.Order, s.LowNumber, s.HighNumber);
  Run.TopClass = Run.RetentionBound / Run.ClassWidth + 1;
  Run.RetentionHistogram.assign(static_cast<size_t>(Run.TopClass) + 1, 0);
}

void Tarnquist::BuildFileNames() {
  const core::SquareState& s = Square;
  Rt.SetDateSeparator('-');
  const std::string timeText = rt::ReplaceAll(Rt.TimeText(), ":", "-");
  const std::string dateText = Rt.DateText().substr(0, 10);
  const std::string n = rt::IntText(s.Order);
  std::string stem = " " + n + "x" + n + " from " + rt::IntText(s.LowNumber) + " to " +
                     rt::IntText(s.HighNumber) + " at " + dateText + "-" + timeText;
  Run.FileTag = core::FileTag(s);
  stem = Run.FileTag + stem;

  Rt.PrintText(" Output-File: ");
  Rt.SetTextColor(kDarkBlue);
  Rt.PrintText(" ");
  Rt.PrintText(stem);
  Rt.PrintLine("....csv");
  Rt.SetTextColor(kBlack);

  Run.SquaresFileName = stem + " squares.csv";
  Run.DataFileName = stem + " data.csv";
}

void Tarnquist::PrepareRun() {
  core::SquareState& s = Square;
  Rt.ProcessEvents();

  // Font fit: narrower and smaller type for wide squares.
  const int w = s.Order * (rt::DigitCount(s.HighNumber) - 1);
  if (w > 80) {
    Rt.SetFontSize(8);
    Rt.SetFontBold(false);
  } else if (w > 40) {
    Rt.SetFontSize(10);
  }

  Rt.ClearScreen();
  PrintHeader();

  // Work arrays, all sized by the number of cells (never by the number range).
  s.CreateArrays();
  Water.Prepare(Square.Options());
  const size_t cells = static_cast<size_t>(s.CellCount) + 1;
  Run.MinCells.assign(cells, 0);
  Run.MinWaterLevel.assign(cells, 0);
  Run.MaxCells.assign(cells, 0);
  Run.MaxWaterLevel.assign(cells, 0);
  s.BuildLineOrder();
  SetHistogramClasses();

  if (Params.CreateFiles > 0) BuildFileNames();

  Rt.Locate(1, 4);
  Rt.PrintText(" Number of squares:");
  Rt.PrintNumberLine(Params.SquareCount);

  Run.StartTime = Rt.Timer();
  // The running count is printed right-aligned in 15 characters so that its
  // last digit stands under the last digit of the total in row 4: the total's
  // digits start in column 21, so the field starts at its digit count + 6.
  // (The decimal logarithm plus 7, rounded, gives this column only in the
  // lower half of each decade: 5000 would end one column too far right.)
  // With no squares to make the count 0 starts in column 7.
  Run.ProgressColumn = Params.SquareCount >= 1 ? rt::DigitCount(Params.SquareCount) + 6 : 7;
  Run.SquaresDone = 0;
  Run.MaxSquareIndex = Run.MinSquareIndex = -1;
  // Without a given seed each run draws one from the runtime's generator,
  // which the window seeds afresh at every start.
  Run.Seed = Params.SeedGiven ? Params.Seed : Rt.Random().Next();
  // Every run knows its seed, so its data file names the squares it made.
  Run.RangeKnown = true;


  // The magic sum of a square of 0..n*n - 1, which the backtracking search
  // works with; FillSquare sets its own for every square it fills.
  s.MagicSum = int64_t{s.Order} * (int64_t{s.CellCount} - 1) / 2;
  if (UsesMagicSearch()) Search.CreateArrays();
}

}  // namespace survey
