// RunGeneration: the square file, written in batches with a progress count.
#include <algorithm>
#include <string>

#include "generator/morvane.h"

namespace generator {

void Morvane::RunGeneration() {
  Writer.Prepare(Square.Order, Square.HighNumber, Run.Separator.front());
  if (!Writer.Open(Rt.Files(), kSquareChannel, Run.OutputFileName)) StopOnFileFailure();
  do {
    const int64_t k = std::min<int64_t>(Run.SquareCount, Run.BatchSize);
    for (int64_t i = 0; i < k; ++i) {
      ++Run.SquaresDone;
      Square.GenerateSquare();
      WriteSquare();
      Rt.ProcessEvents();
    }
    Run.SquareCount -= Run.BatchSize;
    Rt.Locate(Run.ProgressColumn, 6);
    Rt.PrintText(rt::PadNumber(Run.SquaresDone, 15));
    Rt.Locate(1, 8);
    Rt.NewLine();
  } while (Run.SquareCount > 0);
  if (!CloseSquareFile()) StopOnFileFailure();
}

// The writer's buffer holds whole squares only, so the handlers that run in
// the ProcessEvents below can close the file at any time.
void Morvane::WriteSquare() {
  if (!Writer.WriteSquare(Square.Cells.data())) StopOnFileFailure();
  Rt.ProcessEvents();
}

bool Morvane::CloseSquareFile() { return Writer.Close(); }

void Morvane::StopOnFileFailure() {
  Run.RunFinished = 255;  // nothing runs any more: Esc and the close button end at once
  Rt.CloseFile(kSquareChannel);
  const std::string written = rt::IntText(Writer.SquaresWritten());
  Rt.SetTextColor(kDarkRed);
  Rt.PrintLine(" The square file could not be written: " + Writer.Reason());
  Rt.PrintLine(" Squares written: " + written);
  Rt.SetTextColor(kBlack);
  Rt.Alert(3,
           "The square file could not be written.|" + Writer.Path() + "|Squares written: " +
               written + "|" + Writer.Reason(),
           1, "  OK  ");
  WaitForClose();
}

}  // namespace generator
