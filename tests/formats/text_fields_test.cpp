// The number forms and line splitting every file reader shares.
#include "formats/text_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using formats::PaddedWholeNumber;
using formats::SeedNumber;
using formats::WholeNumber;
using formats::WholeRealNumber;

// The forms widen from left to right: plain digits with an optional minus, then leading spaces
// too, then also trailing spaces, a plus sign and an exponent, provided the value is whole.
TEST(TextFields, EachNumberFormAcceptsOnlyItsOwnText) {
  struct Case {
    const char* text;
    std::optional<int64_t> whole, padded, real;
  };
  // The real form stops at 2^53 = 9007199254740992, beyond which a double cannot hold every whole
  // number; the integer forms still take 9007199254740994. 2^63 is one too many for int64_t and is
  // refused by all three.
  const Case cases[] = {
      {"42", 42, 42, 42},
      {"-7", -7, -7, -7},
      {"  225", std::nullopt, 225, 225},
      {"225 ", std::nullopt, std::nullopt, 225},
      {"+5", std::nullopt, std::nullopt, 5},
      {"1e+06", std::nullopt, std::nullopt, 1000000},
      {"2.5", std::nullopt, std::nullopt, std::nullopt},
      {"9007199254740992", 9007199254740992, 9007199254740992, 9007199254740992},
      {"9007199254740994", 9007199254740994, 9007199254740994, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt, std::nullopt},
      {"12x", std::nullopt, std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make blank and padded texts visible in a failure message.
    EXPECT_EQ(WholeNumber(c.text), c.whole) << '"' << c.text << '"';
    EXPECT_EQ(PaddedWholeNumber(c.text), c.padded) << '"' << c.text << '"';
    EXPECT_EQ(WholeRealNumber(c.text), c.real) << '"' << c.text << '"';
  }
}

TEST(TextFields, SeedsAreTheWholeUnsignedRange) {
  EXPECT_EQ(SeedNumber("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(SeedNumber("0"), 0u);
  // 2^64 must be refused, not wrapped to 0, and "-1" must not turn into the largest seed, as
  // strtoull would make it.
  for (const char* bad : {"18446744073709551616", "-1", " 5", "5 ", "1e3", ""})
    EXPECT_FALSE(SeedNumber(bad)) << '"' << bad << '"';
}

TEST(TextFields, LinesEndInEitherFormAndFieldsAreTrimmed) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(formats::FileLines("a\r\nb\n\r\nc"), (Lines{"a", "b", "", "c"}));
  // A final line end closes its line and opens no new one, so two ends give two lines.
  EXPECT_EQ(formats::FileLines("a\n\n"), (Lines{"a", ""}));
  EXPECT_EQ(formats::FileLines(""), Lines{});
  // A leading comma yields an empty first field, so the numbers start at index 1.
  EXPECT_EQ(formats::TrimmedFields(" , 1,16 \r"), (Lines{"", "1", "16"}));
  EXPECT_EQ(formats::NamedField("Order,15", "Order"), std::optional<std::string_view>("15"));
  // A name with an empty value is found; without the comma, as in the last check, it is not.
  EXPECT_EQ(formats::NamedField("Order,", "Order"), std::optional<std::string_view>(""));
  EXPECT_FALSE(formats::NamedField("Orders,15", "Order"));
  EXPECT_FALSE(formats::NamedField("Order", "Order"));
}

}  // namespace
