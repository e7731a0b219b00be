// WaterLevels: wide heights sorted by an LSD radix sort, and ranked where
// two digits do not sort them.
#include "retention/water_levels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "retention/flood_words.h"

namespace retention {

bool WaterLevels::SortCells(uint32_t* word, const int32_t* cells, int32_t minHeight,
                            uint32_t span) {
  const int32_t cellCount = cellCount_;
  const int bits = std::max(static_cast<int>(std::bit_width(span)), 1);
  // Digits about as wide as log2(N) keep the count arrays small beside the data.
  int digitBits = std::clamp(static_cast<int>(std::bit_width(static_cast<uint32_t>(cellCount))) - 1,
                             4, kMaxDigitBits);
  const int passes = (bits + digitBits - 1) / digitBits;
  digitBits = (bits + passes - 1) / passes;
  const uint32_t buckets = 1u << digitBits;
  const uint32_t digitMask = buckets - 1;

  uint32_t* counts = digitCounts_.data();
  std::fill(counts, counts + static_cast<size_t>(passes) * buckets, 0u);
  const uint32_t base = static_cast<uint32_t>(minHeight);
  int32_t* height = rankHeight_.data();
  uint32_t* cellOfRank = sorted_.data();

  const int cellBits = static_cast<int>(std::bit_width(static_cast<uint32_t>(cellCount)));
  if (passes == 2 && bits - digitBits + cellBits <= 32) {
    // Two digits whose second one fits beside the cell number: the first pass
    // reads the heights straight from the cells and leaves 32-bit records
    // (high digit << cellBits | cell); the second pass lists the cells in
    // order. The keys themselves (below 2^22) stay in the cell words.
    const uint32_t cellMask = (uint32_t{1} << cellBits) - 1;
    uint32_t* low = counts;
    uint32_t* high = counts + buckets;
    for (int32_t p = 1; p <= cellCount; ++p) {
      const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
      word[p] = key;
      ++low[key & digitMask];
      ++high[key >> digitBits];
    }
    uint32_t lowSum = 0, highSum = 0;
    for (uint32_t d = 0; d < buckets; ++d) {
      const uint32_t l = low[d], h = high[d];
      low[d] = lowSum;
      high[d] = highSum;
      lowSum += l;
      highSum += h;
    }
    uint32_t* records = sort32_.data();
    for (int32_t p = 1; p <= cellCount; ++p) {
      const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
      records[low[key & digitMask]++] = ((key >> digitBits) << cellBits) | static_cast<uint32_t>(p);
    }
    for (int32_t j = 0; j < cellCount; ++j) {
      const uint32_t record = records[j];
      cellOfRank[high[record >> cellBits]++] = record & cellMask;
    }
    return false;
  }

  uint64_t* from = sortA_.data();
  uint64_t* to = sortB_.data();
  for (int32_t p = 1; p <= cellCount; ++p) {
    const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
    from[p - 1] = (uint64_t{key} << 32) | static_cast<uint32_t>(p);
  }
  for (int i = 0; i < passes; ++i) {
    uint32_t* count = counts + static_cast<size_t>(i) * buckets;
    const int shift = 32 + i * digitBits;
    for (int32_t j = 0; j < cellCount; ++j) ++count[(from[j] >> shift) & digitMask];
  }

  for (int i = 0; i < passes; ++i) {
    uint32_t* count = counts + static_cast<size_t>(i) * buckets;
    uint32_t sum = 0;
    for (uint32_t d = 0; d < buckets; ++d) {
      const uint32_t here = count[d];
      count[d] = sum;
      sum += here;
    }
    const int shift = 32 + i * digitBits;
    for (int32_t j = 0; j < cellCount; ++j) {
      const uint64_t record = from[j];
      to[count[(record >> shift) & digitMask]++] = record;
    }
    std::swap(from, to);
  }

  for (int32_t j = 0; j < cellCount; ++j) {
    const uint64_t record = from[j];
    word[static_cast<uint32_t>(record)] = static_cast<uint32_t>(j);
    cellOfRank[j] = static_cast<uint32_t>(record);
    height[j] = static_cast<int32_t>(static_cast<uint32_t>(record >> 32) + base);
  }
  return true;
}

}  // namespace retention
