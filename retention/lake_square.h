#pragma once
// FillLakeSquare: fills a square of consecutive numbers that carries a lake.
// A closed ring of cells (an octagon touching all four sides, its corners cut
// off by diagonal lines of random length) receives the highest numbers in
// random order, all other cells the rest. The ring is marked in LakeMask so
// that balancing never moves a ring number; every cell inside the ring is
// lower than every ring cell, so the inside holds water up to the lowest ring
// number. Installed as SquareState::LakeFiller by Tarnquist.
#include "core/square_state.h"

namespace retention {

// Needs NumberRange == CellCount and Order >= 3. Writes Cells, LakeMask (1 on
// the ring, 0 elsewhere), the pool (as scratch), MagicSum and LastLakeCuts.
// Makes 4 + CellCount draws.
void FillLakeSquare(core::SquareState& square);

}  // namespace retention
