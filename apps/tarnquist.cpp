// Tarnquist, the survey program: in a Qt window, or with --batch on the
// console runtime.
#include <cstdint>
#include <iostream>

#include "cli/command_line.h"
#include "dialog/settings_options.h"
#include "dialog/settings_request.h"
#include "parallel/available_cores.h"
#include "parallel/thread_cap.h"
#include "picture/histogram_picture.h"
#include "picture/plot_command.h"
#include "runtime/console/console_runtime.h"
#include "runtime/qt/qt_runtime.h"
#include "survey/tarnquist.h"

int main(int argc, char** argv) {
  cli::CommandLine line("tarnquist", "Surveys the water retention of many random number squares.",
                        std::string(survey::kVersionText));
  line.Synopsis("--batch [--settings FILE] [--seed N] [--threads N] [--squares A..B] [--out DIR]")
      .Synopsis("--merge OUT_DIR FILE...")
      .Synopsis("--census magic|semi|associative --order N [--threads N] [--out DIR]")
      .Operands("FILE...", "the data files (and squares files) of runs to merge with --merge")
      .Flag("batch", "run the survey of the settings file without a window")
      .Value("settings", "FILE",
             "settings of a batch run (default: " + std::string(survey::kOptionsTable.settingsFile) + ")")
      .Value("squares", "A..B", "make only squares A..B of the run (from 0, A a multiple of 256)")
      .Value("out", "DIR", "folder of a batch run's or census's result files (default: the current one)")
      .Value("census", "KIND",
             "count every square of 1..n*n of a kind: magic, semi (rows and columns) or associative, "
             "of the order --order N (3 and 4; 5 for magic and associative)")
      .Value("merge", "OUT_DIR", "merge the result files of runs of one kind into OUT_DIR")
      .Value("seed", "N", "seed of the run's random squares (default: from the system)")
      .ThreadsOption(parallel::AvailableCores())
      .Flag("json", "with --batch, --census or --merge: standard output is one JSON summary of the run")
      .Value("plot", "DATAFILE",
             "draw the histogram of an existing data file as \"... histogram.png\" beside it");
  const auto settingsFields = dialog::StoredFields(survey::kOptionsTable);
  dialog::AddSettingsOptions(line, settingsFields);
  if (const auto status = line.Parse(argc, argv)) return *status;
  if (const auto dataFile = line.Text("plot")) {
    return picture::PlotDataFile(line.Program(), *dataFile, std::cout, std::cerr);
  }
  uint64_t seed = 0, threads = static_cast<uint64_t>(parallel::AvailableCores());
  if (!line.ReadNumber("seed", 0, UINT64_MAX, seed, std::cerr) ||
      !line.ReadThreads(threads, std::cerr))
    return cli::kUsageStatus;
  if (const auto kindText = line.Text("census")) {
    survey::CensusRequest request;
    if (!retention::ParseCensusKind(*kindText, request.kind))
      return line.UsageError("option '--census' expects magic, semi or associative, not '" +
                                 *kindText + "'",
                             std::cerr);
    uint64_t order = 0;
    if (!line.Has("order")) return line.UsageError("--census needs --order N", std::cerr);
    if (!line.ReadNumber("order", 3, 8, order, std::cerr)) return cli::kUsageStatus;
    for (const char* other : {"batch", "merge", "settings", "squares", "seed", "print-settings"})
      if (line.Has(other))
        return line.UsageError(std::string("option '--") + other + "' does not go with --census",
                               std::cerr);
    for (const dialog::SettingsField& field : settingsFields)
      if (field.option != "order" && line.Has(field.option))
        return line.UsageError("option '--" + std::string(field.option) + "' does not go with --census",
                               std::cerr);
    if (!line.OperandList().empty())
      return line.UsageError("--census takes no files", std::cerr);
    request.order = static_cast<int>(order);
    if (const auto out = line.Text("out")) request.outFolder = *out;
    rt::ConsoleRuntime console({.program = "tarnquist", .json = line.Has("json")});
    const parallel::ThreadChoice choice = parallel::FitThreads(static_cast<int64_t>(threads), 0);
    if (!choice.note.empty()) console.Tell(choice.note);
    request.threads = choice.threads;
    survey::Tarnquist program(console);
    program.PictureWriter = picture::EncodeHistogramPicture;
    console.SetStopReport([&program] {
      std::string files;
      for (const std::string& file : program.Run.FilesWritten)
        files += (files.empty() ? "" : ", ") + file;
      return files.empty() ? std::string("no result file was written")
                           : "the census was complete, and its result files were written: " + files;
    });
    return program.RunCensus(request, console);
  }
  if (line.Has("json") && !line.Has("batch") && !line.Has("merge"))
    return line.UsageError("option '--json' needs --batch, --census or --merge", std::cerr);
  for (const char* batchOnly : {"settings", "out", "squares"})
    if (line.Has(batchOnly) && !line.Has("batch"))
      return line.UsageError(std::string("option '--") + batchOnly + "' needs --batch", std::cerr);
  if (const auto option = dialog::GivenSettingsOption(line, settingsFields); option && !line.Has("batch"))
    return line.UsageError("option '--" + *option + "' needs --batch", std::cerr);

  if (!line.OperandList().empty() && !line.Has("merge"))
    return line.UsageError("files to merge are given with --merge OUT_DIR", std::cerr);
  if (const auto outFolder = line.Text("merge")) {
    if (line.OperandList().empty())
      return line.UsageError("--merge needs the files to merge", std::cerr);
    rt::ConsoleRuntime console({.program = "tarnquist", .json = line.Has("json")});
    survey::Tarnquist program(console);
    program.PictureWriter = picture::EncodeHistogramPicture;
    return program.MergeRuns(*outFolder, line.OperandList(), console);
  }
  if (line.Has("batch")) {
    survey::BatchRequest request;
    if (!dialog::ReadSettingsRequest(line, settingsFields, seed, static_cast<int>(threads), request,
                                     std::cerr))
      return cli::kUsageStatus;
    if (const auto squares = line.Text("squares")) {
      const std::optional<cli::NumberRange> range = cli::ParseRange(*squares);
      if (!range || range->last > static_cast<uint64_t>(INT64_MAX))
        return line.UsageError("option '--squares' expects A..B, two whole numbers with A <= B, not '" +
                                   *squares + "'",
                               std::cerr);
      request.squares.emplace(static_cast<int64_t>(range->first), static_cast<int64_t>(range->last));
    }
    rt::ConsoleRuntime console({.program = "tarnquist", .json = line.Has("json")});
    survey::Tarnquist program(console);
    program.PictureWriter = picture::EncodeHistogramPicture;
    return program.RunBatch(request, console);
  }

  auto runtime = rt::CreateQtRuntime(argc, argv, rt::WindowlessRun::Batch);
  survey::Tarnquist program(*runtime);
  // The squares of a seeded window run are those of a batch run of that seed.
  program.Params.SeedGiven = line.Has("seed");
  program.Params.Seed = seed;
  program.Params.Threads = static_cast<int32_t>(threads);
  program.PictureWriter = picture::EncodeHistogramPicture;
  program.Main();
}
