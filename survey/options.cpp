// Tarnquist's options: "Retention.ini", the options dialog, and the run
// parameters derived from what the user entered.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dialog/options_flow.h"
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

void Tarnquist::LoadAndAskOptions() {
  SurveyOptions options;
  dialog::LoadSettings(Rt, kOptionsTable, options);
  dialog::AskAndSaveOptions(Rt, Dlg, kOptionsTable, options);
  SetRunParameters(DeriveRunParameters(options));
}

DerivedRun Tarnquist::DeriveRunParameters(const SurveyOptions& options) {
  DerivedRun run;
  core::SquareOptions& s = run.Square;
  s.LakeFlag = options.LakeChoice != 0 ? 255 : 0;
  const bool lake = (s.LakeFlag & 1) != 0;
  // After Ok the dialog hands back valid choices; the limits below only keep
  // a value that came from elsewhere from leaving the meaning of the field.
  s.NumberMode = std::clamp(options.NumbersChoice, 1, 3) - 1;
  s.MagicLines = options.MagicChoice & 7;

  s.Order = static_cast<int32_t>(RoundClamped(options.OrderEntry, kMinOrder, kMaxOrder));
  if (lake && s.MagicLines == 7 && s.Order <= 9) s.Order = 9;
  if (lake) s.NumberMode = 2;
  s.CellCount = s.Order * s.Order;

  int64_t low = RoundClamped(options.LowEntry, kInt32Min, kInt32Max);
  int64_t high = RoundClamped(options.HighEntry, kInt32Min, kInt32Max);
  // A negative count makes no squares, shown as 0.
  run.SquareCount = RoundClamped(options.CountEntry, 0, kSquareCountLimit);
  run.ShowSquares = options.ShowChoice & 3;
  run.CreateFiles = options.FilesChoice & 3;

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
  return run;
}

void Tarnquist::SetRunParameters(const DerivedRun& run) {
  Square.SetRunOptions(run.Square);
  Params.SquareCount = run.SquareCount;
  Params.ShowSquares = run.ShowSquares;
  Params.CreateFiles = run.CreateFiles;
}

}  // namespace survey
