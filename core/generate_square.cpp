// GenerateSquare: fill, then balance the requested lines, diagonals first,
// then rows, then columns, each later step only when the earlier ones
// succeeded (and keeping what they achieved). A failed attempt starts over
// with a new fill; attempts are unbounded, but the poll runs after every fill
// and inside the balancing, so that the user can stop a long search (a poll
// that asks to stop ends the attempt without a square).
#include "core/square_state.h"

namespace core {

void SquareState::GenerateSquare() {
  Stopped = false;
  if (MagicLines < 1 || MagicLines > 7) {
    FillSquare();
    return;
  }
  while (!MakeAttempt() && !Stopped) {
  }
}

bool SquareState::MakeAttempt() {
  Stopped = false;
  BalanceOk = 0;
  FillSquare();
  ++Attempts;
  if (Poll()) {
    Stopped = true;
    return false;
  }
  switch (MagicLines) {
    case 1:
      BalanceRows();
      break;
    case 2:
      BalanceColumns();
      break;
    case 3:
      BalanceRows();
      if (BalanceOk & 1) BalanceColumns();
      break;
    case 4:
      BalanceDiagonals();
      break;
    case 5:
      BalanceDiagonals();
      if (BalanceOk & 1) BalanceRows();
      break;
    case 6:
      BalanceDiagonals();
      if (BalanceOk & 1) BalanceColumns();
      break;
    default:  // 7: all lines
      BalanceDiagonals();
      if (BalanceOk & 1) BalanceRows();
      if (BalanceOk & 1) BalanceColumns();
      break;
  }
  return (BalanceOk & 1) != 0 && !Stopped;
}

}  // namespace core
