// Morvane, the square generator: in a Qt window, or with --batch on the
// console runtime.
#include <cstdint>
#include <iostream>

#include "cli/command_line.h"
#include "dialog/settings_options.h"
#include "dialog/settings_request.h"
#include "generator/morvane.h"
#include "parallel/available_cores.h"
#include "runtime/console/console_runtime.h"
#include "runtime/qt/qt_runtime.h"

int main(int argc, char** argv) {
  cli::CommandLine line("morvane", "Writes random or magic number squares to one CSV file.",
                        std::string(generator::Morvane::kVersion));
  line.Synopsis("--batch [--settings FILE] [--seed N] [--threads N] [--out DIR] [--yes]")
      .Flag("batch", "write the squares of the settings file without a window")
      .Value("settings", "FILE",
             "settings of a batch run (default: " + std::string(generator::kOptionsTable.settingsFile) + ")")
      .Value("out", "DIR", "folder of a batch run's square file (default: the current one)")
      .Flag("yes", "in a batch run, write a file estimated at 1 GB or more without asking")
      .Flag("json", "with --batch: standard output is one JSON summary of the run")
      .Value("seed", "N", "seed of the run's random squares (default: from the system)")
      .ThreadsOption(parallel::AvailableCores());
  const auto settingsFields = dialog::StoredFields(generator::kOptionsTable);
  dialog::AddSettingsOptions(line, settingsFields);
  if (const auto status = line.Parse(argc, argv)) return *status;
  uint64_t seed = 0, threads = static_cast<uint64_t>(parallel::AvailableCores());
  if (!line.ReadNumber("seed", 0, UINT64_MAX, seed, std::cerr) ||
      !line.ReadThreads(threads, std::cerr))
    return cli::kUsageStatus;
  for (const char* batchOnly : {"settings", "out", "yes", "json"})
    if (line.Has(batchOnly) && !line.Has("batch"))
      return line.UsageError(std::string("option '--") + batchOnly + "' needs --batch", std::cerr);
  if (const auto option = dialog::GivenSettingsOption(line, settingsFields); option && !line.Has("batch"))
    return line.UsageError("option '--" + *option + "' needs --batch", std::cerr);

  if (line.Has("batch")) {
    generator::BatchRequest request;
    if (!dialog::ReadSettingsRequest(line, settingsFields, seed, static_cast<int>(threads), request,
                                     std::cerr))
      return cli::kUsageStatus;
    request.yes = line.Has("yes");
    rt::ConsoleRuntime console({.program = "morvane", .answerYes = request.yes, .json = line.Has("json")});
    generator::Morvane program(console);
    return program.RunBatch(request, console);
  }

  auto runtime = rt::CreateQtRuntime(argc, argv, rt::WindowlessRun::Batch);
  generator::Morvane program(*runtime);
  program.Run.SeedGiven = line.Has("seed");
  program.Run.Seed = seed;
  program.Run.Threads = static_cast<int32_t>(threads);
  program.Main();
}
