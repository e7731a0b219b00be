#pragma once
// The number of cells in a set of cells held as a bit mask of one or two
// words: one instruction on processors that have it, chosen when the program
// loads.
#include <cstdint>

namespace optimizer {

__extension__ typedef unsigned __int128 Mask128;

int32_t CountCells(uint64_t cells);
int32_t CountCells(Mask128 cells);

}  // namespace optimizer
