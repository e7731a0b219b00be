#pragma once
// One task's scratch in a round of line balancing: the line's own generator,
// its pair differences and what it did. On a cache line of its own, since the
// tasks of a round run on different threads.
#include <cstdint>
#include <vector>

#include "runtime/random.h"

namespace core {

struct alignas(64) RoundLine {
  rt::RandomSource random;
  std::vector<int64_t> diff;  // 0..n-1
  uint64_t draws = 0;
  bool balanced = false;
};

}  // namespace core
