#pragma once
// Brimhold's options: the working values of the dialog and "Brimhold.ini"
// (one number per line, in the order of the members), and the run
// parameters derived from them or from the command line.
#include <cstdint>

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
