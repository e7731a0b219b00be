// RunGeneration: the square file, written in batches with a progress count.
// The squares' texts come from the workers (square_workers.h) in square
// order; this thread writes them, shows the progress and handles the window's
// events.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "generator/morvane.h"
#include "parallel/thread_cap.h"
#include "parallel/thread_cap.h"

namespace generator {

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait for a square between two looks at the window's events.
constexpr std::chrono::microseconds kWaitStep{5000};
// Without a finished square for this long the attempts are shown.
constexpr std::chrono::seconds kQuietTime{1};

}  // namespace

int Morvane::ThreadCount() const {
  // A worker holds the squares it has made and not yet handed over.
  const int64_t bytesPerWorker = int64_t{16} * Square.CellCount + (int64_t{1} << 20);
  const parallel::ThreadChoice choice = parallel::FitThreads(Run.Threads, bytesPerWorker);
  if (!choice.note.empty()) Rt.Tell(choice.note);
  return choice.threads;
}

void Morvane::RunGeneration() {
  Writer.Prepare(Square.Order, Square.HighNumber, Run.Separator.front());
  if (!Writer.Open(Rt.Files(), kSquareChannel, Run.OutputFileName)) StopOnFileFailure();
  // A file of that name exists: the squares go to the free name the writer took.
  if (Writer.Path() != Run.OutputFileName) {
    Run.OutputFileName = Writer.Path();
    Rt.Locate(1, Run.OutputFileRow);
    Rt.PrintText(" Output-File: ");
    Rt.SetTextColor(kDarkBlue);
    Rt.PrintText(" ");
    Rt.PrintLine(Run.OutputFileName);
    Rt.SetTextColor(kBlack);
  }
  Workers.Start(Square, Writer.Text(), Run.Seed, ThreadCount(), Run.SquareCount);
  do {
    const int64_t k = std::min<int64_t>(Run.SquareCount, Run.BatchSize);
    for (int64_t i = 0; i < k; ++i) {
      const char* text = AwaitSquare();
      ++Run.SquaresDone;
      WriteSquare(text);
      Rt.ProcessEvents();
    }
    Run.SquareCount -= Run.BatchSize;
    Rt.Locate(Run.ProgressColumn, 6);
    Rt.PrintText(rt::PadNumber(Run.SquaresDone, 15));
    if (attemptsShown_ != 0) ClearAttempts();
    Rt.Locate(1, 8);
    Rt.NewLine();
  } while (Run.SquareCount > 0);
  if (!CloseSquareFile()) StopOnFileFailure();
}

const char* Morvane::AwaitSquare() {
  if (const auto made = Workers.NextSquare(std::chrono::microseconds(0))) return made.text;
  const Clock::time_point start = Clock::now();
  for (;;) {
    if (const auto made = Workers.NextSquare(kWaitStep)) return made.text;
    Rt.ProcessEvents();
    if (Clock::now() - start >= kQuietTime) ShowAttempts();
  }
}

// After the running count on the progress row.
void Morvane::ShowAttempts() {
  const std::string text = "   Attempts: " + rt::IntText(static_cast<int64_t>(Workers.Attempts()));
  Rt.Locate(Run.ProgressColumn + 15, 6);
  Rt.PrintText(text);
  attemptsShown_ = text.size();
}

void Morvane::ClearAttempts() {
  Rt.Locate(Run.ProgressColumn + 15, 6);
  Rt.PrintText(std::string(attemptsShown_, ' '));
  attemptsShown_ = 0;
}

// The writer hands over whole squares only, so the handlers that run in the
// ProcessEvents below can close the file at any time.
void Morvane::WriteSquare(const char* text) {
  if (!Writer.WriteSquare(text)) StopOnFileFailure();
  Rt.ProcessEvents();
}

bool Morvane::CloseSquareFile() {
  Workers.Stop();
  return Writer.Close();
}

void Morvane::StopOnFileFailure() {
  Workers.Stop();
  Run.RunFinished = 255;  // nothing runs any more: Esc and the close button end at once
  ReportFileFailure();
  WaitForClose();
}

void Morvane::ReportFileFailure() {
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
}

void Morvane::EndWithSquareFileClosed() {
  // A file already closed (or already reported) has nothing more to tell.
  const bool open = Writer.IsOpen();
  if (!CloseSquareFile() && open) ReportFileFailure();
  Rt.CloseWindow(1);
  Rt.EndProgram();
  std::abort();  // not reached: EndProgram does not return
}

}  // namespace generator
