// Brimhold's options: "Brimhold.ini", the options dialog, and the run
// parameters derived from what the user entered.
#include <algorithm>
#include <cmath>

#include "dialog/options_flow.h"
#include "optimizer/brimhold.h"
#include "parallel/available_cores.h"

namespace optimizer {
namespace {

// Nearest whole number of a real entered by the user, inside lo..hi; a value
// that is no number counts as lo.
int32_t WholeIn(double value, int32_t lo, int32_t hi) {
  if (std::isnan(value)) return lo;
  return static_cast<int32_t>(dialog::RoundClamped(value, lo, hi, kOptionsTable.rounding));
}

}  // namespace

void Brimhold::LoadAndAskOptions() {
  BrimholdOptions options;
  options.ThreadsEntry = parallel::AvailableCores();
  dialog::LoadSettings(Rt, kOptionsTable, options);
  // --threads on the command line is the dialog's value.
  if (GivenThreads) options.ThreadsEntry = *GivenThreads;
  dialog::AskAndSaveOptions(Rt, Dlg, kOptionsTable, options);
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
