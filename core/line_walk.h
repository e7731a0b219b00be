#pragma once
// The walk of one line pair, shared by the balancing in one pass and in
// rounds: a draw picks a position t; when exchanging the two cells there
// takes line b's excess d towards the other sign (diff[t] has d's sign), d and
// diff[t] change in place and the cells move. Each draw is O(1).
//
// The loop is branch-free apart from its exit: whether the exchange helps is
// a coin flip that no predictor can learn, so it is turned into a mask. An
// exchange of two cells whose difference is x is the same as taking x from
// one and adding it to the other, so the cells move by the masked difference
// (0 when the exchange does not help).
//
// Draws go in stretches: room() gives the length of the next one (the loop
// keeps one compare per draw), look(made, d, pair) runs after it and ends the
// walk when it returns true. The stretches end where a plain loop would, so
// they change no draw.
#include <algorithm>
#include <cstdint>

namespace core {

// x when sign(x) == sign(d), else 0 (x = 0 gives 0 either way): the part of
// an exchange that balancing takes. Four dependent operations on d.
inline int64_t HelpfulPart(int64_t x, int64_t d) { return x & ~((x ^ d) >> 63); }

struct LinePair {
  int32_t* lineB = nullptr;  // position t0 (from 0) is lineB[t0 * along]
  int32_t* lineC = nullptr;
  int64_t along = 1;
  int64_t* diff = nullptr;   // diff[t0]: cell b minus cell c, 0 where both must stay
  uint32_t positions = 0;
  // Counted only by walks that watch the signs: positions whose difference
  // is positive, and those that are not 0. A walk with d > 0 and no positive
  // difference left (or d < 0 and no negative one) can never move again.
  int64_t positives = 0;
  int64_t nonzero = 0;
  bool Stuck(int64_t d) const { return d > 0 ? positives == 0 : d < 0 && positives == nonzero; }
};

// Fills pair.diff for lines b and c (numbers from 1) of an order-n square:
// cell b minus cell c per position, 0 where a masked cell must stay (maskB
// and maskC null when the mask is not honoured) and, with `keepDiagonals`,
// at the positions where line b or line c crosses a diagonal.
inline void PrepareLinePair(LinePair& pair, int32_t n, int32_t b, int32_t c, const uint8_t* maskB,
                            const uint8_t* maskC, bool keepDiagonals) {
  const int64_t along = pair.along;
  for (int32_t t0 = 0; t0 < n; ++t0) {
    const int64_t at = t0 * along;
    int64_t x = int64_t{pair.lineB[at]} - pair.lineC[at];
    if (maskB != nullptr && (maskB[at] | maskC[at]) != 0) x = 0;
    pair.diff[t0] = x;
  }
  if (keepDiagonals) {
    pair.diff[b - 1] = 0;
    pair.diff[c - 1] = 0;
    pair.diff[n - b] = 0;
    pair.diff[n - c] = 0;
  }
}

// Walks until d is 0, `limit` draws are made or look() ends it; returns d.
template <bool kWatchSigns, class Draws, class Room, class Look>
inline int64_t WalkLinePair(LinePair& pair, int64_t d, int64_t limit, Draws& draws, Room room,
                            Look look) {
  int32_t* const lineB = pair.lineB;
  int32_t* const lineC = pair.lineC;
  int64_t* const diff = pair.diff;
  const int64_t along = pair.along;
  const uint32_t positions = pair.positions;
  int64_t positives = pair.positives;
  int64_t count = 0;
  for (;;) {
    const int64_t from = count;
    const int64_t end = std::min(limit, count + room());
    while (count < end) {
      ++count;
      const uint32_t t0 = draws.Below(positions);
      const int64_t x = diff[t0];
      const int64_t delta = HelpfulPart(x, d);
      d -= delta;
      diff[t0] = x - 2 * delta;
      if constexpr (kWatchSigns) positives -= int64_t{delta > 0} - int64_t{delta < 0};
      const int64_t at = t0 * along;
      const auto move = static_cast<int32_t>(delta);
      lineB[at] -= move;  // now the value of cell c
      lineC[at] += move;  // now the value of cell b
      if (d == 0) break;
    }
    pair.positives = positives;
    if (look(count - from, d, pair) || d == 0 || count >= limit) break;
  }
  return d;
}

}  // namespace core
