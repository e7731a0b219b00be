// WaterLevels: the flood without a queue, for squares whose keys are sorted
// (ranked wide heights) or are a permutation of 0..N-1 (consecutive numbers).
#include "retention/water_levels.h"

#include <algorithm>
#include <cstring>

#include "retention/flood_words.h"

namespace retention {

// Sets each cell word to its key and sorted_[key] to the cell; whether the
// keys 0..N-1 are all different.
bool WaterLevels::IsPermutation(uint32_t* word, const int32_t* cells, uint32_t base) {
  const int32_t cellCount = cellCount_;
  uint32_t* cellOfKey = sorted_.data();
  uint64_t* seen = seenKeys_.data();
  const size_t seenWords = seenKeys_.size();
  std::fill(seen, seen + seenWords, 0);
  for (int32_t p = 1; p <= cellCount; ++p) {
    const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
    word[p] = key;
    cellOfKey[key] = static_cast<uint32_t>(p);
    seen[key >> 6] |= uint64_t{1} << (key & 63);
  }
  // N different keys below N fill the first N bits.
  uint64_t missing = 0;
  const size_t full = static_cast<size_t>(cellCount) / 64;
  for (size_t i = 0; i < full; ++i) missing |= ~seen[i];
  const uint32_t rest = static_cast<uint32_t>(cellCount) % 64;
  if (rest != 0) missing |= ~seen[full] & ((uint64_t{1} << rest) - 1);
  return missing == 0;
}

// Flood over the cells in ascending order of key (sorted_), the words holding
// the keys. A cell that has been reached when its turn comes is taken at its
// own key z (its taken neighbour is lower, so that is its level), and every
// unreached neighbour of a cell taken at z whose key is at most z floods at z
// through a stack. A cell still unreached at its turn is flooded later, at a
// higher level; a cell of a repeated key may be taken twice at the same
// level, which changes nothing. The words keep their keys and gain the
// reached bit, and a flooded cell's word takes the key of its level, so the
// random accesses touch the words alone; a last pass writes WaterLevel. The
// neighbour tests have no branch: a neighbour is always marked and written on
// the stack, and the stack grows only when it floods. Nine in ten takings of
// random squares flood nothing, so the stack is tested once before its loop.
// Ranked: key k stands for rankHeight_[k]; otherwise for k + base.
template <bool Ranked>
void WaterLevels::SweepFlood(uint32_t* word, uint32_t base) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  const uint32_t* sorted = sorted_.data();
  uint32_t* stack = stack_.data();
  int32_t* level = WaterLevel.data();
  const int32_t* height = rankHeight_.data();

  // Border cells are reached from the start and taken at their own key.
  for (int32_t c = 1; c <= n; ++c) {
    word[c] |= kReached;
    word[cellCount - n + c] |= kReached;
  }
  for (int32_t p = n + 1; p < cellCount - n; p += n) {
    word[p] |= kReached;
    word[p + n - 1] |= kReached;
  }

  for (const uint32_t* next = sorted; next != sorted + cellCount; ++next) {
    // The list runs on past its end with cell 1, for these look-aheads.
    __builtin_prefetch(word + next[kSweepAhead]);
    int32_t c = static_cast<int32_t>(*next);
    const uint32_t w = word[c];
    if (w < kReached) continue;
    const uint32_t z = w & kValue;
    uint32_t top = 0;
    auto visit = [&](int32_t q) {
      const uint32_t v = word[q];
      word[q] = v | kReached;
      stack[top] = static_cast<uint32_t>(q);
      top += v <= z;
    };
    visit(c - 1);
    visit(c + 1);
    visit(c - n);
    visit(c + n);
    if (__builtin_expect(top != 0, 0)) {
      do {
        c = static_cast<int32_t>(stack[--top]);
        word[c] = w;
        visit(c - 1);
        visit(c + 1);
        visit(c - n);
        visit(c + n);
      } while (top != 0);
    }
  }
  if constexpr (Ranked) {
    for (int32_t p = 1; p <= cellCount; ++p) level[p] = height[word[p] & kValue];
  } else {
    for (int32_t p = 1; p <= cellCount; ++p) {
      level[p] = static_cast<int32_t>((word[p] & kValue) + base);
    }
  }
}

template void WaterLevels::SweepFlood<false>(uint32_t* word, uint32_t base);
template void WaterLevels::SweepFlood<true>(uint32_t* word, uint32_t base);

}  // namespace retention
