// Morvane without a window: the generation that a settings file describes,
// run by the same procedures as in the window on the console runtime, with
// the same free-space checks (refused instead of asked, unless --yes) and the
// same guarantee of whole squares when a stop or a write failure ends it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>

#include "core/run_texts.h"
#include "dialog/options_flow.h"
#include "generator/morvane.h"
#include "runtime/console/json_summary.h"

namespace generator {

int Morvane::RunBatch(const BatchRequest& request, rt::ConsoleRuntime& console) {
  SetupWindow(kVersion);
  SetDefaults();

  // With such options and no --settings, a missing default file stands for
  // the window's defaults.
  OptionEntries entries;
  if (!dialog::LoadBatchSettings(console, kOptionsTable, request, entries)) return rt::kStatusRefused;
  if (request.printSettings) return rt::kStatusDone;
  SetRunParameters(DeriveRunParameters(entries));

  if (!request.outFolder.empty() && !console.EnterFolder(request.outFolder))
    return rt::kStatusFileFailure;
  const uint64_t seed = request.seed ? *request.seed
                                     : (uint64_t{std::random_device()()} << 32) ^ std::random_device()();
  Run.Seed = seed;
  Run.SeedGiven = true;
  Run.Threads = request.threads;

  // The start screen measures the free space; the preparation estimates the
  // file, refuses it when it does not fit, and asks before a file of 1 GB or
  // more, which the console runtime answers from --yes.
  Batch = true;
  const int64_t total = std::max<int64_t>(Run.SquareCount, 0);
  console.SetStopReport([this, total] {
    if (Writer.Path().empty()) return std::string("nothing was written");
    return Writer.Path() + " keeps " + rt::IntText(Writer.SquaresWritten()) + " of " +
           rt::IntText(total) + " squares, each whole";
  });
  ShowStartScreen();
  PrepareRun();
  console.SayScreen();

  console.SetProgress([this, total] { return rt::ProgressCount{Run.SquaresDone, total}; });
  RunGeneration();
  console.EndProgress();
  FinishRun();
  console.EndIfStopped();

  if (Run.OutputFileName != Run.PlannedFileName)
    console.Complain("a file named " + Run.PlannedFileName +
                     " exists: the squares were written to " + Run.OutputFileName);
  console.Say(" Squares written: " + rt::IntText(Writer.SquaresWritten()));
  console.Say(core::DoneLine(Run.CalculationSeconds));
  console.Say(core::SeedLine(Run.Seed));
  if (console.Json()) console.SayJson(SummaryJson(console.ExitStatus()));
  return console.ExitStatus();
}

std::string Morvane::SummaryJson(int status) const {
  static constexpr const char* kModes[] = {"random", "distinct", "consecutive"};
  std::vector<std::string> magic;
  for (const auto& [bit, name] : {std::pair{1, "rows"}, {2, "columns"}, {4, "diagonals"}})
    if (Square.MagicLines & bit) magic.emplace_back(name);
  std::vector<std::string> files;
  if (!Run.OutputFileName.empty() && Rt.FileExists(Run.OutputFileName)) files.push_back(Run.OutputFileName);
  return rt::JsonObject()
      .Add("program", "morvane")
      .Add("mode", "batch")
      .Add("order", Square.Order)
      .Add("numbers", kModes[std::clamp(Square.NumberMode, 0, 2)])
      .Add("from", int64_t{Square.LowNumber})
      .Add("to", int64_t{Square.HighNumber})
      .AddJson("magic", rt::JsonStrings(magic))
      .Add("squares", Writer.SquaresWritten())
      // As a string: a JSON reader's double does not hold every 64-bit seed.
      .Add("seed", std::to_string(Run.Seed))
      .AddJson("files", rt::JsonStrings(files))
      .Add("status", status)
      .Text();
}

}  // namespace generator
