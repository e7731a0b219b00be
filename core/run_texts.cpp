/*
 * Formats a run's closing lines as strings; seconds are rounded to hundredths first, so 1.2549
 * becomes 1.25.
 */
#include "core/run_texts.h"

#include <cmath>

#include "runtime/numbers.h"

namespace core {

std::string DoneLine(double seconds) {
  return " Calculation time in s: " + rt::PrintNumberText(std::round(seconds * 100.0) / 100.0) +
         "  ** Done **";
}

std::string SeedLine(uint64_t seed) { return " Seed: " + std::to_string(seed); }

}  // namespace core
