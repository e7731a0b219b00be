// The run loop: generates the run's squares in batches, measures each one,
// keeps the statistics and shows every square that sets a new extreme.
#include <algorithm>

#include "survey/tarnquist.h"

namespace survey {

bool Tarnquist::UsesMagicSearch() const {
  return Square.MagicLines == 7 && Square.NumberMode == 2 && Square.Order >= 4 &&
         Square.Order <= 8;
}

void Tarnquist::PrintProgressLine() {
  Rt.Locate(Run.ProgressColumn, 5);
  Rt.PrintText(rt::PadNumber(Run.SquaresDone, 15));
  Rt.PrintText("    Average Retention: ");
  // With no square made the average is shown as 0.
  Rt.PrintLine(rt::FixedNumber(Run.TotalRetention.Average(Run.SquaresDone), 15, 3));
}

void Tarnquist::RunSurvey() {
  if (UsesMagicSearch()) {
    Run.SearchMode = 255;
    Search.SearchMagicSquares();
    return;
  }
  for (;;) {
    const int64_t count = std::min<int64_t>(Params.SquareCount, Run.BatchSize);
    for (int64_t i = 0; i < count; ++i) {
      ++Run.SquaresDone;
      Square.GenerateSquare();
      Rt.ProcessEvents();
      Water.ComputeWaterLevels();
      RecordSquareResult();
    }
    // The whole batch size is taken off, also after a shorter last batch.
    Params.SquareCount -= Run.BatchSize;
    PrintProgressLine();
    if (Params.SquareCount <= 0) return;
  }
}

void Tarnquist::RecordSquareResult() {
  const int64_t retention = Water.SquareRetention();
  Run.CurrentRetention = retention;
  // Class k holds k * ClassWidth - 1 .. (k + 1) * ClassWidth - 2 (class 0 from 0).
  const int64_t k = Run.ClassWidth == 1 ? retention
                    : retention == 0    ? 0
                                        : (retention + 1) / Run.ClassWidth;
  ++Run.RetentionHistogram[static_cast<size_t>(k)];
  Run.TotalRetention.Add(retention);

  const size_t cells = static_cast<size_t>(Square.CellCount) + 1;
  if (retention > Run.MaxRetention) {
    Run.MaxRetention = retention;
    if (Params.ShowSquares & kShowMaxima) {
      Rt.Locate(1, 8);
      Rt.PrintLine("  Maximum Water Retention = " + rt::IntText(retention) + "   ");
      ShowSquare();
    }
    // The first square is also the first minimum.
    if (Run.MinRetention < 0) Run.MinRetention = Run.MaxRetention + 1;
    std::copy_n(Square.Cells.begin(), cells, Run.MaxCells.begin());
    std::copy_n(Water.WaterLevel.begin(), cells, Run.MaxWaterLevel.begin());
  }
  if (retention < Run.MinRetention) {
    Run.MinRetention = retention;
    if (Params.ShowSquares & kShowMinima) {
      Rt.Locate(1, Square.Order + 10);
      Rt.PrintLine("  Minimum Water Retention = " + rt::IntText(retention) + "   ");
      ShowSquare();
    }
    std::copy_n(Square.Cells.begin(), cells, Run.MinCells.begin());
    std::copy_n(Water.WaterLevel.begin(), cells, Run.MinWaterLevel.begin());
  }
}

void Tarnquist::ShowSquare() {
  const int32_t offset = (Run.SearchMode & 1) ? Square.LowNumber : 0;
  Display.Show(Rt, {Square.Order, rt::DigitCount(Square.HighNumber), Square.Cells.data(),
                    Water.WaterLevel.data(), offset});
}

}  // namespace survey
