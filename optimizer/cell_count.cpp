/*
 * Counts set bits; the two-word mask is counted as the sum of its low and high 64-bit halves.
 */
#include "optimizer/cell_count.h"

#include <bit>

namespace optimizer {

__attribute__((target_clones("popcnt", "default"))) int32_t CountCells(uint64_t cells) {
  return std::popcount(cells);
}

__attribute__((target_clones("popcnt", "default"))) int32_t CountCells(Mask128 cells) {
  return std::popcount(static_cast<uint64_t>(cells)) + std::popcount(static_cast<uint64_t>(cells >> 64));
}

}  // namespace optimizer
