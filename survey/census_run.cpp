// tarnquist --census: every square of one magic kind and order, counted on
// the worker threads, written as a survey's result files with the census
// named in the data file. Progress on standard error in pieces, with the
// squares counted so far; a stop signal ends the census without files.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "survey/tarnquist.h"

namespace survey {
namespace {

constexpr std::chrono::microseconds kWaitStep{2000};

// "magic squares", "semi-magic squares", "associative squares".
std::string KindWords(retention::CensusKind kind) {
  switch (kind) {
    case retention::CensusKind::Magic: return "magic squares";
    case retention::CensusKind::Semi: return "semi-magic squares";
    case retention::CensusKind::Associative: return "associative squares";
  }
  return "squares";
}

// A count far beyond an int64 written as "4.7e+20".
std::string CountText(double count) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", count);
  return text;
}

// The square (and its levels) turned and mirrored so that its top-left corner
// is the smallest corner and the cell right of it is smaller than the one
// below: the form of its class that the squares file shows.
void TurnToCornerForm(std::vector<int32_t>& cells, std::vector<int32_t>& levels, int n) {
  std::vector<int32_t> turnedCells(cells.size()), turnedLevels(levels.size());
  for (int t = 0; t < 8; ++t) {
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        int a = r, b = c;
        if (t & 1) std::swap(a, b);
        if (t & 2) a = n - 1 - a;
        if (t & 4) b = n - 1 - b;
        turnedCells[static_cast<size_t>(r * n + c + 1)] = cells[static_cast<size_t>(a * n + b + 1)];
        turnedLevels[static_cast<size_t>(r * n + c + 1)] = levels[static_cast<size_t>(a * n + b + 1)];
      }
    const auto at = [&](int r, int c) { return turnedCells[static_cast<size_t>(r * n + c + 1)]; };
    const int32_t corner = at(0, 0);
    if (corner < at(0, n - 1) && corner < at(n - 1, 0) && corner < at(n - 1, n - 1) &&
        at(0, 1) < at(1, 0)) {
      cells = turnedCells;
      levels = turnedLevels;
      return;
    }
  }
}

}  // namespace

void Tarnquist::BuildCensusFileNames() {
  Rt.SetDateSeparator('-');
  const std::string timeText = rt::ReplaceAll(Rt.TimeText(), ":", "-");
  const std::string n = rt::IntText(Square.Order);
  const std::string stem = "Census " + Run.Census + " " + n + "x" + n + " from 1 to " +
                           rt::IntText(Square.HighNumber) + " at " + Rt.DateText().substr(0, 10) +
                           "-" + timeText;
  Run.SquaresFileName = stem + " squares.csv";
  Run.DataFileName = stem + " data.csv";
}

void Tarnquist::TakeCensusTally(CensusTally& tally) {
  Run.SquaresDone = tally.Squares;
  Run.TotalRetention = tally.Total;
  Run.CensusClasses = tally.Squares / 8;
  // Classes of width 1: class k holds the retention k.
  for (size_t k = 0; k < tally.Histogram.size() && k < Run.RetentionHistogram.size(); ++k)
    Run.RetentionHistogram[k] = tally.Histogram[k];
  Run.MinRetention = tally.Min.Retention;
  Run.MaxRetention = tally.Max.Retention;
  if (tally.Squares == 0) return;
  TurnToCornerForm(tally.Min.Cells, tally.Min.Levels, Square.Order);
  TurnToCornerForm(tally.Max.Cells, tally.Max.Levels, Square.Order);
  Run.MinCells = tally.Min.Cells;
  Run.MinWaterLevel = tally.Min.Levels;
  Run.MaxCells = tally.Max.Cells;
  Run.MaxWaterLevel = tally.Max.Levels;
}

