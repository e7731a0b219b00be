#pragma once
// Fresh starts that lay out a lake first and leave the numbers' fit to the
// walk: a compact region of interior cells, grown from the middle of the
// square, holds the smallest numbers; the cells around it, its wall, hold the
// largest; every other cell one of the numbers between. A random
// arrangement makes the walk find its lake shape by chance, and the walks of
// one search then settle on few shapes; laid out starts that a cool walk
// makes magic try a new shape and size each time.
#include <cstdint>
#include <vector>

#include "rng/random_source.h"

namespace optimizer {

class LakeDesign {
 public:
  // Sizes the buffers for squares of `order` (at least 3).
  void Prepare(int32_t order);
  // Lays out cells[1..N] (a permutation of 1..N) around a lake of between
  // minShare and maxShare of the interior cells, at least one. The lake
  // grows one cell at a time, each drawn with weight m^3 among the interior
  // cells that m (1..4) of its cells touch, so that it stays compact.
  void Draw(rng::RandomSource& random, double minShare, double maxShare, int32_t* cells);

 private:
  int32_t order_ = 0;
  std::vector<uint8_t> inLake_;    // 1..N
  std::vector<uint8_t> touching_;  // lake cells beside each cell
  std::vector<int32_t> lake_, wall_, rest_, middle_;
};

}  // namespace optimizer
