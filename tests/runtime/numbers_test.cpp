// Number texts of the runtime and the reading of typed numbers.
#include "runtime/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace {

// The two ends of the range matter most here: INT64_MIN has no positive counterpart in int64_t, so
// text made by negating the value first would overflow on it.
TEST(IntText, PlainDigits) {
  const struct { int64_t value; const char* text; } cases[] = {
      {0, "0"}, {7, "7"}, {-42, "-42"}, {1000000, "1000000"},
      {INT64_MAX, "9223372036854775807"}, {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::IntText(c.value), c.text) << c.value;
}

TEST(PadNumber, RightAlignedNeverCut) {
  // Width is a minimum, and the sign counts towards it: -5 in 3 gets one blank, while -1234 in 2
  // comes out whole. A width of zero or less adds no padding.
  const struct { int64_t value; int width; const char* text; } cases[] = {
      {5, 3, "  5"},   {-5, 3, " -5"},   {123, 3, "123"},   {12345, 3, "12345"},
      {-1234, 2, "-1234"}, {0, 0, "0"}, {7, -4, "7"},     {42, 6, "    42"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::PadNumber(c.value, c.width), c.text) << c.value << " in " << c.width;
    // Appending gives the same field behind what the text already holds.
    std::string row = "|";
    // The "|" already in the row must not count towards the width: 5 in 3 gives "|  5", with both
    // blanks still there.
    rt::AppendPadded(row, c.value, c.width);
    EXPECT_EQ(row, std::string("|") + c.text) << c.value << " in " << c.width;
  }
}

TEST(DigitCount, DecimalDigits) {
  // Zero counts as one digit, and the pairs 9 and 10, 99 and 100, 9999999 and 10000000 pin the
  // steps where the count goes up.
  const std::pair<int64_t, int> cases[] = {{0, 1},  {9, 1},       {10, 2},         {99, 2},
                                           {100, 3}, {625, 3},    {1000, 4},       {9999999, 7},
                                           {10000000, 8}, {2147483647, 10}};
  for (auto [value, digits] : cases) EXPECT_EQ(rt::DigitCount(value), digits) << value;
}

TEST(FixedNumber, RoundedRightAlignedNeverCut) {
  // Width covers sign, point and decimals together: 2.5 with two decimals is the four characters
  // "2.50", so width 8 puts four blanks before it. Where a minus is dropped, a blank takes its
  // column.
  const struct { double value; int width, decimals; const char* text; } cases[] = {
      {2.5, 8, 2, "    2.50"},
      {3.14159, 0, 3, "3.142"},
      {-1.005, 7, 1, "   -1.0"},
      {1234567.891, 4, 2, "1234567.89"},
      {0.125, 5, 0, "    0"},
      {2.5, 1, 0, "2"},     // round half to even on the exact binary value
      {-0.001, 6, 2, "  0.00"},  // rounds to zero: no minus
      {1e20, 0, 1, "100000000000000000000.0"},
      {12.0, 6, -3, "    12"},  // negative decimals count as none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::FixedNumber(c.value, c.width, c.decimals), c.text)
        << c.value << " " << c.width << " " << c.decimals;
  }
}

TEST(RealText, PlainDecimalNeverAnExponent) {
  // Whole numbers past 2^53 come out as the exact value the double holds.
  const std::string oneE300 =
      "100000000000000005250476025520442024870446858110815915491585411551180245798890819578637137508044786404370444383288387817694252323536043057564479218478"
      "6706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160";
  // 5e-324 has its 5 in the 324th decimal place, so 323 zeros stand between the point and the
  // digit.
  const std::string smallest = "0." + std::string(323, '0') + "5";
  const struct { double value; std::string text; } cases[] = {
      {15, "15"},          {12.5, "12.5"},          {-3, "-3"},
      {0, "0"},            {-0.0, "0"},             {0.1, "0.1"},
      {-0.1, "-0.1"},      {1.0 / 3, "0.3333333333333333"},
      // Round numbers, which the shortest text would write with an exponent.
      {100000, "100000"},  {-100000, "-100000"},    {1e6, "1000000"},
      {6.22e8, "622000000"}, {621500000, "621500000"}, {2e10, "20000000000"},
      {1e15, "1000000000000000"}, {-1e15, "-1000000000000000"},
      {9007199254740992.0, "9007199254740992"},     // 2^53
      {-9007199254740992.0, "-9007199254740992"},
      {9007199254740991.0, "9007199254740991"},
      {1152921504606846976.0, "1152921504606846976"},  // 2^60
      {123456789012.0, "123456789012"},
      {1e-7, "0.0000001"}, {-1e-7, "-0.0000001"},   {2.5e-10, "0.00000000025"},
      {1234.5e-8, "0.000012345"},
      {1e300, oneE300},    {5e-324, smallest},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::RealText(c.value), c.text) << c.value;
}

TEST(RealText, ReadsBackExactly) {
  // Random doubles over the whole range, and random integers up to 2^53.
  std::mt19937_64 random(12345);
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double value;
    // Copying raw bits spreads the values over all exponents, so tiny and huge numbers turn up as
    // often as ordinary ones.
    std::memcpy(&value, &bits, sizeof value);
    // Bit patterns for infinities and NaN have no decimal text to read back.
    if (!std::isfinite(value)) continue;
    const std::string text = rt::RealText(value);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    const auto back = rt::TextValue(text);
    // ASSERT stops the test here, because reading an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, value) << text;
  }
  // Whole numbers with trailing zeros, of every magnitude up to 2^53.
  for (int i = 0; i < 20000; ++i) {
    // The first shift leaves 53 bits, and the second drops 0 to 52 more, so short and long numbers
    // both occur.
    int64_t whole = static_cast<int64_t>(random() >> 11) >> (random() % 53);
    // The limit is 900719925474099, and ten times that is 9007199254740990, still below 2^53. So
    // the cast to double below is exact, and std::to_string gives the expected text.
    for (uint64_t zeros = random() % 16; zeros > 0 && whole <= (int64_t{1} << 53) / 10; --zeros)
      whole *= 10;
    if (i & 1) whole = -whole;
    EXPECT_EQ(rt::RealText(static_cast<double>(whole)), std::to_string(whole));
  }
  for (int i = 0; i < 20000; ++i) {
    // Subtracting 2^52 centres the 53-bit value on zero, giving both signs from -2^52 to 2^52 - 1.
    const auto whole = static_cast<double>(static_cast<int64_t>(random() >> 11) - (int64_t{1} << 52));
    const std::string text = rt::RealText(whole);
    EXPECT_EQ(text.find_first_of(".e"), std::string::npos) << text;
    // An empty optional never equals a number, so a text that fails to read is reported here
    // without a separate check.
    EXPECT_EQ(rt::TextValue(text), whole) << text;
  }
}

