#pragma once
// Fast seedable generator behind RandomInt: xoshiro256** with a multiply-shift
// bounded draw (Lemire's method, with its rare rejection step so that every
// value of 0..k-1 is exactly equally likely).
#include <cstdint>

namespace rng {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }

  void Seed(uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the four state words.
    for (uint64_t& word : state_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word = z ^ (z >> 31);
    }
  }

  uint64_t Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  // Uniform in [0, 1), on the 53 bits of a double.
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  // Puts items[0..count) in a uniformly random order (Fisher-Yates).
  template <class T>
  void Shuffle(T* items, uint32_t count) {
    for (uint32_t i = count; i >= 2; --i) {
      const uint32_t j = Below(i);
      const T kept = items[i - 1];
      items[i - 1] = items[j];
      items[j] = kept;
    }
  }

  // Uniform in 0..k-1 for k >= 1.
  uint32_t Below(uint32_t k) {
    uint64_t m = (Next() >> 32) * uint64_t{k};
    uint32_t low = static_cast<uint32_t>(m);
    if (low < k) [[unlikely]] {
      const uint32_t threshold = static_cast<uint32_t>(-k) % k;
      while (low < threshold) {
        m = (Next() >> 32) * uint64_t{k};
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<uint32_t>(m >> 32);
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t state_[4];
};

}  // namespace rng
