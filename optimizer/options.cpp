// Brimhold's options: "Brimhold.ini", the options dialog, and the run
// parameters derived from what the user entered.
#include <algorithm>
#include <cmath>
#include <optional>

#include "parallel/available_cores.h"
#include "optimizer/brimhold.h"
#include "runtime/settings_save.h"

namespace optimizer {
namespace {

// Nearest whole number of a real entered by the user, inside lo..hi; a value
// that is no number counts as lo.
int32_t WholeIn(double value, int32_t lo, int32_t hi) {
  if (std::isnan(value)) return lo;
  return static_cast<int32_t>(std::nearbyint(std::clamp(value, static_cast<double>(lo), static_cast<double>(hi))));
}

}  // namespace

void Brimhold::LoadSettings(BrimholdOptions& options) {
  if (!Rt.FileExists(kSettingsFileName)) return;
  if (Rt.OpenFile(kSettingsChannel, rt::FileMode::Reading, kSettingsFileName)) {
    auto readReal = [&](double& target) {
      const std::optional<double> value = Rt.ReadValue(kSettingsChannel);
      if (!value || std::isnan(*value)) return false;
      target = *value;
      return true;
    };
    auto readInt = [&](int32_t& target) {
      double value = 0;
      if (!readReal(value)) return false;
      target = WholeIn(value, INT32_MIN, INT32_MAX);
      return true;
    };
    // The first value that cannot be read ends the loading; earlier ones stay.
    (void)(readReal(options.OrderEntry) && readInt(options.KindChoice) &&
           readReal(options.MinutesEntry) && readReal(options.ThreadsEntry));
  }
  Rt.CloseFile(kSettingsChannel);
}

void Brimhold::SaveSettings(const BrimholdOptions& options) {
  const double values[] = {options.OrderEntry, static_cast<double>(options.KindChoice),
                           options.MinutesEntry, options.ThreadsEntry};
  // A file that cannot be saved is told; the run starts anyway.
  if (const auto reason = rt::SaveSettingsValues(Rt.Files(), kSettingsChannel, kSettingsFileName, values)) {
    Rt.Alert(3, "The options could not be saved.|" + std::string(kSettingsFileName) + "|" + *reason,
             1, "OK");
  }
}

void Brimhold::LoadAndAskOptions() {
  BrimholdOptions options;
  options.ThreadsEntry = parallel::AvailableCores();
  LoadSettings(options);
  // --threads on the command line is the dialog's value.
  if (GivenThreads) options.ThreadsEntry = *GivenThreads;

  Dlg.DlgBegin("Brimhold Options");
  Dlg.DlgFontName = "Arial";
  Dlg.DlgFontSize = Rt.WindowHeight() < 700 ? 10 : 12;
  Dlg.DlgFontSwitch1 = 1;
  Dlg.DlgFontSwitch2 = 0;
  Dlg.DlgNumberField("Order:", options.OrderEntry);
  Dlg.DlgOptionGroup("Kind?|magic|semi-magic|associative", options.KindChoice);
  Dlg.DlgNumberField("Minutes to search:", options.MinutesEntry);
  Dlg.DlgNumberField("Threads:", options.ThreadsEntry);
  Dlg.DlgCheckGroup("Save options?", options.SaveChoice);
  Dlg.DlgButtons("Ok|Cancel", options.ButtonChoice);
  Dlg.DlgDefaultButton = 1;
  Dlg.DlgShow();

  if (options.ButtonChoice == 2) Rt.EndProgram();
  if (options.SaveChoice == 1) SaveSettings(options);
  Params = DeriveRunParameters(options);
  if (!KindExists(Params.Kind, Params.Order)) {
    // No square to search for: said, and the program ends as a Cancel would.
    Rt.Alert(1, "There are no associative squares of order " + rt::IntText(Params.Order) +
                    ":|none of any order 2 more than a multiple of 4.",
             1, "OK");
    Rt.EndProgram();
  }
  // --seed on the command line repeats a search (one thread: exactly).
  Params.Seed = GivenSeed ? *GivenSeed : Rt.Random().Next();
  if (GivenEvaluations) Params.Evaluations = *GivenEvaluations;
}

RunParameters Brimhold::DeriveRunParameters(const BrimholdOptions& options) {
  RunParameters p;
  p.Order = WholeIn(options.OrderEntry, kMinOrder, kMaxOrder);
  p.Kind = options.KindChoice == 2   ? MagicKind::Semi
           : options.KindChoice == 3 ? MagicKind::Associative
                                     : MagicKind::Magic;
  // A search of no time still shows and writes what its first moments found.
  p.Minutes = std::isnan(options.MinutesEntry) ? 0 : std::clamp(options.MinutesEntry, 0.0, 1.0e6);
  p.Threads = WholeIn(options.ThreadsEntry, 1, kMaxThreads);
  return p;
}

}  // namespace optimizer
