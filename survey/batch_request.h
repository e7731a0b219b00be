#pragma once
// What a batch run of Tarnquist is asked to do, from its command line.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dialog/settings_request.h"
#include "retention/square_census.h"
#include "survey/survey_options.h"

namespace survey {

struct BatchRequest : dialog::SettingsRequest {
  BatchRequest() { settingsFile = kSettingsFileName; }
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
