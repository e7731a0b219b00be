#pragma once
// A hot loop's copy of the square's generator. Working on a local copy keeps
// the generator state in registers (stores to the square cannot alias it); the
// copy is written back when the loop's scope ends (also when a poll ends the
// program by unwinding), so the sequence of draws is exactly that of drawing
// from the source itself. Polls never draw, so they need no write-back first.
#include <cstdint>

#include "rng/random_source.h"

namespace core {

class LocalDraws {
 public:
  explicit LocalDraws(rng::RandomSource& source) : target_(source), source_(source) {}
  ~LocalDraws() { target_ = source_; }
  LocalDraws(const LocalDraws&) = delete;
  LocalDraws& operator=(const LocalDraws&) = delete;

  // Uniform in 0..k-1 for 1 <= k <= 2^31.
  uint32_t Below(uint32_t k) { return source_.Below(k); }

 private:
  rng::RandomSource& target_;
  rng::RandomSource source_;
};

}  // namespace core
