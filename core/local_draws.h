#pragma once
// A hot loop's copy of the runtime's generator. Working on a local copy keeps
// the generator state in registers (stores to the square cannot alias it); the
// copy is written back when the loop's scope ends, so the sequence of draws is
// exactly that of calling Rt.RandomInt each time.
#include <cstdint>

#include "runtime/runtime.h"

namespace core {

class LocalDraws {
 public:
  explicit LocalDraws(rt::Runtime& runtime) : runtime_(runtime), source_(runtime.Random()) {}
  ~LocalDraws() { runtime_.Random() = source_; }
  LocalDraws(const LocalDraws&) = delete;
  LocalDraws& operator=(const LocalDraws&) = delete;

  // Same value as Rt.RandomInt(k) for 1 <= k <= INT32_MAX; also takes k = 2^31.
  uint32_t Below(uint32_t k) { return source_.Below(k); }

 private:
  rt::Runtime& runtime_;
  rt::RandomSource source_;
};

}  // namespace core
