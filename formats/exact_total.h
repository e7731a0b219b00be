#pragma once
// An exact running sum of retentions. One square of order 250 with numbers up
// to 2^31 - 2 holds about 1.3 * 10^14, and a run may make up to 2^63 squares,
// so the sum needs about 110 bits: it is kept in 128 bits and never wraps for
// any run the options allow. Partial sums (one per worker, say) merge with
// Add(const ExactTotal&). Its text is the Total line of a data file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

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

  // Decimal digits with a leading minus when negative, and back (nothing for
  // text that is not a whole number in range).
  std::string Text() const {
    const bool negative = sum_ < 0;
    __extension__ using UInt128 = unsigned __int128;
    UInt128 rest = negative ? -static_cast<UInt128>(sum_) : static_cast<UInt128>(sum_);
    std::string digits;
    do {
      digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
      rest /= 10;
    } while (rest != 0);
    return negative ? "-" + digits : digits;
  }
  static std::optional<ExactTotal> FromText(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 38) return std::nullopt;  // 10^38 < 2^127
    Int128 value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    ExactTotal total;
    total.sum_ = negative ? -value : value;
    return total;
  }

  friend constexpr bool operator==(const ExactTotal&, const ExactTotal&) = default;

 private:
  __extension__ using Int128 = __int128;
  Int128 sum_ = 0;
};

}  // namespace formats
