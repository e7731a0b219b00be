// LoadAndAskOptions: "Morvane.ini", the options dialog, and the run
// parameters derived from the dialog's values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "generator/morvane.h"
#include "runtime/settings_save.h"

namespace generator {

namespace {

// Nearest integer (halves away from zero), clamped into [low, high]. Every
// double maps to a value: no conversion of an out-of-range real is undefined.
int64_t RoundClamped(double value, int64_t low, int64_t high) {
  if (std::isnan(value)) return std::clamp<int64_t>(0, low, high);
  const double rounded = std::round(value);
  // 2^63 is exactly representable; anything at or above it exceeds int64.
  if (rounded >= 9223372036854775808.0) return high;
  if (rounded < -9223372036854775808.0) return low;
  return std::clamp(static_cast<int64_t>(rounded), low, high);
}

int32_t RoundToInt32(double value) {
  return static_cast<int32_t>(RoundClamped(value, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max()));
}

}  // namespace

void Morvane::LoadAndAskOptions() {
  OptionEntries entries;  // the defaults
  LoadOptions(entries);
  AskOptions(entries);
  if (entries.ButtonChoice == 2) Rt.EndProgram();  // Cancel or Esc: nothing is saved
  if (entries.SaveChoice == 1) SaveOptions(entries);
  DeriveRunParameters(entries);
}

// Reads the seven values in their order and stops silently at the first that
// is missing or unreadable; the values read before it stay.
void Morvane::LoadOptions(OptionEntries& entries) {
  if (!Rt.FileExists(kSettingsFile)) return;
  if (Rt.OpenFile(kSettingsChannel, rt::FileMode::Reading, kSettingsFile)) {
    auto readInt = [&](int32_t& target) {
      const std::optional<double> value = Rt.ReadValue(kSettingsChannel);
      if (value) target = RoundToInt32(*value);
      return value.has_value();
    };
    auto readReal = [&](double& target) {
      const std::optional<double> value = Rt.ReadValue(kSettingsChannel);
      if (value) target = *value;
      return value.has_value();
    };
    readInt(entries.NumbersChoice) && readInt(entries.MagicChoice) &&
        readReal(entries.OrderEntry) && readReal(entries.LowEntry) &&
        readReal(entries.HighEntry) && readReal(entries.CountEntry) &&
        readInt(entries.SeparatorChoice);
  }
  Rt.CloseFile(kSettingsChannel);
}

// Writes the seven values as entered; a file that cannot be saved is left as
// it was and told, and the run goes on.
void Morvane::SaveOptions(const OptionEntries& entries) {
  const double values[] = {static_cast<double>(entries.NumbersChoice),
                           static_cast<double>(entries.MagicChoice),
                           entries.OrderEntry,
                           entries.LowEntry,
                           entries.HighEntry,
                           entries.CountEntry,
                           static_cast<double>(entries.SeparatorChoice)};
  if (const auto reason = rt::SaveSettingsValues(Rt.Files(), kSettingsChannel, kSettingsFile, values)) {
    Rt.Alert(3, "The options could not be saved.|" + std::string(kSettingsFile) + "|" + *reason, 1,
             "  OK  ");
  }
}

void Morvane::AskOptions(OptionEntries& entries) {
  Dlg.DlgBegin("Square Generator Options");
  Dlg.DlgFontName = "Arial";
  Dlg.DlgFontSize = Rt.WindowHeight() < 700 ? 10 : 12;
  Dlg.DlgFontSwitch1 = 1;
  Dlg.DlgFontSwitch2 = 0;
  Dlg.DlgOptionGroup("Numbers?|random|distinct|consecutive", entries.NumbersChoice);
  Dlg.DlgCheckGroup("Magic?|rows|columns|diagonals", entries.MagicChoice);
  Dlg.DlgNumberField("Order:", entries.OrderEntry);
  Dlg.DlgNumberField("Lowest number:", entries.LowEntry);
  Dlg.DlgNumberField("Highest number:", entries.HighEntry);
  Dlg.DlgNumberField("How many squares?", entries.CountEntry);
  Dlg.DlgOptionGroup("Separator?|, (colon)|; (semicolon)", entries.SeparatorChoice);
  Dlg.DlgCheckGroup("Save options?", entries.SaveChoice);
  Dlg.DlgButtons("Ok|Cancel", entries.ButtonChoice);
  Dlg.DlgDefaultButton = 1;
  Dlg.DlgShow();
}

void Morvane::DeriveRunParameters(const OptionEntries& entries) {
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  core::SquareState& s = Square;

  // The dialog leaves the choices in their ranges; clamp anyway so that the
  // run never sees a mode or line set it does not know.
  s.NumberMode = std::clamp(entries.NumbersChoice - 1, 0, 2);
  s.MagicLines = entries.MagicChoice & 7;
  Run.Separator.assign(1, entries.SeparatorChoice == 1 ? ',' : ';');

  s.Order = static_cast<int32_t>(RoundClamped(entries.OrderEntry, 3, 1000));
  s.CellCount = s.Order * s.Order;
  const int64_t cells = s.CellCount;

  // LowNumber >= 0 and low enough that LowNumber + CellCount - 1 is an int32.
  const int64_t low = RoundClamped(entries.LowEntry, 0, kInt32Max - (cells - 1));
  int64_t high = RoundClamped(entries.HighEntry, std::numeric_limits<int32_t>::min(), kInt32Max);
  switch (s.NumberMode) {
    case 0: high = std::max(high, low + 1); break;
    case 1: high = std::max(high, low + cells - 1); break;
    default: high = low + cells - 1; break;
  }
  // NumberRange = HighNumber - LowNumber + 1 must be an int32 as well.
  high = std::min({high, kInt32Max, low + kInt32Max - 1});
  s.LowNumber = static_cast<int32_t>(low);
  s.HighNumber = static_cast<int32_t>(high);
  s.NumberRange = static_cast<int32_t>(high - low + 1);

  // Counts below 1 write no square; below 0 they are shown as 0.
  Run.SquareCount = RoundClamped(entries.CountEntry, 0, std::numeric_limits<int64_t>::max());
}

}  // namespace generator
