#pragma once
// The scratch of the rounds of line balancing (core/line_rounds.cpp).
//
// RoundLine: one task's line generator, its pair differences and what it
// did, on a cache line of its own, since the tasks of a round run on
// different threads.
#include <cstdint>
#include <vector>

#include "rng/random_source.h"

namespace core {

struct alignas(64) RoundLine {
  rng::RandomSource random;
  std::vector<int64_t> diff;  // 0..n-1
  uint64_t draws = 0;
  int32_t target = 0;  // the line balanced (from 1)
  bool balanced = false;
};

// An open line and its excess (sum minus MagicSum) at the start of a round,
// sorted by excess, ties by line number.
struct OpenLine {
  int64_t excess = 0;
  int32_t line = 0;
  bool operator<(const OpenLine& other) const {
    return excess != other.excess ? excess < other.excess : line < other.line;
  }
};

}  // namespace core
