#pragma once
// The whole-square passes around a flood: the range and sum of the heights
// and the retention sum. The passes over larger squares are built for several
// instruction sets and pick the best the processor has when the program
// starts; the smallest squares stay inline, where a call would cost more than
// the pass.
#include <algorithm>
#include <cstdint>

namespace retention {

struct HeightRange {
  int32_t lowest;
  int32_t highest;
  int64_t sum;
};

HeightRange VectorHeightRange(const int32_t* values, int32_t count);
uint64_t VectorInteriorRetention(const int32_t* level, const int32_t* cells, int32_t n);

// values[0..count-1], count >= 1.
inline HeightRange FindHeightRange(const int32_t* values, int32_t count) {
  if (count > 32) return VectorHeightRange(values, count);
  HeightRange range{values[0], values[0], values[0]};
  for (int32_t i = 1; i < count; ++i) {
    range.lowest = std::min(range.lowest, values[i]);
    range.highest = std::max(range.highest, values[i]);
    range.sum += values[i];
  }
  return range;
}

// Sum over the interior cells of an order-n square (cells and levels [1..n*n]
// row by row) of level - height where positive.
inline int64_t InteriorRetention(const int32_t* level, const int32_t* cells, int32_t n) {
  if (n > 5) return static_cast<int64_t>(VectorInteriorRetention(level, cells, n));
  if (n == 3) return std::max<int64_t>(int64_t{level[5]} - cells[5], 0);
  int64_t total = 0;
  for (int32_t r = 2; r <= n - 1; ++r) {
    for (int32_t p = (r - 1) * n + 2; p <= r * n - 1; ++p) {
      total += std::max<int64_t>(int64_t{level[p]} - cells[p], 0);
    }
  }
  return total;
}

}  // namespace retention
