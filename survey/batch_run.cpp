// Tarnquist without a window: the survey that a settings file describes, run
// by the same procedures as in the window on the console runtime. The header
// and the final result go to standard output, the progress to standard error.
#include <array>
#include <cstdio>
#include <random>

#include "core/run_blocks.h"
#include "survey/tarnquist.h"

namespace survey {

std::span<const rt::SettingsField> BatchSettingsFields() {
  constexpr double kInt32Max = 2147483647.0;
  static constexpr rt::SettingsField kFields[] = {
      {"the kind of numbers (1 random, 2 distinct, 3 consecutive)", 1, 3, true, "numbers",
       "random|distinct|consecutive"},
      {"the magic lines (0 none, or 1 rows + 2 columns + 4 diagonals)", 0, 7, true, "magic",
       "rows|columns|diagonals", true},
      {"the lake choice (0 no, 1 yes)", 0, 1, true, "lake", "no|yes"},
      {"the order", 3, 250, true, "order"},
      {"the lowest number", 0, kInt32Max, true, "from"},
      {"the highest number", 0, kInt32Max, true, "to"},
      {"the number of squares", 1, 9223372036854774784.0, true, "count"},  // the run loop's limit
      {"the squares to show (0 none, 1 minima, 2 maxima, 3 both)", 0, 3, true, "show",
       "none|minima|maxima|both"},
      {"the files to create (0 none, 1 squares, 2 retention data, 3 both)", 0, 3, true, "files",
       "none|squares|data|both"},
  };
  return kFields;
}

bool Tarnquist::LoadBatchSettings(const BatchRequest& request, SurveyOptions& options,
                                  rt::ConsoleRuntime& console) {
  // The window's defaults, then the file's lines, then the options' values.
  const SurveyOptions defaults;
  std::array<double, 9> values = {
      double(defaults.NumbersChoice), double(defaults.MagicChoice), double(defaults.LakeChoice),
      defaults.OrderEntry,            defaults.LowEntry,            defaults.HighEntry,
      defaults.CountEntry,            double(defaults.ShowChoice),  double(defaults.FilesChoice)};
  const bool fileNeeded = request.settingsGiven || request.settings.empty();
  if ((fileNeeded || console.FileExists(request.settingsFile)) &&
      !console.ReadSettings(request.settingsFile, kSettingsChannel, BatchSettingsFields(), values))
    return false;
  for (const auto& [line, value] : request.settings) values[line] = value;
  if (request.printSettings) {
    const std::string text = rt::SettingsText(values);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  options.NumbersChoice = static_cast<int32_t>(values[0]);
  options.MagicChoice = static_cast<int32_t>(values[1]);
  options.LakeChoice = static_cast<int32_t>(values[2]);
  options.OrderEntry = values[3];
  options.LowEntry = values[4];
  options.HighEntry = values[5];
  options.CountEntry = values[6];
  options.ShowChoice = static_cast<int32_t>(values[7]);
  options.FilesChoice = static_cast<int32_t>(values[8]);
  return true;
}

int Tarnquist::RunBatch(const BatchRequest& request, rt::ConsoleRuntime& console) {
  SetupWindow(kVersionText);
  SetDefaults();
  SurveyOptions options;
  if (!LoadBatchSettings(request, options, console)) return rt::kStatusRefused;
  if (request.printSettings) return rt::kStatusDone;
  DeriveRunParameters(options);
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

  const int64_t total = std::max<int64_t>(Params.SquareCount, 0);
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
  RunSurvey();
  console.EndProgress();
  if (keptEnd >= 0 && Run.SquaresDone == 0) {
    console.Complain("stopped before a square was made: nothing was written");
    console.EndIfStopped();
  }
  FinishRun();
  if (keptEnd >= 0) {
    const int64_t last = Run.FirstSquare + total - 1;
    const std::string kept = rt::IntText(Run.FirstSquare) + ".." + rt::IntText(keptEnd - 1);
    console.Complain("stopped: squares " + kept + " of seed " + std::to_string(seed) +
                     " were made and written as a part of the run" +
                     (keptEnd <= last ? "; --squares " + rt::IntText(keptEnd) + ".." + rt::IntText(last) +
                                            " --seed " + std::to_string(seed) +
                                            " makes the rest, and --merge joins the two"
                                      : ""));
  }
  console.EndIfStopped();

  // The last progress line (count and average), from the count on.
  const std::string progress = console.OutputRow(5);
  console.Say(" Squares: " + progress.substr(std::min(progress.find_first_not_of(' '), progress.size())));
  console.Say(" Maximum Water Retention = " + rt::IntText(Run.MaxRetention));
  console.Say(" Minimum Water Retention = " + rt::IntText(Run.MinRetention));
  // The calculation time with "** Done **", then the seed under it.
  console.Say(console.OutputRow(Rt.Screen().CursorRow() - 2));
  console.Say(" Seed: " + std::to_string(seed));
  if (console.Json()) console.SayJson(SummaryJson("batch", console.ExitStatus()));
  return console.ExitStatus();
}

}  // namespace survey
