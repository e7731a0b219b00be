#include "runtime/numbers.h"

namespace rt {

std::string IntText(int64_t) { return {}; }
std::string PadNumber(int64_t, int) { return {}; }
std::string FixedNumber(double, int, int) { return {}; }
std::string RealText(double) { return {}; }
std::string PrintNumberText(double) { return {}; }
std::string PrintNumberText(int64_t) { return {}; }
std::optional<double> TextValue(std::string_view) { return std::nullopt; }
std::string ReplaceAll(std::string_view text, std::string_view, std::string_view) {
  return std::string(text);
}

}  // namespace rt
