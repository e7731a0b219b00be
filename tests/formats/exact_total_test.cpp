// The survey's exact total: sums past 64 bits, merged partial sums, and the
// average taken from the exact sum.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "formats/exact_total.h"

namespace {

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

struct SumCase {
  const char* name;
  std::vector<int64_t> values;
  int64_t highWord;
  uint64_t lowWord;
};

TEST(ExactTotal, CarriesPastSixtyFourBits) {
  const SumCase cases[] = {
      {"empty", {}, 0, 0},
      {"small", {5, 7, 0}, 0, 12},
      {"one below the carry", {kMax64, kMax64, 1}, 0, ~uint64_t{0}},
      {"carry", {kMax64, kMax64, 2}, 1, 0},
      {"three largest", {kMax64, kMax64, kMax64}, 1, (uint64_t{1} << 63) - 3},
  };
  for (const SumCase& c : cases) {
    formats::ExactTotal total;
    for (const int64_t v : c.values) total.Add(v);
    EXPECT_EQ(total.HighWord(), c.highWord) << c.name;
    EXPECT_EQ(total.LowWord(), c.lowWord) << c.name;
  }
}

TEST(ExactTotal, MergedPartialSumsEqualOneSum) {
  // Values of a maximal order-250 square and of small ones, split unevenly.
  const int64_t big = int64_t{2147483646} * 248 * 248;
  std::vector<int64_t> values;
  for (int i = 0; i < 200000; ++i) values.push_back(i % 3 == 0 ? big : i);
  formats::ExactTotal whole;
  for (const int64_t v : values) whole.Add(v);
  formats::ExactTotal parts[3];
  for (size_t i = 0; i < values.size(); ++i) parts[i % 7 == 0 ? 0 : i % 2 + 1].Add(values[i]);
  formats::ExactTotal merged;
  for (const formats::ExactTotal& part : parts) merged.Add(part);
  EXPECT_EQ(merged, whole);
  EXPECT_NE(merged, parts[0]);
}

TEST(ExactTotal, AverageComesFromTheExactSum) {
  struct Case {
    const char* name;
    std::vector<int64_t> values;
    int64_t count;
    double average;
  };
  const Case cases[] = {
      {"no squares", {}, 0, 0.0},
      {"no squares but a sum", {9}, 0, 0.0},
      {"half", {3, 4}, 2, 3.5},
      {"third", {1}, 3, 1.0 / 3.0},
      // (2^64 + 534918) / 6 rounded once; dividing the sum rounded to a double
      // gives 3.074457345618348e18, one step too high.
      {"past 64 bits", {kMax64, kMax64, 2, 534918}, 6, 3.0744573456183475e18},
      {"largest mean", {kMax64, kMax64, kMax64, kMax64}, 4, static_cast<double>(kMax64)},
  };
  for (const Case& c : cases) {
    formats::ExactTotal total;
    for (const int64_t v : c.values) total.Add(v);
    EXPECT_EQ(total.Average(c.count), c.average) << c.name;
  }
}

}  // namespace
