#pragma once
// Brimhold's options: the working values of the dialog and "Brimhold.ini"
// (one number per line, in the order of the members), and the run
// parameters derived from them or from the command line.
#include <cstdint>
#include <string_view>

#include "dialog/options_table.h"
#include "dialog/shared_rows.h"
#include "optimizer/magic_kind.h"

namespace optimizer {

struct BrimholdOptions {
  double OrderEntry = 8;
  int32_t KindChoice = 1;  // 1 magic, 2 semi-magic, 3 associative
  double MinutesEntry = 5;
  double ThreadsEntry = 0;  // set to the core count when the dialog opens
  int32_t SaveChoice = 0;   // not stored
  int32_t ButtonChoice = 1;  // 1 Ok, 2 Cancel; not stored
};

// Highest thread count accepted.
constexpr int32_t kMaxThreads = 256;

inline constexpr dialog::OptionRow<BrimholdOptions> kOptionRows[] = {
    dialog::NumberField("Order:", &BrimholdOptions::OrderEntry, {"the order", kMinOrder, kMaxOrder, true}),
    dialog::OptionGroup("Kind?|magic|semi-magic|associative", &BrimholdOptions::KindChoice,
                        {"the kind (1 magic, 2 semi-magic, 3 associative)", 1, 3, true}),
    dialog::NumberField("Minutes to search:", &BrimholdOptions::MinutesEntry,
                        {"the minutes to search", 0, 1.0e6, false}),
    dialog::NumberField("Threads:", &BrimholdOptions::ThreadsEntry, {"the threads", 1, kMaxThreads, true}),
    dialog::SaveRow<BrimholdOptions>(),
    dialog::ButtonsRow<BrimholdOptions>(),
};

// Halves round to the even neighbour.
inline constexpr dialog::OptionsTable<BrimholdOptions> kOptionsTable{
    .title = "Brimhold Options", .settingsFile = "Brimhold.ini", .rows = kOptionRows,
    .rounding = dialog::Rounding::HalfToEven};

struct RunParameters {
  int32_t Order = 8;  // kMinOrder..kMaxOrder
  MagicKind Kind = MagicKind::Magic;
  double Minutes = 5;  // above 0
  int32_t Threads = 1;
  uint64_t Seed = 0;
  // Batch: squares to evaluate, then stop (0: the minutes alone end the search).
  uint64_t Evaluations = 0;
};

}  // namespace optimizer
