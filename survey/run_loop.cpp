// The run loop: the workers make and measure the run's squares; this thread
// merges their statistics in short steps, shows every square that sets a new
// extreme and the progress line, and handles the window's events meanwhile.
#include <algorithm>
#include <chrono>
#include <string>

#include "core/run_blocks.h"
#include "parallel/thread_cap.h"
#include "survey/tarnquist.h"

namespace survey {

namespace {

// How long the main thread waits for the workers between two looks at the
// window and at their results.
constexpr std::chrono::microseconds kMergeStep{2000};
// The attempts are shown after this long without a finished square.
constexpr double kQuietSeconds = 1.0;
// Column of the attempts on the progress row, right of the average.
constexpr int kAttemptsColumn = 64;

}  // namespace

bool Tarnquist::UsesMagicSearch() const {
  return Square.MagicLines == 7 && Square.NumberMode == 2 && Square.Order >= 4 &&
         Square.Order <= 8;
}

void Tarnquist::PrintProgressLine() {
  Rt.Locate(Run.ProgressColumn, 5);
  Rt.PrintText(rt::PadNumber(Run.SquaresDone, 15));
  Rt.PrintLine(AverageText());
}

std::string Tarnquist::AverageText() const {
  // With no square made the average is shown as 0.
  return "    Average Retention: " + rt::FixedNumber(Run.TotalRetention.Average(Run.SquaresDone), 15, 3);
}

void Tarnquist::PrintAttempts(uint64_t attempts) {
  Rt.Locate(kAttemptsColumn, 5);
  Rt.PrintText("Attempts: " + std::to_string(attempts) + "  ");
}

void Tarnquist::RunSurvey() {
  if (UsesMagicSearch()) {
    // The search enumerates squares in one fixed order, so it stays on this
    // thread, drawing from the run's first block generator.
    Run.SearchMode = 255;
    searchSource_.Seed(core::BlockSeed(Run.Seed, 0));
    rng::RandomSource* const runtimeSource = Square.Random;
    Square.Random = &searchSource_;
    Search.SearchMagicSquares();
    Square.Random = runtimeSource;
    return;
  }
  const int64_t count = std::max<int64_t>(Params.SquareCount, 0);
  // A worker holds a square with its levels and work list, and its own histogram.
  const int64_t bytesPerWorker =
      int64_t{96} * Square.CellCount + int64_t{16} * (Run.TopClass + 1) + (int64_t{1} << 20);
  const parallel::ThreadChoice choice = parallel::FitThreads(Params.Threads, bytesPerWorker);
  if (!choice.note.empty()) Rt.Tell(choice.note);
  const int threads = choice.threads;
  workers_ = std::make_unique<SurveyWorkers>(Square.Options(), Square.LakeFiller, Run.TopClass,
                                              Run.ClassWidth, threads);
  collected_.Create(Square.CellCount, Run.TopClass, Run.ClassWidth);
  workers_->Start(Run.Seed, Run.FirstSquare, count);

  double lastSquareTime = Rt.Timer();
  bool attemptsShown = false;
  for (;;) {
    const bool finished = workers_->WaitFor(kMergeStep);
    Rt.ProcessEvents();
    workers_->RequestPublish();
    if (CollectResults()) {
      lastSquareTime = Rt.Timer();
      if (attemptsShown) {
        Rt.Locate(kAttemptsColumn, 5);
        Rt.PrintText(std::string(32, ' '));
        attemptsShown = false;
      }
    } else if (!finished && Rt.Timer() - lastSquareTime >= kQuietSeconds) {
      PrintAttempts(workers_->AttemptsMade());
      attemptsShown = true;
    }
    if (finished) break;
  }
  PrintProgressLine();
  Params.SquareCount = 0;
  workers_.reset();
}

bool Tarnquist::CollectResults() {
  workers_->Collect(collected_);
  const int64_t before = Run.SquaresDone;
  collected_.MoveCountsInto(Run.SquaresDone, Run.TotalRetention, Run.RetentionHistogram);
  TakeExtreme(collected_.Max, true);
  TakeExtreme(collected_.Min, false);
  if (Run.SquaresDone == before) return false;
  PrintProgressLine();
  return true;
}

void Tarnquist::TakeExtreme(ExtremeSquare& extreme, bool maximum) {
  if (!extreme.Fresh) return;
  extreme.Fresh = false;
  int64_t& retention = maximum ? Run.MaxRetention : Run.MinRetention;
  int64_t& index = maximum ? Run.MaxSquareIndex : Run.MinSquareIndex;
  const bool beyond = retention < 0 || (maximum ? extreme.Retention > retention
                                                : extreme.Retention < retention);
  if (!beyond && !(extreme.Retention == retention && extreme.Index < index)) return;
  retention = extreme.Retention;
  index = extreme.Index;
  const size_t cells = static_cast<size_t>(Square.CellCount) + 1;
  std::copy_n(extreme.Cells.begin(), cells, (maximum ? Run.MaxCells : Run.MinCells).begin());
  std::copy_n(extreme.Levels.begin(), cells,
              (maximum ? Run.MaxWaterLevel : Run.MinWaterLevel).begin());
  // Also an equal retention of a lower square number is shown, so that the
  // screen always holds the square that the squares file will hold.
  ShowExtreme(maximum, extreme.Retention, extreme.Cells.data(), extreme.Levels.data());
}

void Tarnquist::StopWorkers() {
  if (workers_) workers_->Stop();
}

void Tarnquist::ShowExtreme(bool maximum, int64_t retention, const int32_t* cells,
                            const int32_t* levels) {
  if (!(Params.ShowSquares & (maximum ? kShowMaxima : kShowMinima))) return;
  Rt.Locate(1, maximum ? 8 : Square.Order + 10);
  Rt.PrintLine(std::string(maximum ? "  Maximum" : "  Minimum") +
               " Water Retention = " + rt::IntText(retention) + "   ");
  const int32_t offset = (Run.SearchMode & 1) ? Square.LowNumber : 0;
  Display.Show(Rt, {Square.Order, rt::DigitCount(Square.HighNumber), cells, levels, offset});
}

void Tarnquist::RecordSquareResult() {
  const int64_t retention = Water.SquareRetention(Square.Cells.data());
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
    ShowExtreme(true, retention, Square.Cells.data(), Water.WaterLevel.data());
    // The first square is also the first minimum.
    if (Run.MinRetention < 0) Run.MinRetention = Run.MaxRetention + 1;
    std::copy_n(Square.Cells.begin(), cells, Run.MaxCells.begin());
    std::copy_n(Water.WaterLevel.begin(), cells, Run.MaxWaterLevel.begin());
  }
  if (retention < Run.MinRetention) {
    Run.MinRetention = retention;
    ShowExtreme(false, retention, Square.Cells.data(), Water.WaterLevel.data());
    std::copy_n(Square.Cells.begin(), cells, Run.MinCells.begin());
    std::copy_n(Water.WaterLevel.begin(), cells, Run.MinWaterLevel.begin());
  }
}

}  // namespace survey
