#pragma once
// What a batch run of a program with a settings file is asked to do, as far
// as every such program's command line says the same: the file, the values
// options set in place of its own, where the run writes, its seed and its
// threads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "dialog/settings_file.h"

namespace dialog {

struct SettingsRequest {
  std::string settingsFile;
  // --settings named the file, so it must be there; otherwise a missing
  // default file is the window's defaults when options set values.
  bool settingsGiven = false;
  // Values set by options, by their line (from 0), in place of the file's.
  std::vector<std::pair<size_t, double>> settings;
  bool printSettings = false;    // write the settings in effect and stop
  std::string outFolder;         // empty: the current folder
  std::optional<uint64_t> seed;  // none: one from the system's entropy
  int threads = 1;
};

// Fills `request` from --settings, the settings options, --print-settings
// and --out, with the seed (when --seed was given) and the threads that the
// caller has read; false after a usage fault was told on `err`.
bool ReadSettingsRequest(const cli::CommandLine& line, std::span<const SettingsField> fields,
                         uint64_t seed, int threads, SettingsRequest& request, std::ostream& err);

}  // namespace dialog
