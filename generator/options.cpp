// LoadAndAskOptions: "Morvane.ini", the options dialog, and the run
// parameters derived from the dialog's values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dialog/options_flow.h"
#include "generator/morvane.h"

namespace generator {

namespace {

int64_t RoundClamped(double value, int64_t low, int64_t high) {
  return dialog::RoundClamped(value, low, high, kOptionsTable.rounding);
}

}  // namespace

void Morvane::LoadAndAskOptions() {
  OptionEntries entries;  // the defaults
  dialog::LoadSettings(Rt, kOptionsTable, entries);
  dialog::AskAndSaveOptions(Rt, Dlg, kOptionsTable, entries);
  SetRunParameters(DeriveRunParameters(entries));
}

DerivedRun Morvane::DeriveRunParameters(const OptionEntries& entries) {
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  DerivedRun run;
  core::SquareOptions& s = run.Square;

  // The dialog leaves the choices in their ranges; clamp anyway so that the
  // run never sees a mode or line set it does not know.
  s.NumberMode = std::clamp(entries.NumbersChoice - 1, 0, 2);
  s.MagicLines = entries.MagicChoice & 7;
  run.Separator.assign(1, entries.SeparatorChoice == 1 ? ',' : ';');

  s.Order = static_cast<int32_t>(RoundClamped(entries.OrderEntry, kMinOrder, kMaxOrder));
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
  run.SquareCount = RoundClamped(entries.CountEntry, 0, std::numeric_limits<int64_t>::max());
  return run;
}

void Morvane::SetRunParameters(const DerivedRun& run) {
  Square.SetRunOptions(run.Square);
  Run.SquareCount = run.SquareCount;
  Run.Separator = run.Separator;
}

}  // namespace generator
