#pragma once
// A program's options, declared once as a table. Each row is one item of the
// options dialog bound to one member of the program's options value and, when
// stored, one line of its settings file with the range a batch run checks and
// the batch option that sets it. The dialog, the settings file's load and save,
// the batch check (options_flow.h), the batch options (settings_options.h) and
// the tests' control lookups are all made from the table:
//   constexpr dialog::OptionRow<MyOptions> kRows[] = {
//       dialog::NumberField("Order:", &MyOptions::OrderEntry, {"the order", 3, 250, true, "order"}),
//       dialog::ButtonsRow<MyOptions>()};
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dialog/settings_field.h"

namespace dialog {

enum class Item { OptionGroup, CheckGroup, NumberField, Buttons };

// How a program takes the nearest whole number of an entered real when a value
// lies exactly halfway: to the even neighbour (2.5 gives 2) or away from zero
// (2.5 gives 3).
enum class Rounding { HalfToEven, HalfAwayFromZero };

// Nearest whole number of `value` by `rounding`, limited to lo..hi without any
// out-of-range conversion (1e300, -inf); NaN counts as 0, the value of a text
// that is no number.
int64_t RoundClamped(double value, int64_t lo, int64_t hi, Rounding rounding);

template <class Options>
struct OptionRow {
  Item item;
  // The dialog engine's description: "Numbers?|random|distinct|consecutive".
  std::string_view description;
  int32_t Options::*choice = nullptr;  // groups and buttons
  double Options::*entry = nullptr;    // number fields
  // The row's line of the settings file; a row without `what` is not stored.
  SettingsField line = {};

  bool Stored() const { return !line.what.empty(); }
};

// Rows by item, the options type deduced from the member:
//   dialog::NumberField("Order:", &MyOptions::OrderEntry, {"the order", 3, 250, true, "order"})
template <class Options>
constexpr OptionRow<Options> OptionGroup(std::string_view description, int32_t Options::*choice,
                                         SettingsField line = {}) {
  return {.item = Item::OptionGroup, .description = description, .choice = choice, .line = line};
}
template <class Options>
constexpr OptionRow<Options> CheckGroup(std::string_view description, int32_t Options::*choice,
                                        SettingsField line = {}) {
  return {.item = Item::CheckGroup, .description = description, .choice = choice, .line = line};
}
template <class Options>
constexpr OptionRow<Options> NumberField(std::string_view label, double Options::*entry,
                                         SettingsField line = {}) {
  return {.item = Item::NumberField, .description = label, .entry = entry, .line = line};
}

template <class Options>
struct OptionsTable {
  std::string_view title;         // of the dialog
  std::string_view settingsFile;  // "Retention.ini"
  std::span<const OptionRow<Options>> rows;
  Rounding rounding = Rounding::HalfToEven;
  // Event rounds of the runtime after the dialog closes (the engine's default: 1).
  int32_t afterCloseRounds = 1;
  std::string_view alertButton = "OK";  // of the alert that a file could not be saved
  int settingsChannel = 3;
};

// The stored rows' lines, in the file's order: the batch check and options.
template <class Options>
std::vector<SettingsField> StoredFields(const OptionsTable<Options>& table) {
  std::vector<SettingsField> fields;
  for (const OptionRow<Options>& row : table.rows)
    if (row.Stored()) fields.push_back(row.line);
  return fields;
}

// The stored values of `options`, in the file's order.
template <class Options>
std::vector<double> StoredValues(const OptionsTable<Options>& table, const Options& options) {
  std::vector<double> values;
  for (const OptionRow<Options>& row : table.rows) {
    if (!row.Stored()) continue;
    values.push_back(row.entry ? options.*row.entry : static_cast<double>(options.*row.choice));
  }
  return values;
}

// Sets the first values.size() stored members from `values` in the file's
// order; a choice takes the nearest int32 by the table's rounding.
template <class Options>
void SetStoredValues(const OptionsTable<Options>& table, std::span<const double> values,
                     Options& options) {
  size_t i = 0;
  for (const OptionRow<Options>& row : table.rows) {
    if (!row.Stored()) continue;
    if (i == values.size()) return;
    const double value = values[i++];
    if (row.entry) {
      options.*row.entry = value;
    } else {
      options.*row.choice = static_cast<int32_t>(RoundClamped(value, std::numeric_limits<int32_t>::min(),
                                                              std::numeric_limits<int32_t>::max(),
                                                              table.rounding));
    }
  }
}

// Entries a row adds to the dialog: one per piece of a group
// ("Magic?|rows|columns|diagonals" gives three), else one; a group without
// pieces still gives one box.
constexpr int EntryCount(Item item, std::string_view description) {
  if (item != Item::OptionGroup && item != Item::CheckGroup) return 1;
  const auto bars = std::count(description.begin(), description.end(), '|');
  return bars > 0 ? static_cast<int>(bars) : 1;
}

// The identifier of a row's control in the dialog (as the engine numbers
// them): the text box of a number field, the check box or option button
// `piece` (from 0) of a group, or command button `piece` of the buttons.
template <class Options, class Member>
constexpr int ControlId(const OptionsTable<Options>& table, Member Options::*member, int piece = 0) {
  int entry = 1;
  for (const OptionRow<Options>& row : table.rows) {
    bool match = false;
    if constexpr (std::is_same_v<Member, double>) match = row.entry == member;
    else match = row.choice == member;
    if (match) {
      switch (row.item) {
        case Item::NumberField: return entry + 200;
        case Item::CheckGroup: return entry + piece + 500;
        case Item::OptionGroup: return entry + piece + 600;
        case Item::Buttons: return piece + 101;
      }
    }
    entry += EntryCount(row.item, row.description);
  }
  return 0;
}

}  // namespace dialog
