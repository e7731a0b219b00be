#include "retention/cell_scans.h"

#include <algorithm>

namespace retention {

namespace {

__attribute__((target_clones("avx2", "sse4.1", "default"))) HeightRange Range(
    const int32_t* values, int32_t count) {
  int32_t lowest = values[0];
  int32_t highest = values[0];
  int64_t sum = values[0];
  for (int32_t i = 1; i < count; ++i) {
    lowest = std::min(lowest, values[i]);
    highest = std::max(highest, values[i]);
    sum += values[i];
  }
  return {lowest, highest, sum};
}

// A positive difference of two int32 is below 2^32, so it is exact in uint32
// and widened only for the sum.
__attribute__((target_clones("avx2", "sse4.1", "default"))) uint64_t Retention(
    const int32_t* level, const int32_t* cells, int32_t n) {
  uint64_t total = 0;
  for (int32_t first = n + 2; first < n * n - n; first += n) {
    const int32_t* rowLevel = level + first;
    const int32_t* rowCells = cells + first;
    for (int32_t c = 0; c < n - 2; ++c) {
      const uint32_t depth =
          static_cast<uint32_t>(rowLevel[c]) - static_cast<uint32_t>(rowCells[c]);
      total += rowLevel[c] > rowCells[c] ? uint64_t{depth} : 0;
    }
  }
  return total;
}

}  // namespace

HeightRange VectorHeightRange(const int32_t* values, int32_t count) { return Range(values, count); }

uint64_t VectorInteriorRetention(const int32_t* level, const int32_t* cells, int32_t n) {
  return Retention(level, cells, n);
}

}  // namespace retention
