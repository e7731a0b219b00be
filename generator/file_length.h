#pragma once
// The square file's length estimate and the unit it is shown in.
#include <cstdint>
#include <string>

namespace generator {

// Bytes of `count` squares of order n with fields of `digits` characters: per
// square n lines of n fields with a separator each plus a two-character line
// end, and one empty line. Real arithmetic, so that any count gives a value.
double EstimateFileLength(int32_t order, int32_t digits, int64_t count);

struct ScaledLength {
  double value;
  std::string unit;  // "Bytes", "kB", "MB" or "GB"
};

// Divides by 1024 while the value is at least 1024, at most three times.
ScaledLength ScaleFileLength(double bytes);

}  // namespace generator