TEST(PrintNumberText, SignPositionDigitsTrailingBlank) {
  // The braces fix the argument's type as int64_t, which keeps the whole-number cases apart from
  // the double ones below.
  EXPECT_EQ(rt::PrintNumberText(int64_t{15}), " 15 ");
  EXPECT_EQ(rt::PrintNumberText(int64_t{-3}), "-3 ");
  EXPECT_EQ(rt::PrintNumberText(int64_t{0}), " 0 ");
  EXPECT_EQ(rt::PrintNumberText(INT64_MIN), "-9223372036854775808 ");
  EXPECT_EQ(rt::PrintNumberText(12.5), " 12.5 ");
  EXPECT_EQ(rt::PrintNumberText(-0.25), "-0.25 ");
  EXPECT_EQ(rt::PrintNumberText(225.0), " 225 ");
  // Negative zero gets a blank in the sign position, like any value that is not negative.
  EXPECT_EQ(rt::PrintNumberText(-0.0), " 0 ");
  EXPECT_EQ(rt::PrintNumberText(100000.0), " 100000 ");
  EXPECT_EQ(rt::PrintNumberText(-1e-7), "-0.0000001 ");
}

TEST(TextValue, AcceptsWhatAPersonTypes) {
  // Blanks and tabs around the number are skipped, and digits may be missing on one side of the
  // point. The 18-digit case has no exact double, so the reading must round to the same neighbour
  // as the compiler's literal.
  const struct { const char* text; double value; } cases[] = {
      {"12.5", 12.5}, {"-3", -3},    {" 7", 7},        {"7 ", 7},     {"\t8\t", 8},
      {"1e3", 1000},  {"1E3", 1000}, {"2.5e-2", 0.025}, {"-1e+2", -100}, {".5", 0.5},
      {"5.", 5},      {"+4", 4},     {"007", 7},       {"0", 0},      {"-0", 0},
      {"1.7976931348623157e308", DBL_MAX}, {"123456789012345678", 123456789012345678.0},
  };
  for (const auto& c : cases) {
    const auto value = rt::TextValue(c.text);
    ASSERT_TRUE(value.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
  }
}

TEST(TextValue, RejectsEverythingElse) {
  // Several of these, such as "inf", "nan" and "0x10", are accepted by strtod. Values out of range
  // fail in both directions: 1e400 does not become infinity, nor 1e-400 zero. A newline is refused
  // even at the edge, unlike a tab.
  const char* cases[] = {
      "",    " ",     "abc",  "inf",  "-inf", "nan",   "NaN",  "infinity", "0x10", "1e",
      "1e+", "e3",    ".",    "-",    "+",    "--1",   "+-1",  "1.2.3",    "12,5", "1 000",
      "3a",  "a3",    "1e400", "-1e400", "1e-400", "1..2", "12.5%", "\n", "1\n2",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(rt::TextValue(text).has_value()) << '"' << text << '"';
  }
}

TEST(ReplaceAll, EveryOccurrence) {
  // Matches are taken from the left without overlap: "aaaa" holds "aa" at 0 and 2, hence "bb". An
  // empty search text leaves the input as it is; it would otherwise match at each position.
  const struct { const char* text; const char* find; const char* with; const char* result; } cases[] = {
      {"14:05:09", ":", "-", "14-05-09"},
      {"12,5", ",", ".", "12.5"},
      {"1 000 000", " ", "", "1000000"},
      {"aaaa", "aa", "b", "bb"},
      {"abc", "x", "y", "abc"},
      {"abc", "", "y", "abc"},
      {"", "a", "b", ""},
      {"aXbXc", "X", "XX", "aXXbXXc"},  // the replacement is not searched again
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::ReplaceAll(c.text, c.find, c.with), c.result) << c.text;
  }
}

}  // namespace
