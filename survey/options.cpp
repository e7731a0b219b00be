// Tarnquist's options: "Retention.ini", the options dialog, and the run
// parameters derived from what the user entered.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "runtime/settings_save.h"
#include "survey/tarnquist.h"

namespace survey {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
// The count of squares is limited a little inside int64, so that the last
// block of the run still ends inside it (the limit is a multiple of 1024, and so
// of the block size).
constexpr int64_t kSquareCountLimit = std::numeric_limits<int64_t>::max() - 1023;

}  // namespace

int64_t RoundClamped(double value, int64_t lo, int64_t hi) {
  if (std::isnan(value)) value = 0;
  // Clamp in double first: lo and hi convert exactly for every bound used here
  // (|bound| < 2^63 and a multiple of 1024 when above 2^53).
  value = std::clamp(value, static_cast<double>(lo), static_cast<double>(hi));
  const double rounded = std::nearbyint(value);  // default mode: half to even
  return std::clamp(static_cast<int64_t>(rounded), lo, hi);
}

void Tarnquist::LoadSettings(SurveyOptions& options) {
  if (!Rt.FileExists(kSettingsFileName)) return;
  if (!Rt.OpenFile(kSettingsChannel, rt::FileMode::Reading, kSettingsFileName)) {
    Rt.CloseFile(kSettingsChannel);
    return;
  }
  // Integers from the file are read as reals and brought into int32 range;
  // the dialog then shows an out-of-range choice as the nearest valid one.
  auto readInt = [&](int32_t& target) {
    const std::optional<double> value = Rt.ReadValue(kSettingsChannel);
    if (!value) return false;
    target = static_cast<int32_t>(RoundClamped(*value, kInt32Min, kInt32Max));
    return true;
  };
  auto readReal = [&](double& target) {
    const std::optional<double> value = Rt.ReadValue(kSettingsChannel);
    if (!value || std::isnan(*value)) return false;
    target = *value;
    return true;
  };
  // The first value that cannot be read ends the loading; earlier ones stay.
  (void)(readInt(options.NumbersChoice) && readInt(options.MagicChoice) &&
         readInt(options.LakeChoice) && readReal(options.OrderEntry) &&
         readReal(options.LowEntry) && readReal(options.HighEntry) &&
         readReal(options.CountEntry) && readInt(options.ShowChoice) &&
         readInt(options.FilesChoice));
  Rt.CloseFile(kSettingsChannel);
}

void Tarnquist::SaveSettings(const SurveyOptions& options) {
  const double values[] = {
      static_cast<double>(options.NumbersChoice), static_cast<double>(options.MagicChoice),
      static_cast<double>(options.LakeChoice),    options.OrderEntry,
      options.LowEntry,                           options.HighEntry,
      options.CountEntry,                         static_cast<double>(options.ShowChoice),
      static_cast<double>(options.FilesChoice)};
  // A file that cannot be saved is told; the run starts anyway.
  if (const auto reason = rt::SaveSettingsValues(Rt.Files(), kSettingsChannel, kSettingsFileName, values)) {
    Rt.Alert(3, "The options could not be saved.|" + std::string(kSettingsFileName) + "|" + *reason,
             1, "OK");
  }
}

void Tarnquist::LoadAndAskOptions() {
  SurveyOptions options;
  LoadSettings(options);

  Dlg.DlgBegin("Water Retention Options");
  Dlg.DlgFontName = "Arial";
  Dlg.DlgFontSize = Rt.WindowHeight() < 700 ? 10 : 12;
  Dlg.DlgFontSwitch1 = 1;
  Dlg.DlgFontSwitch2 = 0;
  Dlg.DlgOptionGroup("Numbers?|random|distinct|consecutive", options.NumbersChoice);
  Dlg.DlgCheckGroup("Magic?|rows|columns|diagonals", options.MagicChoice);
  Dlg.DlgCheckGroup("Lake?", options.LakeChoice);
  Dlg.DlgNumberField("Order:", options.OrderEntry);
  Dlg.DlgNumberField("Lowest number:", options.LowEntry);
  Dlg.DlgNumberField("Highest number:", options.HighEntry);
  Dlg.DlgNumberField("How many squares?", options.CountEntry);
  Dlg.DlgCheckGroup("Show squares?|minima|maxima", options.ShowChoice);
  Dlg.DlgCheckGroup("Create files?|squares (min, max)|retention data", options.FilesChoice);
  Dlg.DlgCheckGroup("Save options?", options.SaveChoice);
  Dlg.DlgButtons("Ok|Cancel", options.ButtonChoice);
  Dlg.DlgDefaultButton = 1;
  Dlg.DlgAfterCloseRounds = 100;
  Dlg.DlgShow();

  if (options.ButtonChoice == 2) Rt.EndProgram();
  if (options.SaveChoice == 1) SaveSettings(options);
  DeriveRunParameters(options);
}

void Tarnquist::DeriveRunParameters(const SurveyOptions& options) {
  core::SquareState& s = Square;
  s.LakeFlag = options.LakeChoice != 0 ? 255 : 0;
  const bool lake = (s.LakeFlag & 1) != 0;
  // After Ok the dialog hands back valid choices; the limits below only keep
  // a value that came from elsewhere from leaving the meaning of the field.
  s.NumberMode = std::clamp(options.NumbersChoice, 1, 3) - 1;
  s.MagicLines = options.MagicChoice & 7;

  s.Order = static_cast<int32_t>(RoundClamped(options.OrderEntry, 3, 250));
  if (lake && s.MagicLines == 7 && s.Order <= 9) s.Order = 9;
  if (lake) s.NumberMode = 2;
  s.CellCount = s.Order * s.Order;

  int64_t low = RoundClamped(options.LowEntry, kInt32Min, kInt32Max);
  int64_t high = RoundClamped(options.HighEntry, kInt32Min, kInt32Max);
  // A negative count makes no squares, shown as 0.
  Params.SquareCount = RoundClamped(options.CountEntry, 0, kSquareCountLimit);
  Params.ShowSquares = options.ShowChoice & 3;
  Params.CreateFiles = options.FilesChoice & 3;

  low = std::max<int64_t>(low, 0);
  // The numbers of the mode must fit in int32: distinct and consecutive
  // squares need LowNumber + CellCount - 1, random ones LowNumber + 1.
  const int64_t span = s.NumberMode == 0 ? 1 : s.CellCount - 1;
  low = std::min(low, kInt32Max - span);
  switch (s.NumberMode) {
    case 0: high = std::max(high, low + 1); break;
    case 1: high = std::max(high, low + s.CellCount - 1); break;
    default: high = low + s.CellCount - 1; break;
  }
  // NumberRange = HighNumber - LowNumber + 1 must fit in int32 as well.
  high = std::min(high, low + kInt32Max - 1);
  s.LowNumber = static_cast<int32_t>(low);
  s.HighNumber = static_cast<int32_t>(high);
  s.NumberRange = static_cast<int32_t>(high - low + 1);
}

}  // namespace survey
