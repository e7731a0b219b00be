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
  // The batch option that sets the value in place of the file's line
  // ("order"), and the words it takes: one for each of lo, lo + 1, ...
  // ("random|distinct|consecutive"), or with `bits` one for each bit 1, 2,
  // 4, ... of a sum, joined by commas ("rows|columns|diagonals"; "none" for
  // 0). Without words the option takes a number.
  std::string_view option = {};
  std::string_view words = {};
  bool bits = false;
};

// Reads one value per line from the open channel into values[i] for each
// field. Returns the fault of the first bad line, or nothing when all are good.
std::optional<std::string> ReadCheckedSettings(FileChannels& files, int channel,
                                               std::span<const SettingsField> fields,
                                               std::span<double> values);

// The value that an option's text gives the field; none, with the fault
// ("expects random, distinct or consecutive"), when it gives none.
std::optional<double> SettingsOptionValue(const SettingsField& field, std::string_view text,
                                          std::string& fault);
// What the option takes, for its usage: "random|distinct|consecutive",
// "rows,columns,diagonals|none", or "N".
std::string SettingsOptionArgument(const SettingsField& field);
// A settings file of these values, one per line, as the window programs save it.
std::string SettingsText(std::span<const double> values);

}  // namespace rt
