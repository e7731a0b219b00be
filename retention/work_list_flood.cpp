// WaterLevels: the sorted work list that floods the smallest squares.
#include "retention/water_levels.h"

#include <algorithm>
#include <cstring>

#include "retention/flood_words.h"

namespace retention {

// The sorted work list: ring cells start with the level their border
// neighbours allow, inner cells with the highest height; entries are taken
// lowest level first, and a taken cell lowers each side neighbour to
// max(its height, the taken level). A neighbour lowered to the taken level is
// pushed on top (taken next); a neighbour that stops at its own, higher height
// is inserted at its sorted place. Entries whose cell was lowered since are
// stale and skipped.
void WaterLevels::WorkListFlood(const int32_t* cells, int32_t highest) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  int32_t* level = WaterLevel.data();
  int32_t* workLevel = workLevel_.data();
  int32_t* workCell = workCell_.data();
  auto at = [n](int32_t r, int32_t c) { return (r - 1) * n + c; };

  std::memcpy(level + 1, cells + 1, sizeof(int32_t) * static_cast<size_t>(cellCount));
  for (int32_t r = 3; r <= n - 2; ++r) {
    for (int32_t c = 3; c <= n - 2; ++c) level[at(r, c)] = highest;
  }
  int32_t top = 0;
  auto append = [&](int32_t p, int32_t allowed) {
    level[p] = std::max(cells[p], allowed);
    ++top;
    workLevel[top] = level[p];
    workCell[top] = p;
  };
  append(at(2, 2), std::min(cells[at(1, 2)], cells[at(2, 1)]));
  append(at(2, n - 1), std::min(cells[at(1, n - 1)], cells[at(2, n)]));
  append(at(n - 1, n - 1), std::min(cells[at(n, n - 1)], cells[at(n - 1, n)]));
  append(at(n - 1, 2), std::min(cells[at(n, 2)], cells[at(n - 1, 1)]));
  for (int32_t r = 3; r <= n - 2; ++r) append(at(r, 2), cells[at(r, 1)]);
  for (int32_t r = 3; r <= n - 2; ++r) append(at(r, n - 1), cells[at(r, n)]);
  for (int32_t c = 3; c <= n - 2; ++c) append(at(2, c), cells[at(1, c)]);
  for (int32_t c = 3; c <= n - 2; ++c) append(at(n - 1, c), cells[at(n, c)]);

  // Largest level first, so that the lowest ends on top.
  for (int32_t i = 2; i <= top; ++i) {
    const int32_t z = workLevel[i];
    const int32_t p = workCell[i];
    int32_t j = i - 1;
    while (j >= 1 && workLevel[j] < z) {
      workLevel[j + 1] = workLevel[j];
      workCell[j + 1] = workCell[j];
      --j;
    }
    workLevel[j + 1] = z;
    workCell[j + 1] = p;
  }

  while (top >= 1) {
    const int32_t z = workLevel[top];
    const int32_t c = workCell[top];
    --top;
    if (level[c] != z) continue;
    auto lower = [&](int32_t q) {
      const int32_t height = cells[q];
      if (level[q] <= z || height >= level[q]) return;
      if (height <= z) {
        level[q] = z;
        ++top;
        workLevel[top] = z;
        workCell[top] = q;
        return;
      }
      level[q] = height;
      int32_t i = top;
      while (i >= 1 && workLevel[i] < height) {
        workLevel[i + 1] = workLevel[i];
        workCell[i + 1] = workCell[i];
        --i;
      }
      workLevel[i + 1] = height;
      workCell[i + 1] = q;
      ++top;
    };
    lower(c - 1);
    lower(c + 1);
    lower(c - n);
    lower(c + n);
  }
}

}  // namespace retention
