/*
 * Gathers a batch run's request from the parsed command line, leaving what was not given as the
 * caller set it.
 */
#include "dialog/settings_request.h"

#include "dialog/settings_options.h"

namespace dialog {

bool ReadSettingsRequest(const cli::CommandLine& line, std::span<const SettingsField> fields,
                         uint64_t seed, int threads, SettingsRequest& request, std::ostream& err) {
  if (const auto settings = line.Text("settings")) request.settingsFile = *settings;
  request.settingsGiven = line.Has("settings");
  // Read before the remaining members, so after a usage fault only the settings file's name and
  // settingsGiven have been touched.
  const auto values = ReadSettingsOptions(line, fields, err);
  if (!values) return false;
  request.settings = *values;
  request.printSettings = line.Has("print-settings");
  if (const auto out = line.Text("out")) request.outFolder = *out;
  if (line.Has("seed")) request.seed = seed;
  request.threads = threads;
  return true;
}

}  // namespace dialog
