#pragma once
// Exchanges of whole rows and columns that map every line of a kind onto a
// line of that kind, so that a magic (or semi-magic) square stays one while
// its lakes move far across the square.
#include <cstdint>

#include "optimizer/magic_kind.h"
#include "rng/random_source.h"

namespace optimizer {

// Draws such an exchange for squares of order n (at least 4): rowOf[1..n]
// and colOf[1..n] name the old row and column of each new one. Semi-magic:
// two rows or two columns change places. Magic: the same two rows and
// columns change places, and with them their mirror images, which keeps
// both diagonals.
void DrawLineMove(int32_t n, MagicKind kind, rng::RandomSource& random, int32_t* rowOf, int32_t* colOf);

// to[1..n*n] = from[1..n*n] with its rows and columns taken as drawn.
void ApplyLineMove(int32_t n, const int32_t* rowOf, const int32_t* colOf, const int32_t* from,
                   int32_t* to);

}  // namespace optimizer
