// Morvane without a window: the generation that a settings file describes,
// run by the same procedures as in the window on the console runtime, with
// the same free-space checks (refused instead of asked, unless --yes) and the
// same guarantee of whole squares when a stop or a write failure ends it.
#include <array>
#include <random>

#include "generator/morvane.h"

namespace generator {
namespace {

// The seven values of "Morvane.ini", one per line, in the order the window
// program reads and saves them.
constexpr double kInt32Max = 2147483647.0;
constexpr std::array<rt::SettingsField, 7> kSettingsFields = {{
    {"the kind of numbers (1 random, 2 distinct, 3 consecutive)", 1, 3, true},
    {"the magic lines (0 none, or 1 rows + 2 columns + 4 diagonals)", 0, 7, true},
    {"the order", 3, 1000, true},
    {"the lowest number", 0, kInt32Max, true},
    {"the highest number", 0, kInt32Max, true},
    {"the number of squares", 1, 9223372036854774784.0, true},
    {"the separator (1 comma, 2 semicolon)", 1, 2, true},
}};


}  // namespace

int Morvane::RunBatch(const BatchRequest& request, rt::ConsoleRuntime& console) {
  SetupWindow(kVersion);
  SetDefaults();

  std::array<double, kSettingsFields.size()> values{};
  if (!console.ReadSettings(request.settingsFile, kSettingsChannel, kSettingsFields, values))
    return rt::kStatusRefused;
  OptionEntries entries;
  entries.NumbersChoice = static_cast<int32_t>(values[0]);
  entries.MagicChoice = static_cast<int32_t>(values[1]);
  entries.OrderEntry = values[2];
  entries.LowEntry = values[3];
  entries.HighEntry = values[4];
  entries.CountEntry = values[5];
  entries.SeparatorChoice = static_cast<int32_t>(values[6]);
  DeriveRunParameters(entries);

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
  // The calculation time with "** Done **", and the seed under it.
  console.Say(console.OutputRow(Rt.Screen().CursorRow() - 2));
  console.Say(console.OutputRow(Rt.Screen().CursorRow() - 1));
  return console.ExitStatus();
}

}  // namespace generator
