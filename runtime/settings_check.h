#pragma once
// Strict reading of a settings file for runs that cannot ask: every value
// must be present, a number, whole where a choice or count is meant, and in
// its range. The first fault is told as "line N: expected ..., found ...".
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/file_channels.h"

namespace rt {

struct SettingsField {
  std::string_view what;  // "the order"
  double lo, hi;
  bool whole;
};

// Reads one value per line from the open channel into values[i] for each
// field. Returns the fault of the first bad line, or nothing when all are good.
std::optional<std::string> ReadCheckedSettings(FileChannels& files, int channel,
                                               std::span<const SettingsField> fields,
                                               std::span<double> values);

}  // namespace rt
