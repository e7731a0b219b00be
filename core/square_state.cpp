/*
 * Prepares a square for filling and balancing: the options fix the sizes, CreateArrays zeroes
 * storage to match, and BuildLineOrder then writes the order of lines into it. A change of order
 * or number range therefore needs CreateArrays again, followed by BuildLineOrder. Polling and the
 * draw limit serve the balancing.
 */
#include "core/square_state.h"

#include "core/order_division.h"
#include "runtime/runtime.h"

namespace core {

SquareState::SquareState(rt::Runtime& runtime) : Random(&runtime.Random()) {
  Poll.Context = &runtime;
  // Returning false means that this poll handles events but never sets Stopped.
  Poll.Call = [](void* context) {
    static_cast<rt::Runtime*>(context)->ProcessEvents();
    return false;
  };
}

bool SquareState::PollNow() {
  drawsUntilPoll_ = kPollDraws;
  if (!Poll()) return false;
  Stopped = true;
  return true;
}

// Sets options only; the arrays keep their old sizes until CreateArrays runs.
void SquareState::UseConsecutiveNumbers(int32_t order) {
  Order = order;
  CellCount = order * order;
  NumberMode = 2;
  LowNumber = 1;
  HighNumber = CellCount;
  NumberRange = CellCount;
}

void SquareState::CreateArrays() {
  const int32_t n = Order > 0 ? Order : 0;
  const int32_t cells = CellCount > 0 ? CellCount : 0;
  NumberPool.Create(RangeSize(), cells);
  Cells.assign(static_cast<size_t>(cells) + 1, 0);
  LineDiff.assign(static_cast<size_t>(n) + 1, 0);
  LineOrder.assign(static_cast<size_t>(n) + 1, 0);
  LakeMask.assign(static_cast<size_t>(cells) + 1, 0);
  orderReciprocal_ = OrderReciprocal(static_cast<uint32_t>(n));
  // Comes last because the transposed copies take their sizes from Cells and LakeMask.
  CreateRoundScratch(n >= LineRoundsOrder && MagicLines >= 1 && MagicLines <= 7);
}

void SquareState::CreateRoundScratch(bool rounds) {
  const int32_t n = Order > 0 ? Order : 0;
  roundLines_.clear();
  roundLines_.resize(rounds ? static_cast<size_t>(kRoundLines) : 0);
  for (RoundLine& line : roundLines_) line.diff.assign(static_cast<size_t>(n), 0);
  openLines_.assign(rounds ? static_cast<size_t>(n) : 0, OpenLine{});
  transposed_.assign(rounds ? Cells.size() : 0, 0);
  transposedMask_.assign(rounds ? LakeMask.size() : 0, 0);
}

void SquareState::TakeOptions(const SquareOptions& options) {
  Options() = options;
  CreateArrays();
  BuildLineOrder();
}

// Alternates from the edges inwards and ends in the middle: 1, n, 2, n-1, ...
// for even n and n, 1, n-1, 2, ... for odd n.
void SquareState::BuildLineOrder() {
  const int32_t n = Order;
  if (LineOrder.size() < static_cast<size_t>(n) + 1) LineOrder.assign(static_cast<size_t>(n) + 1, 0);
  int32_t c = (n % 2 != 0) ? n : 1;
  int32_t count = 0;
  for (int32_t i = n - 1; i >= 0; --i) {
    ++count;
    LineOrder[count] = c;
    // For n = 4 the steps +3, -2, +1 give 1, 4, 2, 3.
    c = (i % 2 != 0) ? c + i : c - i;
  }
}

int64_t SquareState::DrawLimit() const {
  const int64_t n = Order;
  // Order 5 allows 25 * 2 = 50 draws; order 2000 would give 4,000,000,000, too many for 32 signed
  // bits.
  return n * n * (n / 2);
}

}  // namespace core
