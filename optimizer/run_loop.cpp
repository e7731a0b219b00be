// The search run: the square state and file name of the run, the search
// threads, and the main thread's loop that shows the best square so far and
// the counters while the threads search.
#include <cmath>

#include "core/square_texts.h"
#include "optimizer/brimhold.h"
#include "parallel/thread_cap.h"
#include "runtime/numbers.h"

namespace optimizer {
namespace {

// Screen rows of the run.
constexpr int kProgressRow = 4;
constexpr int kBestRow = 6;
// How often the counters are shown, in seconds, in the window and in batch mode.
constexpr double kWindowProgressPeriod = 0.5;
constexpr double kBatchProgressPeriod = 10.0;
// The main thread looks at the shared best this often.
constexpr double kPollPeriod = 0.02;  // seconds

}  // namespace

bool Brimhold::PrepareRun(const RunParameters& parameters, const std::vector<int32_t>* start) {
  Params = parameters;
  // A search thread holds a few copies of the square and its line sums.
  const parallel::ThreadChoice choice = parallel::FitThreads(Params.Threads, int64_t{4} << 20);
  if (!choice.note.empty()) Rt.Tell(choice.note);
  Params.Threads = choice.threads;
  const int32_t n = Params.Order;
  Square.UseConsecutiveNumbers(n);
  Square.MagicLines = MagicLinesOf(Params.Kind);

  Best = std::make_unique<BestSquare>(n, Params.Kind);
  if (start != nullptr) {
    // Only a magic square of the kind counts as the best so far; any
    // arrangement of 1..N can still be the walk's first start.
    retention::WaterLevels water;
    water.Prepare(n, 1, n * n);
    water.ComputeWaterLevels(start->data());
    Best->Offer(start->data(), water.SquareRetention(start->data()));
  }
  Team = std::make_unique<SearchTeam>(
      SearchSettings{n, Params.Kind, Params.Threads, Params.Seed, std::nullopt, Params.Evaluations}, *Best);
  if (start != nullptr) Team->StartFrom(*start);
  shownWater_.Prepare(n, 1, n * n);
  shownRetention_ = -1;

  Rt.SetDateSeparator('-');
  const std::string time = rt::ReplaceAll(Rt.TimeText(), ":", "-");
  SquaresFileName = "Brimhold " + rt::IntText(n) + " " + std::string(KindName(Params.Kind)) + " " +
                    Rt.DateText().substr(0, 10) + "-" + time + " squares.csv";

  if (!Batch) {
    const int w = n * (rt::DigitCount(n * n) - 1);
    if (w > 40) Rt.SetFontSize(10);
    Rt.ClearScreen();
    core::PrintNumbersLine(Rt, Square);
    core::PrintMagicLines(Rt, Square);
    Rt.NewLine();
    Rt.PrintText(" Search time in minutes:");
    Rt.PrintNumber(Params.Minutes);
    Rt.PrintText(", threads:");
    Rt.PrintNumberLine(Params.Threads);
  }
  StartTime = Rt.Timer();
  lastProgress_ = -1;
  return true;
}

void Brimhold::RunSearch() {
  Team->Start();
  const double limit = Params.Minutes * 60.0;
  for (;;) {
    // The handlers run here: Esc may ask to stop, the close button ends the
    // program after writing the file.
    Rt.ProcessEvents();
    const double elapsed = Rt.Timer() - StartTime;
    if (Best->Retention() != shownRetention_) ShowBestSquare();
    const double period = Batch ? kBatchProgressPeriod : kWindowProgressPeriod;
    if (lastProgress_ < 0 || elapsed - lastProgress_ >= period) {
      lastProgress_ = elapsed;
      ShowProgress();
    }
    if (StopAsked || elapsed >= limit || Team->Finished()) break;
    Rt.Pause(kPollPeriod);
  }
}

void Brimhold::ShowProgress() {
  const double elapsed = std::max(Rt.Timer() - StartTime, 1e-9);
  const double rate = static_cast<double>(Team->Evaluations()) / elapsed;
  if (Batch) {
    batchProgress_("time " + rt::FixedNumber(elapsed, 1, 1) + " s, best " +
                   rt::IntText(Best->Retention()) + ", " + rt::IntText(std::llround(rate)) +
                   " evaluations/s, " + rt::IntText(Best->Improvements()) + " improvements");
    return;
  }
  Rt.Locate(1, kProgressRow);
  Rt.PrintText(" Time in s:" + rt::FixedNumber(elapsed, 9, 1));
  Rt.PrintText("   Evaluations per second:" + rt::PadNumber(std::llround(rate), 11));
  Rt.PrintLine("   Improvements:" + rt::PadNumber(Best->Improvements(), 6));
}

void Brimhold::ShowBestSquare() {
  const int64_t retention = Best->CopyTo(shownCells_);
  if (retention < 0) return;
  shownRetention_ = retention;
  shownWater_.ComputeWaterLevels(shownCells_.data());
  if (Batch) {
    ShowProgress();
    return;
  }
  Rt.Locate(1, kBestRow);
  Rt.PrintLine("  Best Water Retention = " + rt::IntText(retention) + "   ");
  Display.Show(Rt, {Params.Order, rt::DigitCount(int64_t{Params.Order} * Params.Order),
                    shownCells_.data(), shownWater_.WaterLevel.data(), 0});
}

bool Brimhold::FinishRun() {
  Team->Stop();
  Finishing = true;
  // The last improvement may have come after the last look.
  if (Best->Retention() != shownRetention_) ShowBestSquare();
  ShowProgress();
  // A batch run that found no square writes no file: there is nothing to keep.
  const bool nothingToKeep = Batch && shownRetention_ < 0;
  FileWritten = !nothingToKeep && WriteSquaresFile();
  WriteSquarePicture();
  Finishing = false;
  RunFinished = true;
  if (CloseAfterFinish) {
    Rt.CloseWindow(1);
    Rt.EndProgram();
  }
  if (Batch) {
    if (FileWritten) {
      batchProgress_("best " + rt::IntText(shownRetention_) + " written to " + SquaresFileName);
    } else if (nothingToKeep) {
      batchProgress_("no magic square was found in the time given; no file was written");
    }
    return FileWritten || nothingToKeep;
  }
  Rt.Locate(1, kBestRow + Params.Order + 2);
  if (FileWritten) {
    Rt.PrintText(" Output-File: ");
    Rt.SetTextColor(0xC80000);
    Rt.PrintLine(SquaresFileName);
    Rt.SetTextColor(0);
  }
  if (shownRetention_ < 0) Rt.PrintLine(" No magic square was found in the time given.");
  Rt.SetTextColor(0x0000C8);
  Rt.PrintText(" Calculation time in s: ");
  Rt.PrintNumber(std::round((Rt.Timer() - StartTime) * 100.0) / 100.0);
  Rt.PrintLine("  ** Done **");
  Rt.SetTextColor(0);
  // The seed repeats the search (on one thread, exactly).
  Rt.PrintLine(" Seed: " + std::to_string(Params.Seed));
  return FileWritten;
}

}  // namespace optimizer
