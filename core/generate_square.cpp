// GenerateSquare: fill, then balance the requested lines, diagonals first,
// then rows, then columns, each later step only when the earlier ones
// succeeded (and keeping what they achieved). A failed attempt starts over
// with a new fill; attempts are unbounded, but each processes pending window
// events so that the user can stop a long search.
#include "core/square_state.h"

namespace core {

void SquareState::GenerateSquare() {
  const int32_t lines = MagicLines;
  if (lines < 1 || lines > 7) {
    FillSquare();
    return;
  }
  do {
    FillSquare();
    Rt.ProcessEvents();
    switch (lines) {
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
  } while ((BalanceOk & 1) == 0);
}

}  // namespace core
