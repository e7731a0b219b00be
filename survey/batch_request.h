#pragma once
// What a batch run of Tarnquist is asked to do, from its command line.
#include <cstdint>
#include <optional>
#include <string>

#include "survey/survey_options.h"

namespace survey {

struct BatchRequest {
  std::string settingsFile{kSettingsFileName};
  std::string outFolder;            // empty: the current folder
  std::optional<uint64_t> seed;     // none: one from the system's entropy
  int threads = 1;
};

}  // namespace survey
