// Brimhold, the optimizer: in a window on the Qt runtime, or with --batch on
// the command line with its progress on standard error.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "parallel/available_cores.h"
#include "optimizer/brimhold.h"
#include "picture/square_picture.h"
#include "runtime/console/console_runtime.h"
#include "runtime/numbers.h"
#include "runtime/qt/qt_runtime.h"

int main(int argc, char** argv) {
  cli::CommandLine line("brimhold", "Searches for the magic squares that hold the most water.",
                        std::string(optimizer::kVersionText));
  line.Synopsis("--batch --order N --kind magic|semi --minutes M|--evaluations N [--seed S] [--threads T] "
                "[--start FILE] [--out DIR] [--json]")
      .Synopsis("--merge OUT_DIR SQUARESFILE...")
      .Synopsis("--picture FILE.png SQUARESFILE")
      .Flag("batch", "search without a window; progress on standard error")
      .Value("order", "N", "order of the square, 4 to 30")
      .Value("kind", "KIND",
             "magic (rows, columns, diagonals), semi (rows, columns) or associative (magic, and "
             "cells symmetric about the centre add up to n*n + 1; no order 2 more than a multiple of 4)")
      .Value("minutes", "M", "minutes to search")
      .Value("seed", "S", "seed of the search (default: from the clock)")
      .ThreadsOption(parallel::AvailableCores(), "T")
      .Value("start", "FILE", "resume from the square in this squares file")
      .Value("evaluations", "N",
             "with --batch: stop after about N squares evaluated (the first look after N); with "
             "--threads 1 and --seed the search then ends on the same square every time, while on "
             "several threads, which share their best square, it does not")
      .Value("out", "DIR", "folder of a batch run's squares file (default: the current one)")
      .Value("picture", "FILE.png",
             "draw the square of the squares file given after it (Brimhold's or Tarnquist's) with its "
             "water, as the window shows it, and stop")
      .Value("merge", "OUT_DIR",
             "check every square of the squares files given after it (Brimhold's or Tarnquist's) and "
             "write the best of each order and kind to OUT_DIR, with its picture")
      .Operands("FILE...", "the squares file whose square --picture draws, or the files --merge reads")
      .Flag("json", "with --batch: standard output is one JSON summary of the run");
  if (const auto status = line.Parse(argc, argv)) return *status;
  if (const auto picture = line.Text("picture")) {
    if (line.OperandList().size() != 1)
      return line.UsageError("--picture FILE.png needs one squares file after it", std::cerr);
    return picture::DrawSquaresFileCommand(line.Program(), *picture, line.OperandList().front(), std::cout,
                                           std::cerr);
  }
  if (const auto outFolder = line.Text("merge")) {
    if (line.OperandList().empty()) return line.UsageError("--merge needs the squares files to merge", std::cerr);
    rt::ConsoleRuntime console({.program = "brimhold"});
    optimizer::Brimhold program(console);
    program.PictureWriter = picture::WriteSquarePicture;
    std::vector<std::string> files;
    // The files are named from where the program was started.
    for (const std::string& file : line.OperandList()) files.push_back(std::filesystem::absolute(file).string());
    return program.MergeFiles(*outFolder, files, console);
  }
  if (!line.OperandList().empty())
    return line.UsageError("squares files are given with --picture FILE.png or --merge OUT_DIR", std::cerr);

  for (const char* batchOnly : {"out", "json", "evaluations"})
    if (line.Has(batchOnly) && !line.Has("batch"))
      return line.UsageError(std::string("option '--") + batchOnly + "' needs --batch", std::cerr);
  // --seed and --threads are checked in the window too (a bad value is a usage fault).
  uint64_t seed = 0, threads = static_cast<uint64_t>(parallel::AvailableCores());
  if (!line.ReadNumber("seed", 0, UINT64_MAX, seed, std::cerr) || !line.ReadThreads(threads, std::cerr))
    return cli::kUsageStatus;
  if (!line.Has("batch")) {
    auto runtime = rt::CreateQtRuntime(argc, argv, rt::WindowlessRun::Batch);
    optimizer::Brimhold program(*runtime);
    program.PictureWriter = picture::WriteSquarePicture;
    if (line.Has("seed")) program.GivenSeed = seed;
    if (line.Has("threads")) program.GivenThreads = static_cast<int32_t>(threads);
    program.Main();
    return 0;
  }

  optimizer::RunParameters parameters;
  uint64_t order = 0;
  if (!line.Has("order") || !line.Has("kind") || !(line.Has("minutes") || line.Has("evaluations")))
    return line.UsageError("--batch needs --order, --kind and --minutes or --evaluations", std::cerr);
  uint64_t evaluations = 0;
  if (!line.ReadNumber("order", optimizer::kMinOrder, optimizer::kMaxOrder, order, std::cerr) ||
      !line.ReadNumber("evaluations", 1, UINT64_MAX, evaluations, std::cerr))
    return cli::kUsageStatus;
  // With evaluations alone the search has no time limit.
  const std::optional<double> minutes = rt::TextValue(line.Text("minutes").value_or("1000000"));
  if (!minutes || !(*minutes >= 0 && *minutes <= 1.0e6))
    return line.UsageError("--minutes needs a number of minutes from 0 to 1000000", std::cerr);
  const std::string kind = *line.Text("kind");
  if (kind != "magic" && kind != "semi" && kind != "associative")
    return line.UsageError("--kind is magic, semi or associative, not " + kind, std::cerr);
  parameters.Order = static_cast<int32_t>(order);
  parameters.Kind = kind == "magic"  ? optimizer::MagicKind::Magic
                    : kind == "semi" ? optimizer::MagicKind::Semi
                                     : optimizer::MagicKind::Associative;
  if (!optimizer::KindExists(parameters.Kind, parameters.Order)) {
    std::cerr << "brimhold: there are no associative squares of order " << parameters.Order
              << " (none of any order 2 more than a multiple of 4)\n";
    return cli::kUsageStatus;
  }
  parameters.Minutes = *minutes;
  parameters.Threads = static_cast<int32_t>(threads);
  parameters.Evaluations = evaluations;

  rt::ConsoleRuntime console({.program = "brimhold", .json = line.Has("json")});
  parameters.Seed = line.Has("seed") ? seed : console.Random().Next();
  // The start file is named from where the program was started.
  std::string start = line.Text("start").value_or("");
  if (!start.empty()) start = std::filesystem::absolute(start).string();
  if (const auto out = line.Text("out"); out && !console.EnterFolder(*out)) return rt::kStatusFileFailure;
  optimizer::Brimhold program(console);
  program.PictureWriter = picture::WriteSquarePicture;
  console.SetStopReport([&program] { return program.StopReport(); });
  const int status = program.RunBatch(
      parameters, start, [&console](std::string_view text) { console.Complain(text); },
      [&console](std::string_view text) { console.Say(text); });
  if (console.Json()) console.SayJson(program.SummaryJson(status));
  return status;
}
