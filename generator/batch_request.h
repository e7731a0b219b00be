#pragma once
// What a batch run of Morvane is asked to do, from its command line.
#include "dialog/settings_request.h"
#include "generator/generator_options.h"

namespace generator {

struct BatchRequest : dialog::SettingsRequest {
  BatchRequest() { settingsFile = kOptionsTable.settingsFile; }
  bool yes = false;  // a file of 1 GB or more may be written
};

}  // namespace generator
