#pragma once
// What a batch run of Tarnquist is asked to do, from its command line.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "retention/square_census.h"
#include "survey/survey_options.h"

namespace survey {

struct BatchRequest {
  std::string settingsFile{kSettingsFileName};
  // --settings named the file, so it must be there; otherwise a missing
  // default file is the window's defaults when options set values.
  bool settingsGiven = false;
  // Values set by options, by their line (from 0), in place of the file's.
  std::vector<std::pair<size_t, double>> settings;
  bool printSettings = false;  // write the settings in effect and stop
  std::string outFolder;            // empty: the current folder
  std::optional<uint64_t> seed;     // none: one from the system's entropy
  int threads = 1;
  // Squares first..last of the run only (from 0, both included); none: all.
  std::optional<std::pair<int64_t, int64_t>> squares;
};

// What a census (--census) is asked to do.
struct CensusRequest {
  retention::CensusKind kind = retention::CensusKind::Magic;
  int order = 4;
  int threads = 1;
  std::string outFolder;  // empty: the current folder
};

}  // namespace survey
