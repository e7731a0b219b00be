// Magic line balancing by random pairwise exchanges.
//
// Rows and columns: each line b (taken from LineOrder, last first) is paired
// with the lines before it; LineDiff holds, per position, what exchanging the
// two cells there would take from b's excess d (the walk of core/line_walk.h).
// Exchanges inside one column keep the column sums (and vice versa).
// Diagonals: a random diagonal cell is exchanged with a random cell off that
// diagonal. From kLineRoundsOrder on, rows and columns go in rounds instead
// (core/line_rounds.cpp).
//
// The draw loops run in stretches of at most kPollDraws draws with a poll
// between two stretches, so the loop itself keeps one compare per draw; the
// stretches end where the plain loop would, which leaves every draw unchanged.
#include <algorithm>
#include <type_traits>

#include "core/line_walk.h"
#include "core/local_draws.h"
#include "core/order_division.h"
#include "core/square_state.h"

namespace core {

template <bool kRows>
void SquareState::BalanceLines() {
  BalanceOk = 255;
  Stopped = false;
  const int32_t n = Order;
  const int64_t limit = DrawLimit();
  const int64_t magic = MagicSum;
  const bool honourMask = (LakeFlag & 1) != 0;
  const bool keepDiagonals = MagicLines > 3;
  int32_t* const cells = Cells.data();
  const uint8_t* const mask = LakeMask.data();
  int64_t* const diff = LineDiff.data() + 1;  // diff[t0] is LineDiff[t0 + 1]
  const int32_t* const order = LineOrder.data();
  // Position t0 (from 0) of line b is line(b)[t0 * along]: rows Cells[(b-1)n + t0 + 1],
  // columns Cells[t0 * n + b].
  const int64_t along = kRows ? 1 : n;
  const int64_t across = kRows ? n : 1;
  const uint32_t positions = static_cast<uint32_t>(n);

  LocalDraws draws(*Random);
  for (int32_t i = n; i >= 2 && !Stopped; --i) {
    const int32_t b = order[i];
    int32_t* const lineB = cells + (b - 1) * across + 1;
    int64_t d = -magic;
    for (int32_t t0 = 0; t0 < n; ++t0) d += lineB[t0 * along];

    // The exchanges with one partner stay when the next partner is tried, so
    // d carries over exactly.
    for (int32_t j = i - 1; j >= 1 && d != 0; --j) {
      const int32_t c = order[j];
      int32_t* const lineC = cells + (c - 1) * across + 1;
      LinePair pair{lineB, lineC, along, diff, positions};
      PrepareLinePair(pair, n, b, c, honourMask ? mask + (lineB - cells) : nullptr,
                      mask + (lineC - cells), keepDiagonals);
      d = WalkLinePair<false>(
          pair, d, limit, draws, [this] { return drawsUntilPoll_; },
          [this](int64_t made, int64_t, const LinePair&) {
            // DrawCount stays current for the poll.
            DrawCount += static_cast<uint64_t>(made);
            return PollDue(made);
          });
      if (Stopped) break;
    }
    if (d != 0) {
      BalanceOk = 0;
      break;
    }
  }
  if (Stopped) BalanceOk = 0;
}

void SquareState::BalanceRows() {
  if (Order >= LineRoundsOrder) {
    BalanceLinesInRounds(true);
  } else {
    BalanceLines<true>();
  }
}

void SquareState::BalanceColumns() {
  if (Order >= LineRoundsOrder) {
    BalanceLinesInRounds(false);
  } else {
    BalanceLines<false>();
  }
}

void SquareState::BalanceDiagonals() {
  BalanceOk = 255;
  Stopped = false;
  const int32_t n = Order;
  const uint32_t un = static_cast<uint32_t>(n);
  const uint32_t cellCount = static_cast<uint32_t>(CellCount);
  const int64_t limit = DrawLimit();
  // The centre of an odd square lies on both diagonals; for even n no row is skipped.
  const uint32_t mid = (n % 2 != 0) ? un / 2 : un;
  const uint64_t reciprocal = orderReciprocal_;
  int32_t* const cells = Cells.data();
  const uint8_t* const mask = LakeMask.data();

  LocalDraws draws(*Random);
  uint64_t made = 0;

  // One diagonal: its cells are exchanged with random partner cells until its
  // sum holds MagicSum or the draws run out; true on success. The main
  // diagonal's partners lie off the main diagonal; the anti-diagonal's lie off
  // both, so the main diagonal keeps its sum (and the centre of an odd square,
  // on both, stays put).
  auto balanceDiagonal = [&](auto antiTag) {
    constexpr bool kAnti = decltype(antiTag)::value;
    // Main diagonal: cells 1, 1 + (n+1), ..., n*n; anti-diagonal: n, 2n-1, ..., n*n - n + 1.
    auto cellOf = [un](uint32_t r) { return kAnti ? r * un + un - r : r * (un + 1) + 1; };
    int64_t d = -MagicSum;
    for (uint32_t r = 0; r < un; ++r) d += cells[cellOf(r)];
    int64_t count = 0;
    while (d != 0 && count < limit) {
      const uint64_t madeBefore = made;
      const int64_t end = std::min(limit, count + drawsUntilPoll_);
      while (d != 0 && count < end) {
        ++count;
        const uint32_t r = draws.Below(un);
        ++made;
        if (kAnti && r == mid) continue;
        const uint32_t p = cellOf(r);
        if (mask[p] != 0) continue;
        const uint32_t q0 = draws.Below(cellCount);
        ++made;
        const uint32_t row = DivideByOrder(q0, reciprocal);
        const uint32_t col = q0 - row * un;
        const uint32_t q = q0 + 1;
        const bool offDiagonals = kAnti ? (row != col) & (row + col != un - 1) : row != col;
        const int64_t x = int64_t{cells[p]} - cells[q];
        const int64_t allowed = -static_cast<int64_t>(offDiagonals & (mask[q] == 0));
        const int64_t delta = HelpfulPart(x, d) & allowed;
        d -= delta;
        cells[p] -= static_cast<int32_t>(delta);
        cells[q] += static_cast<int32_t>(delta);
      }
      DrawCount += made - madeBefore;
      if (PollDue(static_cast<int64_t>(made - madeBefore))) break;
    }
    return d == 0;
  };
  // The anti-diagonal is tried only once the main diagonal holds.
  if (!balanceDiagonal(std::false_type{}) || Stopped || !balanceDiagonal(std::true_type{}) ||
      Stopped) {
    BalanceOk = 0;
  }
}

}  // namespace core
