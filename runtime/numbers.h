#pragma once
// Number texts of the window runtime. All are plain functions of their
// arguments; none depends on a window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Plain decimal digits, a minus sign when negative, no blanks: "-42".
std::string IntText(int64_t value);
// The value's digits right-aligned in a field of `width` characters, blanks on
// the left; never cut when the digits need more room.
std::string PadNumber(int64_t value, int width);
// Appends the value as PadNumber gives it, without building a temporary text
// (for rows of a square printed or written field by field).
void AppendPadded(std::string& text, int64_t value, int width);
// Decimal digits of a value >= 0: 1 for 0..9, 2 for 10..99.
int DigitCount(int64_t value);
// A real with `decimals` digits after the point (rounded), right-aligned in a
// field of `width` characters, never cut: FixedNumber(2.5, 8, 2) == "    2.50".
std::string FixedNumber(double value, int width, int decimals);
// Plain decimal text (no exponent) with the fewest digits that read back to
// exactly the same double; integral values have no decimal point ("15",
// "12.5", "-3", "100000", "0.0000001"); negative zero gives "0".
std::string RealText(double value);
// The window's number format for PrintNumber: a sign position (blank or
// minus), the digits as RealText gives them, and one trailing blank: " 15 ", "-3 ".
std::string PrintNumberText(double value);
std::string PrintNumberText(int64_t value);
// Reads what a person types as a number: optional blanks around it, an optional
// sign, digits with an optional decimal point and exponent ("12.5", "-3", " 7",
// "1e3"). Empty text, other characters, "inf", "nan" and values outside a
// double's range give no value.
std::optional<double> TextValue(std::string_view text);
// Every occurrence of `find` (not empty) replaced by `replacement`.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);

}  // namespace rt
