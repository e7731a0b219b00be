#pragma once
// Fresh starts that lay out a lake first and leave the numbers' fit to the
// walk: a diamond of interior cells about the middle of the square holds the
// smallest numbers; the cells around it, its wall, hold the largest; every
// other cell one of the numbers between. A random arrangement makes the walk
// find its lake by chance, and the walks of one search then settle on few
// lakes; laid out starts that a cool walk makes magic try a new size and
// centre each time.
#include <cstdint>
#include <utility>
#include <vector>

#include "rng/random_source.h"

namespace optimizer {

class LakeDesign {
 public:
  // Sizes the buffers for squares of `order` (at least 3).
  void Prepare(int32_t order);
  // Lays out cells[1..N] (a permutation of 1..N) around a lake of between
  // minShare and maxShare of the interior cells, at least one. The lake is a
  // diamond: the interior cells fewest steps along rows and columns from a
  // centre within half a cell of the middle, ties in random order. A diamond
  // needs the fewest wall cells for its size, so that the largest numbers
  // suffice to wall it; the deepest squares found hold such lakes.
  void Draw(rng::RandomSource& random, double minShare, double maxShare, int32_t* cells);

 private:
  int32_t order_ = 0;
  std::vector<uint8_t> inLake_;    // 1..N
  std::vector<uint8_t> touching_;  // lake cells beside each cell
  std::vector<int32_t> lake_, wall_, rest_, middle_;
  std::vector<std::pair<double, int32_t>> nearest_;  // distance, cell
};

}  // namespace optimizer
