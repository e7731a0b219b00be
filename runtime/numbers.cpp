#include "runtime/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace rt {
namespace {

// Room for any int64.
constexpr int kShortBuffer = 32;
// Room for any finite double in plain decimal notation: 309 integer digits for
// the largest, "0." and 340 places for the smallest, and a sign.
constexpr int kPlainRealBuffer = 352;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Negative zero prints as "0": a window or a file showing "-0" would only puzzle.
double WithoutNegativeZero(double value) { return value == 0 ? 0.0 : value; }

// True when `text` is a plain decimal number: [+-] digits [. digits] [e [+-] digits],
// with at least one digit before the exponent. Rejects "inf", "nan", hex and
// anything std::from_chars would read only in part.
bool IsDecimalNumber(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == n;
}

// Puts `digits` right-aligned into a field of `width`, never cutting.
std::string RightAligned(std::string_view digits, int width) {
  std::string out;
  const size_t field = width > 0 ? static_cast<size_t>(width) : 0;
  if (digits.size() < field) out.assign(field - digits.size(), ' ');
  out.append(digits);
  return out;
}

std::string SignedFieldText(std::string_view text) {
  // A sign position (blank or minus), the digits, one trailing blank.
  std::string out;
  out.reserve(text.size() + 2);
  if (!text.empty() && text.front() == '-') {
    out.append(text);
  } else {
    out.push_back(' ');
    out.append(text);
  }
  out.push_back(' ');
  return out;
}

}  // namespace

std::string IntText(int64_t value) {
  char buffer[kShortBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string PadNumber(int64_t value, int width) {
  char buffer[kShortBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return RightAligned(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), width);
}

void AppendPadded(std::string& text, int64_t value, int width) {
  char buffer[kShortBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (auto count = result.ptr - buffer; count < width; ++count) text.push_back(' ');
  text.append(buffer, result.ptr);
}

int DigitCount(int64_t value) {
  int digits = 1;
  while (value >= 10) value /= 10, ++digits;
  return digits;
}

std::string FixedNumber(double value, int width, int decimals) {
  if (!std::isfinite(value)) return RightAligned(RealText(value), width);
  decimals = std::clamp(decimals, 0, 340);
  // The largest double has 309 integer digits; add sign, point and decimals.
  std::string buffer(static_cast<size_t>(decimals) + 320, '\0');
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
  // A negative value that rounds to zero shows as zero, without the minus.
  if (!buffer.empty() && buffer.front() == '-' &&
      buffer.find_first_not_of("-0.") == std::string::npos) {
    buffer.erase(0, 1);
  }
  return RightAligned(buffer, width);
}

std::string RealText(double value) {
  // The fixed format with no precision gives the fewest significant digits
  // that read back exactly, never an exponent: 100000 stays "100000" and
  // 1e-7 becomes "0.0000001". A whole number comes out as the exact integer
  // the double holds.
  char buffer[kPlainRealBuffer];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, WithoutNegativeZero(value),
                                    std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string PrintNumberText(double value) { return SignedFieldText(RealText(value)); }

std::string PrintNumberText(int64_t value) { return SignedFieldText(IntText(value)); }

std::optional<double> TextValue(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (!IsDecimalNumber(text)) return std::nullopt;
  // std::from_chars takes a minus but no plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string ReplaceAll(std::string_view text, std::string_view find,
                       std::string_view replacement) {
  if (find.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t hit = text.find(find); hit != std::string_view::npos;
       hit = text.find(find, start)) {
    out.append(text.substr(start, hit - start));
    out.append(replacement);
    start = hit + find.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace rt
