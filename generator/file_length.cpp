/*
 * Estimates the square file's size in bytes and scales it to a readable unit.
 */
#include "generator/file_length.h"

namespace generator {

double EstimateFileLength(int32_t order, int32_t digits, int64_t count) {
  const double n = order;
  // Order 25 with 3 digits: (25 * 4 + 2) * 25 + 2 = 2552 bytes per square.
  return ((n * (digits + 1) + 2) * n + 2) * static_cast<double>(count);
}

ScaledLength ScaleFileLength(double bytes) {
  ScaledLength length{bytes, "Bytes"};
  // Each step only after the one before it.
  static constexpr const char* kUnits[] = {"kB", "MB", "GB"};
  for (const char* unit : kUnits) {
    // 255200 bytes stop after one division, at about 249.2 kB.
    if (length.value < 1024) break;
    length.value /= 1024;
    length.unit = unit;
  }
  return length;
}

}  // namespace generator
