// Tarnquist, the survey program, on the Qt window runtime.
#include <cstdint>
#include <iostream>

#include "cli/command_line.h"
#include "cli/thread_count.h"
#include "picture/histogram_picture.h"
#include "picture/plot_command.h"
#include "runtime/qt/qt_runtime.h"
#include "survey/tarnquist.h"

int main(int argc, char** argv) {
  cli::CommandLine line("tarnquist", "Surveys the water retention of many random number squares.",
                        std::string(survey::kVersionText));
  line.Value("seed", "N", "seed of the run's random squares (default: from the clock)")
      .Value("threads", "N", "worker threads (default: the cores available, here " +
                                 std::to_string(cli::AvailableCores()) + ")")
      .Value("plot", "DATAFILE",
             "draw the histogram of an existing data file as \"... histogram.png\" beside it");
  if (const auto status = line.Parse(argc, argv)) return *status;
  if (const auto dataFile = line.Text("plot")) {
    return picture::PlotDataFile(line.Program(), *dataFile, std::cout, std::cerr);
  }
  uint64_t seed = 0, threads = static_cast<uint64_t>(cli::AvailableCores());
  if (!line.ReadNumber("seed", 0, UINT64_MAX, seed, std::cerr) ||
      !line.ReadNumber("threads", 1, 1024, threads, std::cerr))
    return cli::kUsageStatus;

  auto runtime = rt::CreateQtRuntime(argc, argv);
  if (line.Has("seed")) runtime->SeedRandom(seed);
  survey::Tarnquist program(*runtime);
  program.PictureWriter = picture::WriteHistogramPicture;
  program.Main();
}
