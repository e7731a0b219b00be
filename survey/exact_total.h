#pragma once
// An exact running sum of retentions. One square of order 250 with numbers up
// to 2^31 - 2 holds about 1.3 * 10^14, and a run may make up to 2^63 squares,
// so the sum needs about 110 bits: it is kept in 128 bits and never wraps for
// any run the options allow. Partial sums (one per worker, say) merge with
// Add(const ExactTotal&).
#include <cstdint>

namespace survey {

class ExactTotal {
 public:
  constexpr ExactTotal() = default;
  constexpr explicit ExactTotal(int64_t value) : sum_(value) {}

  constexpr void Add(int64_t value) { sum_ += value; }
  constexpr void Add(const ExactTotal& other) { sum_ += other.sum_; }

  // The sum to the nearest double.
  double ToDouble() const { return static_cast<double>(sum_); }

  // The sum divided by `count`, 0 for no squares. The integer part is exact
  // and only the fraction is rounded, so the mean of a huge run keeps its
  // digits where a double division of two rounded values would not.
  double Average(int64_t count) const {
    if (count <= 0) return 0.0;
    const Int128 quotient = sum_ / count;
    const Int128 remainder = sum_ % count;
    return static_cast<double>(quotient) +
           static_cast<double>(remainder) / static_cast<double>(count);
  }

  // The sum as 64-bit words, high word signed (for comparisons and tests).
  constexpr int64_t HighWord() const { return static_cast<int64_t>(sum_ >> 64); }
  constexpr uint64_t LowWord() const { return static_cast<uint64_t>(sum_); }

  friend constexpr bool operator==(const ExactTotal&, const ExactTotal&) = default;

 private:
  __extension__ using Int128 = __int128;
  Int128 sum_ = 0;
};

}  // namespace survey
