// Histogram classes: the class width from the largest possible retention, the
// class of each retention, the first-square and equal-retention rules, and
// the range of classes the data file lists.
#include <algorithm>
#include <limits>

#include "survey_test_support.h"

namespace survey_test {
namespace {

struct WidthCase {
  int order;
  int32_t low, high;  // random numbers, so that any range can be chosen
  int64_t bound, width;
};

class ClassWidth : public SurveyFlow, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ClassWidth, FollowsTheSeriesAndFitsTheBound) {
  const WidthCase& c = GetParam();
  survey::Tarnquist& p = Program();
  p.Square.Order = c.order;
  p.Square.LowNumber = c.low;
  p.Square.HighNumber = c.high;
  p.SetHistogramClasses();
  EXPECT_EQ(p.Run.RetentionBound, c.bound);
  EXPECT_EQ(p.Run.ClassWidth, c.width);
  EXPECT_EQ(p.Run.TopClass, c.bound / c.width + 1);
  EXPECT_EQ(p.Run.RetentionHistogram.size(), static_cast<size_t>(p.Run.TopClass) + 1);
  // The largest retention falls into the top class or below.
  const int64_t top = c.width == 1 ? c.bound : (c.bound + 1) / c.width;
  EXPECT_LE(top, p.Run.TopClass);
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Bounds, ClassWidth,
    ::testing::Values(
        WidthCase{15, 1, 225, 224 * 169, 5},   // the defaults: m = 5
        WidthCase{3, 0, 10000, 10000, 1},
        WidthCase{3, 0, 10001, 10001, 2},       // m = 2
        WidthCase{3, 0, 30000, 30000, 5},       // m = 4
        WidthCase{3, 0, 45000, 45000, 5},       // 4.5 rounds to 4: m = 5
        WidthCase{3, 0, 55000, 55000, 10},      // 5.5 rounds to 6: m = 7
        WidthCase{3, 0, 50000, 50000, 10},      // m = 6
        WidthCase{3, 0, 100000, 100000, 20},    // m = 11
        WidthCase{3, 5, 5 + 9999, 9999, 1},
        WidthCase{4, 0, 2500, 10000, 1},
        // Beyond 32 bits: (2^31 - 2) * 248^2 / 10000 is about 1.3e10.
        WidthCase{250, 0, kMax - 1, int64_t{kMax - 1} * 248 * 248, 20000000000}),
    [](const auto& test) {
      return "Order" + std::to_string(test.param.order) + "Bound" + std::to_string(test.param.bound);
    });

// Order-3 squares of a chosen retention: a wall of 99 around a centre 99 - r.
void RecordRetention(survey::Tarnquist& p, int32_t retention, int32_t mark) {
  for (int q = 1; q <= 9; ++q) p.Square.Cells[q] = 99;
  p.Square.Cells[5] = 99 - retention;
  p.Square.Cells[1] = mark;  // a corner tells the squares apart and holds no water
  p.Water.ComputeWaterLevels(p.Square.Cells.data());
  p.RecordSquareResult();
}

class Recording : public SurveyFlow {
 protected:
  void SetUp() override {
    survey::SurveyOptions o;
    o.NumbersChoice = 1;
    o.OrderEntry = 3;
    o.LowEntry = 0;
    o.HighEntry = 100;
    o.ShowChoice = 0;
    Program().SetRunParameters(survey::Tarnquist::DeriveRunParameters(o));
    Program().PrepareRun();
  }
};

TEST_F(Recording, ClassOfEachRetention) {
  survey::Tarnquist& p = Program();
  struct Case {
    int64_t width;
    int32_t retention;
    size_t k;
  };
  const Case cases[] = {{5, 0, 0}, {5, 3, 0}, {5, 4, 1}, {5, 8, 1}, {5, 9, 2},
                        {1, 37, 37}, {1, 0, 0}, {2, 1, 1}, {2, 2, 1}, {2, 3, 2}};
  for (const Case& c : cases) {
    p.Run.ClassWidth = c.width;
    p.Run.RetentionHistogram.assign(100, 0);
    RecordRetention(p, c.retention, 1);
    for (size_t k = 0; k < 100; ++k)
      EXPECT_EQ(p.Run.RetentionHistogram[k], k == c.k ? 1 : 0)
          << "width " << c.width << " retention " << c.retention << " class " << k;
  }
}

TEST_F(Recording, FirstSquareIsBothExtremesAndTiesKeepTheEarliest) {
  survey::Tarnquist& p = Program();
  RecordRetention(p, 5, 1);
  EXPECT_EQ(p.Run.MaxRetention, 5);
  EXPECT_EQ(p.Run.MinRetention, 5);
  EXPECT_EQ(p.Run.MaxCells, p.Run.MinCells);
  EXPECT_EQ(p.Run.MaxCells[1], 1);
  RecordRetention(p, 7, 2);
  RecordRetention(p, 7, 3);  // equal to the maximum: not taken
  RecordRetention(p, 3, 4);
  RecordRetention(p, 3, 5);  // equal to the minimum: not taken
  EXPECT_EQ(p.Run.MaxRetention, 7);
  EXPECT_EQ(p.Run.MaxCells[1], 2);
  EXPECT_EQ(p.Run.MinRetention, 3);
  EXPECT_EQ(p.Run.MinCells[1], 4);
  EXPECT_EQ(p.Run.MinWaterLevel[5], 99);
  EXPECT_EQ(p.Run.TotalRetention, formats::ExactTotal(5 + 7 + 7 + 3 + 3));
}

struct RangeCase {
  const char* name;
  int64_t width, minimum, maximum;
  int64_t firstLabel, lastLabel;
  const char* average;  // of the two minima and the maximum, as the file writes it
};

class ListedClasses : public Recording, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ListedClasses, DataFileListsClassesFromFirstToLast) {
  const RangeCase& c = GetParam();
  survey::Tarnquist& p = Program();
  p.Run.ClassWidth = c.width;
  p.Run.TopClass = (c.maximum + 1) / c.width + 1;
  p.Run.RetentionHistogram.assign(static_cast<size_t>(p.Run.TopClass) + 1, 0);
  // Squares at the two extremes only; the classes between hold 0.
  const int64_t minClass = c.width == 1 ? c.minimum : c.minimum == 0 ? 0 : (c.minimum + 1) / c.width;
  const int64_t maxClass = c.width == 1 ? c.maximum : (c.maximum + 1) / c.width;
  p.Run.RetentionHistogram[minClass] += 2;
  p.Run.RetentionHistogram[maxClass] += 1;
  p.Run.MinRetention = c.minimum;
  p.Run.MaxRetention = c.maximum;
  p.Run.SquaresDone = 3;
  p.Run.TotalRetention = formats::ExactTotal(2 * c.minimum + c.maximum);
  p.Run.DataFileName = "classes.csv";
  ASSERT_TRUE(p.WriteDataFile());