int Tarnquist::RunCensus(const CensusRequest& request, rt::ConsoleRuntime& console) {
  SetupWindow(kVersionText);
  SetDefaults();
  const int n = request.order;
  const std::string kind = retention::CensusKindName(request.kind);
  const std::string order = rt::IntText(n);
  if (!retention::CensusKindExists(request.kind, n)) {
    console.Complain(request.kind == retention::CensusKind::Associative && n % 4 == 2
                         ? "there are no associative squares of order " + order +
                               " (none of any order 2 more than a multiple of 4)"
                         : "a census runs for orders 3 to 5, not " + order);
    return rt::kStatusRefused;
  }
  if (!retention::CensusRuns(request.kind, n)) {
    const double estimate = retention::EstimateCensusSquares(request.kind, n);
    console.Complain(
        "a census of the " + KindWords(request.kind) + " of order " + order + " would count " +
        (estimate > 0 ? "about " + CountText(estimate) + " squares (estimated from random paths "
                                                         "through the enumeration)"
                      : "more squares than an estimate can reach") +
        ", far more than finish within an hour; a census runs for orders 3 and 4 of every kind "
        "and for order 5 of magic and associative squares");
    return rt::kStatusRefused;
  }

  core::SquareState& s = Square;
  s.UseConsecutiveNumbers(n);
  s.MagicLines = request.kind == retention::CensusKind::Semi ? 3 : 7;
  s.LakeFlag = 0;
  s.CreateArrays();
  Water.Prepare(Square.Options());
  SetHistogramClasses();
  Run.RangeKnown = false;
  Run.Census = kind;
  Run.SearchMode = 0;

  if (!request.outFolder.empty() && !console.EnterFolder(request.outFolder))
    return rt::kStatusFileFailure;

  CensusWorkers workers(request.kind, n, Run.RetentionBound, request.threads);
  console.Say(" Census of all " + KindWords(request.kind) + " " + order + "x" + order +
              " of the numbers 1 to " + rt::IntText(s.HighNumber) +
              ", rotations and reflections included");
  console.Say(" Pieces: " + rt::IntText(workers.PieceCount()) +
              ", threads: " + rt::IntText(workers.Threads()));

  // A stop signal ends the census at once, before any file: the workers stop first.
  rt::WindowHandlers handlers;
  handlers.Close = [this] {
    if (Run.WritingFiles & 1) {
      Run.EndRequested = 255;
      return;
    }
    if (census_) census_->Stop();
    Rt.CloseWindow(1);
    Rt.EndProgram();
  };
  Rt.SetHandlers(std::move(handlers));

  census_ = &workers;
  console.SetProgress([&workers] {
    return rt::ProgressCount{workers.PiecesDone(), workers.PieceCount(), "pieces",
                             workers.SquaresSoFar()};
  });
  const double start = Rt.Timer();
  workers.Start();
  while (!workers.WaitFor(kWaitStep)) Rt.ProcessEvents();
  console.EndProgress();
  const double seconds = Rt.Timer() - start;
  Rt.ProcessEvents();
  census_ = nullptr;
  console.EndIfStopped();

  CensusTally tally = workers.Merge();
  TakeCensusTally(tally);
  BuildCensusFileNames();
  WriteResultSet(true, true);
  console.EndIfStopped();

  console.Say(" Squares: " + rt::IntText(Run.SquaresDone) + " (" + rt::IntText(Run.CensusClasses) +
              " up to rotation and reflection)    Average Retention: " +
              rt::RealText(RoundedAverage()));
  console.Say(" Maximum Water Retention = " + rt::IntText(Run.MaxRetention));
  console.Say(" Minimum Water Retention = " + rt::IntText(Run.MinRetention));
  const std::vector<int64_t> pieces = workers.PiecesPerWorker();
  const std::vector<double> busy = workers.BusySecondsPerWorker();
  const auto [fewest, most] = std::minmax_element(pieces.begin(), pieces.end());
  const auto [shortest, longest] = std::minmax_element(busy.begin(), busy.end());
  char timing[160];
  std::snprintf(timing, sizeof timing,
                " Calculation time in s: %.2f    Workers: %d, pieces each %lld..%lld, busy %.2f..%.2f s",
                seconds, workers.Threads(), static_cast<long long>(*fewest),
                static_cast<long long>(*most), *shortest, *longest);
  console.Say(timing);
  if (console.ExitStatus() == rt::kStatusDone) {
    for (const std::string& file : Run.FilesWritten) console.Say(" " + file);
  }
  if (console.Json()) console.SayJson(SummaryJson("census", console.ExitStatus()));
  return console.ExitStatus();
}

}  // namespace survey
