#pragma once
// What a batch run of Morvane is asked to do, from its command line.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "generator/generator_options.h"

namespace generator {

struct BatchRequest {
  std::string settingsFile{kOptionsTable.settingsFile};
  // --settings named the file, so it must be there; otherwise a missing
  // default file is the window's defaults when options set values.
  bool settingsGiven = false;
  // Values set by options, by their line (from 0), in place of the file's.
  std::vector<std::pair<size_t, double>> settings;
  bool printSettings = false;  // write the settings in effect and stop
  std::string outFolder;         // empty: the current folder
  std::optional<uint64_t> seed;  // none: one from the system's entropy
  int threads = 1;
  bool yes = false;              // a file of 1 GB or more may be written
};

}  // namespace generator
