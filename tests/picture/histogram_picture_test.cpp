// The histogram picture decoded back from its PNG file: its size, one bar for
// each class with squares and none for an empty class, bar heights in the
// proportion of the counts, bars evenly spaced by class, and the average line
// inside the bar of its class. Then tarnquist --plot on data files.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "picture/histogram_picture.h"
#include "picture/plot_command.h"
#include "picture_test_support.h"
#include "runtime/script/scripted_runtime.h"

namespace picture_test {
namespace {

formats::HistogramData Histogram(int64_t firstLabel, int64_t width, const std::vector<int64_t>& counts) {
  formats::HistogramData h;
  h.Order = 5;
  h.LowNumber = 0;
  h.HighNumber = 9;
  h.ClassWidth = width;
  for (size_t i = 0; i < counts.size(); ++i)
    h.Classes.push_back({firstLabel + static_cast<int64_t>(i) * width, counts[i]});
  return h;
}

QImage DrawnAndReadBack(const formats::HistogramData& h) {
  rt::ScopedTempFolder folder;
  std::string reason;
  EXPECT_TRUE(picture::WriteHistogramPicture(h, "h.png", reason)) << reason;
  QImage image;
  EXPECT_TRUE(image.load(QStringLiteral("h.png"), "PNG"));
  return image.convertToFormat(QImage::Format_RGB32);
}

// Bars match the non-empty classes, in order: heights in the proportion of
// the counts (within a pixel of rounding), centres on one class pitch.
void ExpectBarsShowCounts(const std::vector<FoundBar>& bars, const std::vector<int64_t>& counts) {
  std::vector<size_t> filled;
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0) filled.push_back(i);
  ASSERT_EQ(bars.size(), filled.size());
  const int64_t highest = *std::max_element(counts.begin(), counts.end());
  const auto tallest = std::max_element(bars.begin(), bars.end(),
                                        [](const FoundBar& a, const FoundBar& b) { return a.height < b.height; });
  ASSERT_GT(tallest->height, 200);  // the scale is used, not a sliver of it
  const double pitch = (bars.back().left + bars.back().right - bars.front().left - bars.front().right) /
                       2.0 / static_cast<double>(filled.back() - filled.front());
  for (size_t b = 0; b < bars.size(); ++b) {
    const int64_t count = counts[filled[b]];
    const double expected = static_cast<double>(count) / highest * tallest->height;
    EXPECT_NEAR(bars[b].height, expected, 1.5) << "bar " << b << " count " << count;
    const double centre = (bars[b].left + bars[b].right) / 2.0;
    const double expectedCentre =
        (bars.front().left + bars.front().right) / 2.0 + pitch * static_cast<double>(filled[b] - filled.front());
    EXPECT_NEAR(centre, expectedCentre, 1.0) << "bar " << b;
  }
}

TEST(HistogramPicture, OneBarPerClassAtTheHeightOfItsCount) {
  const std::vector<int64_t> counts = {3, 0, 7, 12, 5, 0, 0, 1, 9, 4, 2, 6};
  formats::HistogramData h = Histogram(10, 1, counts);
  h.Average = 14;
  const QImage image = DrawnAndReadBack(h);
  ASSERT_EQ(image.width(), picture::kHistogramWidth);
  ASSERT_EQ(image.height(), picture::kHistogramHeight);
  const std::vector<FoundBar> bars = FindBars(image);
  ExpectBarsShowCounts(bars, counts);

  // The average 14 stands in the middle of the bar of class 14 (the fourth
  // bar with squares: classes 10, 12, 13, 14).
  const int middleRow = image.height() / 2;
  const std::vector<int> line = AverageColumns(image, middleRow);
  ASSERT_FALSE(line.empty());
  const double x = (line.front() + line.back()) / 2.0;
  EXPECT_NEAR(x, (bars[3].left + bars[3].right) / 2.0, 1.5);
}

// Class k of width w holds k*w - 1 .. (k+1)*w - 2: the average 24 (class 5 of
// width 5 holds 24..28) lies at the left edge of that class's bar, 28.5 at its
// right edge.
TEST(HistogramPicture, AverageLiesWhereItsRetentionFallsInWideClasses) {
  const std::vector<int64_t> counts = {4, 8, 6, 2};  // labels 15, 20, 25, 30
  for (const auto& [average, edge] : {std::pair{23.5, 'L'}, std::pair{28.5, 'R'}}) {
    formats::HistogramData h = Histogram(15, 5, counts);
    h.Average = average;
    const QImage image = DrawnAndReadBack(h);
    const std::vector<FoundBar> bars = FindBars(image);
    ASSERT_EQ(bars.size(), 4u);
    const std::vector<int> line = AverageColumns(image, image.height() / 2);
    ASSERT_FALSE(line.empty());
    const double x = (line.front() + line.back()) / 2.0;
    // Bar 2 is class 5 (label 25); one pixel of gap on each side of a bar.
    EXPECT_NEAR(x, edge == 'L' ? bars[2].left - 1 : bars[2].right + 1, 2.0) << average;
  }
}

// A thousand classes are joined ten to a bar, the bars beginning on round
// labels: classes 35..1034 (labels 175..5170) give the bars of classes
// 30..39 (only 35..39 listed), 40..49, ..., 1030..1039; each bar's height is
// its classes' total.
TEST(HistogramPicture, ManyClassesAreJoinedIntoBarsOfTheirTotal) {
  std::vector<int64_t> counts(1000);
  for (size_t i = 0; i < counts.size(); ++i)
    counts[i] = static_cast<int64_t>(std::lround(500 * std::exp(-std::pow((i - 400.0) / 150.0, 2)))) + 1;
  formats::HistogramData h = Histogram(175, 5, counts);
  h.Average = 2000;
  const std::vector<FoundBar> bars = FindBars(DrawnAndReadBack(h));
  std::vector<int64_t> totals(101, 0);
  for (size_t i = 0; i < counts.size(); ++i) totals[(i + 35) / 10 - 3] += counts[i];
  ExpectBarsShowCounts(bars, totals);
}

TEST(HistogramPicture, RunWithoutSquaresDrawsNoBars) {
  formats::HistogramData h = Histogram(0, 1, {});
  const QImage image = DrawnAndReadBack(h);
  EXPECT_EQ(image.width(), picture::kHistogramWidth);
  EXPECT_TRUE(FindBars(image).empty());
  EXPECT_TRUE(AverageColumns(image, image.height() / 2).empty());
}

TEST(HistogramPicture, UnwritableFileGivesTheSystemsReason) {
  std::string reason;
  EXPECT_FALSE(picture::WriteHistogramPicture(Histogram(0, 1, {1, 2}), "/nonexistent/h.png", reason));
  EXPECT_EQ(reason, "No such file or directory");
}

constexpr const char* kDataFile =
    "Order,5\r\nNumbers,random\r\nFrom,0\r\nTo,9\r\n\r\n"
    "Water,Squares,Average,11.5\r\n\r\n10,2\r\n11,0\r\n12,2\r\n";

TEST(PlotCommand, DrawsTheDataFileBesideIt) {
  rt::ScopedTempFolder folder;
  std::filesystem::create_directory("runs");
  std::ofstream("runs/RN-N 5x5 data.csv", std::ios::binary) << kDataFile;
  std::ostringstream out, err;
  EXPECT_EQ(picture::PlotDataFile("tarnquist", "runs/RN-N 5x5 data.csv", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "runs/RN-N 5x5 histogram.png\n");
  QImage image;
  ASSERT_TRUE(image.load(QStringLiteral("runs/RN-N 5x5 histogram.png"), "PNG"));
  ExpectBarsShowCounts(FindBars(image.convertToFormat(QImage::Format_RGB32)), {2, 0, 2});
}

TEST(PlotCommand, FaultsNameTheFileAndGiveTheirStatus) {
  rt::ScopedTempFolder folder;
  std::ofstream("bad data.csv", std::ios::binary) << "Order,5\r\nNumbers,random\r\nFrom,x\r\n";
  std::ofstream("good data.csv", std::ios::binary) << kDataFile;
  std::filesystem::create_directory("good histogram.png");  // the picture's name is taken
  struct Case {
    const char* file;
    int status;
    std::string message;
  };
  for (const Case& c : {Case{"bad data.csv", 2, "tarnquist: bad data.csv: line 3: expected From"},
                        Case{"missing data.csv", 2, "tarnquist: missing data.csv: no such file"},
                        Case{"good data.csv", 1, "tarnquist: good histogram.png: Is a directory"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(picture::PlotDataFile("tarnquist", c.file, out, err), c.status) << c.file;
    EXPECT_EQ(err.str().substr(0, c.message.size()), c.message);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace picture_test
