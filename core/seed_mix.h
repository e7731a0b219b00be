#pragma once
// The splitmix64 finaliser: spreads a seed's bits so that neighbouring inputs
// (run seeds, block numbers, attempts, lines) give unrelated generators.
#include <cstdint>

namespace core {

inline uint64_t MixSeed(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace core
