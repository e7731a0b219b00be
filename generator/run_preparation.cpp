// PrepareRun: header, arrays, line order, output file name, the length
// estimate with its questions, the total and the batch size.
#include <cmath>
#include <string>

#include "generator/file_length.h"
#include "core/square_texts.h"
#include "generator/morvane.h"

namespace generator {

namespace {

double RoundTo3(double value) { return std::round(value * 1000) / 1000; }

}  // namespace

void Morvane::PrepareRun() {
  core::SquareState& s = Square;
  const int32_t digits = rt::DigitCount(s.HighNumber);
  Run.LengthUnit = "Bytes";
  Rt.ProcessEvents();
  Run.FileLength = EstimateFileLength(s.Order, digits, Run.SquareCount);

  Rt.ClearScreen();
  core::PrintNumbersLine(Rt, s);
  core::PrintMagicLines(Rt, s);
  Rt.NewLine();

  s.CreateArrays();
  s.BuildLineOrder();

  Rt.SetDateSeparator('-');
  const std::string timeText = rt::ReplaceAll(Rt.TimeText(), ":", "-");
  const std::string dateText = Rt.DateText().substr(0, 10);

  Run.FileTag = core::FileTag(s);

  const std::string n = rt::IntText(s.Order);
  Run.OutputFileName = "Squares " + Run.FileTag + " " + n + "x" + n + " from " +
                       rt::IntText(s.LowNumber) + " to " + rt::IntText(s.HighNumber) + " at " +
                       dateText + "-" + timeText + ".csv";
  Run.PlannedFileName = Run.OutputFileName;
  Run.OutputFileRow = Rt.Screen().CursorRow();
  Rt.PrintText(" Output-File: ");
  Rt.SetTextColor(kDarkBlue);
  Rt.PrintText(" ");
  Rt.PrintLine(Run.OutputFileName);
  Rt.SetTextColor(kBlack);

  // Batch: refused only when the estimated file does not fit, whatever its size.
  const bool fits = Run.FileLength <= Rt.DiskFreeSpace();
  const ScaledLength length = ScaleFileLength(Run.FileLength);
  Run.FileLength = length.value;
  Run.LengthUnit = length.unit;
  Rt.PrintText(" File Length: ");
  Rt.PrintNumber(RoundTo3(Run.FileLength));
  Rt.PrintLine(Run.LengthUnit);

  if (Batch && !fits) {
    Rt.Alert(3, "The task cannot be done.|Not enough free space.", 1, "  Exit  ");
    Rt.ProcessEvents();
    Rt.CloseWindow(1);
    Rt.EndProgram();
  }
  if (Run.LengthUnit == "GB") {
    if (!Batch && Run.FreeSpace + 0.5 < Run.FileLength) {
      Rt.Alert(3, "The task cannot be done.|Not enough free space.", 1, "  Exit  ");
      Rt.ProcessEvents();
      Rt.CloseWindow(1);
      Rt.EndProgram();
    }
    const std::string text = "The file length is " + rt::RealText(RoundTo3(Run.FileLength)) + " " +
                             Run.LengthUnit + " !|Do you really want to start this calculation?";
    if (Rt.Alert(3, text, 2, "Start|  Cancel  ") == 2) {
      Rt.ProcessEvents();
      Win_1_Close();
    }
  }

  Rt.Locate(1, 5);
  Rt.PrintText(" Number of squares:");
  Rt.PrintNumberLine(Run.SquareCount);
  if (!Run.SeedGiven) Run.Seed = Rt.Random().Next();
  Run.StartTime = Rt.Timer();
  // The running count, right-aligned in 15 characters, ends under the last digit
  // of the total: the total's digits plus 6 (the rounded logarithm plus 7 is the
  // same column only in the lower half of each decade). Without squares the
  // count 0 stands in column 7.
  Run.ProgressColumn = Run.SquareCount >= 1 ? rt::DigitCount(Run.SquareCount) + 6 : 7;
  Run.SquaresDone = 0;
  if (s.MagicLines != 0) {
    Run.BatchSize = 1;
  } else if (s.Order < 10) {
    Run.BatchSize = 1000;
  } else if (s.Order < 20) {
    Run.BatchSize = 100;
  } else if (s.Order < 100) {
    Run.BatchSize = 10;
  } else {
    Run.BatchSize = 1;
  }
}

}  // namespace generator
