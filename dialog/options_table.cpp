#include "dialog/options_table.h"

#include <algorithm>
#include <cmath>

namespace dialog {

int64_t RoundClamped(double value, int64_t lo, int64_t hi, Rounding rounding) {
  if (std::isnan(value)) value = 0;
  const double rounded = rounding == Rounding::HalfToEven ? std::nearbyint(value) : std::round(value);
  // 2^63 is exact in a double; anything at or above it is past int64.
  if (rounded >= 9223372036854775808.0) return hi;
  if (rounded < -9223372036854775808.0) return lo;
  return std::clamp(static_cast<int64_t>(rounded), lo, hi);
}

}  // namespace dialog
