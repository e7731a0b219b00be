// WaterLevels: the priority flood on a bucket queue over height keys.
#include "retention/water_levels.h"

#include <algorithm>

#include "retention/flood_words.h"

namespace retention {

template <class Index>
void WaterLevels::Flood(FloodArrays<Index>& arrays) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  uint32_t* word = arrays.word.data() + n;
  Index* head = arrays.head.data();

  uint32_t low = UINT32_MAX;
  uint32_t high = 0;
  // The non-corner border cells are the sources; each has one interior
  // neighbour. The corners are never taken: they stand at their own key.
  auto seed = [&](int32_t b) {
    const uint32_t k = word[b];
    word[b] = kReached | head[k];
    head[k] = static_cast<Index>(b);
    low = std::min(low, k);
    high = std::max(high, k);
  };
  for (int32_t c = 2; c <= n - 1; ++c) {
    seed(c);
    seed(cellCount - n + c);
  }
  for (int32_t p = n + 1; p < cellCount - n; p += n) {
    seed(p);
    seed(p + n - 1);
  }
  word[1] |= kReached;
  word[n] |= kReached;
  word[cellCount - n + 1] |= kReached;
  word[cellCount] |= kReached;

  for (uint32_t z = low; z <= high; ++z) {
    int32_t c = head[z];
    while (c != 0) {
      head[z] = static_cast<Index>(word[c] & kValue);
      word[c] = kReached | z;
      // Border and guard neighbours count as reached, so all four may be tried.
      auto visit = [&](int32_t q) {
        const uint32_t w = word[q];
        if (w & kReached) return;
        const uint32_t k = std::max(w, z);
        word[q] = kReached | head[k];
        head[k] = static_cast<Index>(q);
        high = std::max(high, k);
      };
      visit(c - 1);
      visit(c + 1);
      visit(c - n);
      visit(c + n);
      c = head[z];
    }
  }
}

template void WaterLevels::Flood<uint16_t>(FloodArrays<uint16_t>& arrays);
template void WaterLevels::Flood<uint32_t>(FloodArrays<uint32_t>& arrays);

}  // namespace retention