  const std::vector<std::string> lines = ReadLines("classes.csv");
  const size_t head = 7;  // four parameter lines, empty line, average, empty line
  ASSERT_GT(lines.size(), head);
  EXPECT_EQ(lines[head - 2], std::string("Water,Squares,Average,") + c.average);
  std::vector<std::string> expected;
  for (int64_t label = c.firstLabel; label <= c.lastLabel; label += c.width) {
    const int64_t k = label / c.width;
    expected.push_back(std::to_string(label) + "," +
                       std::to_string(p.Run.RetentionHistogram[static_cast<size_t>(k)]));
  }
  // The classes end at the empty line before the run's totals.
  const auto end = std::find(lines.begin() + head, lines.end(), std::string());
  ASSERT_NE(end, lines.end());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + head, end), expected);
  EXPECT_EQ(*(end - 1), std::to_string(c.lastLabel) + "," +
                            std::to_string(p.Run.RetentionHistogram[c.lastLabel / c.width]));
  EXPECT_EQ(*(end + 1), "Squares,3");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ListedClasses,
    ::testing::Values(RangeCase{"WidthOne12To40", 1, 12, 40, 12, 41, "21.333"},  // class 41 holds 0
                      RangeCase{"WidthFive0To98", 5, 0, 98, 0, 95, "32.667"},  // kFirst -1 becomes 0
                      RangeCase{"WidthFive20To30", 5, 20, 30, 15, 30, "23.333"},
                      RangeCase{"WidthOneSingle", 1, 7, 7, 7, 8, "7"},
                      // Round labels and averages of wide ranges, in plain digits.
                      RangeCase{"WidthHalfMillion", 500000, 600000000, 900000000, 599500000,
                                900000000, "700000000"},
                      RangeCase{"WidthTwentyBillion", 20000000000, 100000000000000,
                                130000000000000, 99980000000000, 130000000000000,
                                "110000000000000"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace survey_test
