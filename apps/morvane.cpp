// Morvane, the square generator, on the Qt window runtime.
#include <cstdint>
#include <iostream>

#include "cli/command_line.h"
#include "parallel/available_cores.h"
#include "generator/morvane.h"
#include "runtime/qt/qt_runtime.h"

int main(int argc, char** argv) {
  cli::CommandLine line("morvane", "Writes random or magic number squares to one CSV file.",
                        std::string(generator::Morvane::kVersion));
  line.Value("seed", "N", "seed of the run's random squares (default: from the clock)")
      .Value("threads", "N", "worker threads (default: the cores available, here " +
                                 std::to_string(parallel::AvailableCores()) + ")");
  if (const auto status = line.Parse(argc, argv)) return *status;
  uint64_t seed = 0, threads = static_cast<uint64_t>(parallel::AvailableCores());
  if (!line.ReadNumber("seed", 0, UINT64_MAX, seed, std::cerr) ||
      !line.ReadNumber("threads", 1, 1024, threads, std::cerr))
    return cli::kUsageStatus;

  auto runtime = rt::CreateQtRuntime(argc, argv);
  if (line.Has("seed")) runtime->SeedRandom(seed);
  generator::Morvane program(*runtime);
  program.Main();
}
