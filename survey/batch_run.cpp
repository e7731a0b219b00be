// Tarnquist without a window: the survey that a settings file describes, run
// by the same procedures as in the window on the console runtime. The header
// and the final result go to standard output, the progress to standard error.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include <random>

#include "core/run_blocks.h"
#include "core/run_texts.h"
#include "dialog/options_flow.h"
#include "survey/tarnquist.h"

namespace survey {

namespace {

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

std::string NumbersWord(int32_t mode) {
  return mode == 0 ? "random" : mode == 1 ? "distinct" : "consecutive";
}

}  // namespace

std::optional<std::string> Tarnquist::UnsuitableChoice(const SurveyOptions& options) const {
  // The start screen's warning: a lake ring of the highest numbers leaves
  // magic lines too little room below order 12, and such a run never
  // finishes a square.
  if ((Square.LakeFlag & 1) && Square.MagicLines != 0 && Square.Order < 12)
    return "magic squares of orders < 12 are not suitable for lakes (order " +
           rt::RealText(options.OrderEntry) +
           "); choose order 12 or more, or no magic lines, or no lake";
  return std::nullopt;
}

std::vector<std::string> Tarnquist::ChangedValues(const SurveyOptions& options) const {
  std::vector<std::string> changes;
  const core::SquareState& s = Square;
  if (RoundClamped(options.OrderEntry, 3, 250) != s.Order)
    changes.push_back("the order " + rt::RealText(options.OrderEntry) + " is run as " +
                      rt::IntText(s.Order) + " (magic lines with a lake need order 9 or more)");
  if (options.NumbersChoice - 1 != s.NumberMode)
    changes.push_back(NumbersWord(options.NumbersChoice - 1) + " numbers are run as " +
                      NumbersWord(s.NumberMode) + " numbers (the lake needs consecutive numbers)");
  if (options.LowEntry != s.LowNumber || options.HighEntry != s.HighNumber)
    changes.push_back("the numbers " + rt::RealText(options.LowEntry) + " to " +
                      rt::RealText(options.HighEntry) + " are run as " + rt::IntText(s.LowNumber) +
                      " to " + rt::IntText(s.HighNumber) + " (what " + NumbersWord(s.NumberMode) +
                      " numbers of order " + rt::IntText(s.Order) + " need)");
  return changes;
}

std::string Tarnquist::StopReport(int64_t total) const {
  if (!Run.FilesWritten.empty())
    return "the run of " + rt::IntText(Run.SquaresDone) +
           " squares was complete, and its result files were written: " +
           NameList(Run.FilesWritten);
  if (Run.RunFinished & 1)
    return "the run of " + rt::IntText(Run.SquaresDone) + " squares was complete; " +
           (Params.CreateFiles > 0 ? "no result file could be written"
                                   : "no result files were asked for");
  return "after " + rt::IntText(Run.SquaresDone) + " of " + rt::IntText(total) +
         " squares; no result file was written";
}

void Tarnquist::TellClash(const std::string& plannedData, const std::string& plannedSquares,
                          rt::ConsoleRuntime& console) const {
  const bool dataMoved = (Params.CreateFiles & kDataFile) && Run.DataFileName != plannedData;
  const bool squaresMoved =
      (Params.CreateFiles & kSquaresFile) && Run.SquaresFileName != plannedSquares;
  if ((!dataMoved && !squaresMoved) || Run.FilesWritten.empty()) return;
  console.Complain("result files of this name exist already (" +
                   (dataMoved ? plannedData : plannedSquares) +
                   "); this run's files were named " + NameList(Run.FilesWritten));
}

int Tarnquist::RunBatch(const BatchRequest& request, rt::ConsoleRuntime& console) {
  SetupWindow(kVersionText);
  SetDefaults();
  SurveyOptions options;
  // With such options and no --settings, a missing default file stands for
  // the window's defaults.
  if (!dialog::LoadBatchSettings(console, kOptionsTable, request, options)) return rt::kStatusRefused;
  if (request.printSettings) return rt::kStatusDone;
  SetRunParameters(DeriveRunParameters(options));
  if (const std::optional<std::string> reason = UnsuitableChoice(options)) {
    console.Complain(request.settingsFile + ": " + *reason);
    return rt::kStatusRefused;
  }
  for (const std::string& change : ChangedValues(options))
    console.Complain(request.settingsFile + ": " + change);
  // A part of the run: its first square opens a block, so that it draws the
  // squares the whole run would draw there.
  int64_t firstSquare = 0;
  if (request.squares) {
    const auto [first, last] = *request.squares;
    const int64_t runSquares = Params.SquareCount;
    if (first % core::kBlockSquares != 0) {
      console.Complain("--squares " + rt::IntText(first) + ".." + rt::IntText(last) +
                       ": the first square must be a multiple of " +
                       rt::IntText(core::kBlockSquares));
      return rt::kStatusRefused;
    }
    if (first > 0 && UsesMagicSearch()) {
      console.Complain("--squares " + rt::IntText(first) + ".." + rt::IntText(last) +
                       ": the magic square search of orders 4 to 8 finds its squares in one "
                       "sequence, which cannot be split");
      return rt::kStatusRefused;
    }
    if (last >= runSquares) {
      console.Complain("--squares " + rt::IntText(first) + ".." + rt::IntText(last) +
                       ": the run of " + request.settingsFile + " has squares 0.." +
                       rt::IntText(runSquares - 1));
      return rt::kStatusRefused;
    }
    firstSquare = first;
    Params.SquareCount = last - first + 1;
  }

  // From here on a stop says how far the run came and what it kept.
  const int64_t total = std::max<int64_t>(Params.SquareCount, 0);
  console.SetStopReport([this, total] { return StopReport(total); });

  // The result files go to the output folder, made when it is missing.
  if (!request.outFolder.empty() && !console.EnterFolder(request.outFolder))
    return rt::kStatusFileFailure;

  const uint64_t seed = request.seed ? *request.seed
                                     : (uint64_t{std::random_device()()} << 32) ^ std::random_device()();
  Params.SeedGiven = true;
  Params.Seed = seed;
  Params.Threads = request.threads;

  PrepareRun();
  Run.FirstSquare = firstSquare;
  console.SayScreen();

  // A stop signal to a seeded run (a scheduler's SIGTERM before it kills the job) keeps what
  // is whole: the workers finish the blocks they hold, and the squares made
  // from the run's first are written as a part of the run, with the range
  // that completes it told. A second signal ends the run at once.
  int64_t keptEnd = -1;
  rt::WindowHandlers handlers;
  handlers.Close = [this, &console, &keptEnd, &request] {
    if (Run.WritingFiles & 1) {
      Run.EndRequested = 255;
      return;
    }
    if (workers_ && keptEnd < 0 && request.seed) {
      keptEnd = workers_->Drain();
      console.DeferStop();
      console.Complain("stopping: the blocks of squares being made are finished and kept as a part "
                       "of the run (a second signal ends at once, without files)");
      return;
    }
    StopWorkers();
    Rt.CloseWindow(1);
    Rt.EndProgram();
  };
  Rt.SetHandlers(std::move(handlers));
  console.SetProgress([this, total] { return rt::ProgressCount{Run.SquaresDone, total}; });
  const std::string plannedData = Run.DataFileName, plannedSquares = Run.SquaresFileName;
  RunSurvey();
  console.EndProgress();
  // Stopped before a square was made: nothing to keep (the stop report says so).
  if (keptEnd >= 0 && Run.SquaresDone == 0) console.EndIfStopped();
  FinishRun();
  TellClash(plannedData, plannedSquares, console);
  if (keptEnd >= 0) {
    const int64_t last = Run.FirstSquare + total - 1;
    const std::string kept = "squares " + rt::IntText(Run.FirstSquare) + ".." + rt::IntText(keptEnd - 1) +
                             " of seed " + std::to_string(seed) + " were made and written as a part of the run (" +
                             NameList(Run.FilesWritten) + ")" +
                             (keptEnd <= last ? "; --squares " + rt::IntText(keptEnd) + ".." + rt::IntText(last) +
                                                    " --seed " + std::to_string(seed) +
                                                    " makes the rest, and --merge joins the two"
                                              : "");
    console.SetStopReport([kept] { return kept; });
  }
  console.EndIfStopped();

  // The run's count and average, its extremes, its calculation time and seed.
  console.Say(" Squares: " + rt::IntText(Run.SquaresDone) + AverageText());
  console.Say(" Maximum Water Retention = " + rt::IntText(Run.MaxRetention));
  console.Say(" Minimum Water Retention = " + rt::IntText(Run.MinRetention));
  console.Say(core::DoneLine(Run.CalculationSeconds));
  console.Say(core::SeedLine(seed));
  if (console.Json()) console.SayJson(SummaryJson("batch", console.ExitStatus()));
  return console.ExitStatus();
}

}  // namespace survey
