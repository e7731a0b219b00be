// The census: every square of a kind, counted against a plain backtracking
// written here, its pieces covering the squares once, and the program's
// files the same on any number of threads; kinds it cannot count, stop
// signals and merges are refused without a file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "retention/census_engine.h"
#include "survey/census_workers.h"
#include "survey_test_support.h"
#include "tests/support/program_run.h"

namespace survey_test {
namespace {

namespace fs = std::filesystem;
using retention::CensusKind;
using survey::CensusExtreme;
using survey::CensusTally;
using survey::CensusWorkers;
using formats::ExactTotal;
using formats::ParseHistogramData;

constexpr int kOrder = 4, kCells = 16, kSum = 34;

// The histograms (by retention) of all order-4 squares of each kind, from one
// plain filling of the cells in reading order: every number once, rows and
// columns at the magic sum; the diagonals and centre pairs are then looked at.
struct PlainCensus {
  std::array<std::vector<int64_t>, 3> histogram;  // magic, semi, associative

  PlainCensus() {
    for (auto& h : histogram) h.assign(200, 0);
    Fill(0);
  }
  const std::vector<int64_t>& Of(CensusKind kind) const {
    return histogram[kind == CensusKind::Magic ? 0 : kind == CensusKind::Semi ? 1 : 2];
  }

 private:
  void Fill(int p) {
    if (p == kCells) return Record();
    const int r = p / kOrder, c = p % kOrder;
    for (int v = 1; v <= kCells; ++v) {
      const int row = rowSum[r] + v, column = columnSum[c] + v;
      if (used[v] || row > kSum || column > kSum) continue;
      if ((c == kOrder - 1 && row != kSum) || (r == kOrder - 1 && column != kSum)) continue;
      // The next-to-last cell of a line leaves its last cell a free number.
      if (c == kOrder - 2 && !Fits(kSum - row, v)) continue;
      if (r == kOrder - 2 && !Fits(kSum - column, v)) continue;
      used[v] = true;
      cells[static_cast<size_t>(p) + 1] = v;
      rowSum[r] = row, columnSum[c] = column;
      Fill(p + 1);
      used[v] = false;
      rowSum[r] -= v, columnSum[c] -= v;
    }
  }
  bool Fits(int need, int v) const { return need >= 1 && need <= kCells && need != v && !used[need]; }
  void Record() {
    const int64_t water = ReferenceRetention(cells, kOrder);
    ++histogram[1][static_cast<size_t>(water)];
    int diagonal = 0, anti = 0;
    for (int i = 0; i < kOrder; ++i) {
      diagonal += cells[static_cast<size_t>(i * kOrder + i + 1)];
      anti += cells[static_cast<size_t>(i * kOrder + kOrder - i)];
    }
    if (diagonal != kSum || anti != kSum) return;
    ++histogram[0][static_cast<size_t>(water)];
    for (int q = 1; q <= kCells; ++q)
      if (cells[static_cast<size_t>(q)] + cells[static_cast<size_t>(kCells + 1 - q)] != kCells + 1) return;
    ++histogram[2][static_cast<size_t>(water)];
  }

  std::vector<int32_t> cells = std::vector<int32_t>(kCells + 1);  // 1..16
  std::array<bool, kCells + 1> used{};
  std::array<int, kOrder> rowSum{}, columnSum{};
};

const PlainCensus& Plain() {
  static const PlainCensus census;
  return census;
}

std::string KindName(const ::testing::TestParamInfo<CensusKind>& info) {
  return retention::CensusKindName(info.param);
}

class CensusOfOrder4 : public ::testing::TestWithParam<CensusKind> {};

TEST_P(CensusOfOrder4, AgreesWithAPlainBacktrackingOnCountTotalAndEveryClass) {
  const CensusKind kind = GetParam();
  const std::vector<int64_t>& plain = Plain().Of(kind);
  int64_t count = 0, total = 0, lowest = -1, highest = -1;
  for (size_t w = 0; w < plain.size(); ++w) {
    if (plain[w] == 0) continue;
    count += plain[w], total += plain[w] * static_cast<int64_t>(w);
    if (lowest < 0) lowest = static_cast<int64_t>(w);
    highest = static_cast<int64_t>(w);
  }
  ASSERT_GT(count, 0);
  const int64_t bound = 15 * 2 * 2;
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    CensusWorkers workers(kind, kOrder, bound, threads);
    workers.Start();
    workers.WaitFor(std::chrono::minutes(5));
    const CensusTally tally = workers.Merge();
    EXPECT_EQ(tally.Squares, count);
    EXPECT_EQ(tally.Total, ExactTotal(total));
    for (size_t w = 0; w < plain.size(); ++w)
      EXPECT_EQ(w < tally.Histogram.size() ? tally.Histogram[w] : 0, plain[w]) << "retention " << w;
    EXPECT_EQ(tally.Min.Retention, lowest);
    EXPECT_EQ(tally.Max.Retention, highest);
    // The kept extremes are squares of the kind that hold what they claim.
    for (const CensusExtreme* extreme : {&tally.Min, &tally.Max}) {
      ASSERT_EQ(extreme->Cells.size(), size_t{kCells} + 1);
      EXPECT_TRUE(retention::SquareCensus(kind, kOrder, 0).IsOfKind(extreme->Cells.data() + 1));
      EXPECT_EQ(ReferenceRetention(extreme->Cells, kOrder), extreme->Retention);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CensusOfOrder4,
                         ::testing::Values(CensusKind::Magic, CensusKind::Semi, CensusKind::Associative),
                         KindName);

// The square of a class that the corner rule picks among its eight turns and mirrors.
std::vector<int32_t> CornerForm(const int32_t* cells, int n) {
  std::vector<int32_t> best;
  for (int t = 0; t < 8; ++t) {
    std::vector<int32_t> turned(static_cast<size_t>(n * n));
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        int a = r, b = c;
        if (t & 1) std::swap(a, b);
        if (t & 2) a = n - 1 - a;
        if (t & 4) b = n - 1 - b;
        turned[static_cast<size_t>(r * n + c)] = cells[a * n + b];
      }
    if (best.empty() || turned < best) best = turned;
  }
  return best;
}

// Every square an enumeration visits, in its corner form, each piece in turn.
template <class Engine>
std::vector<std::vector<int32_t>> Visited(Engine& engine, int n) {
  std::vector<std::vector<int32_t>> squares;
  for (int64_t piece = 0; piece < engine.PieceCount(); ++piece)
    engine.EnumeratePiece(piece, [&](const int32_t* cells) { squares.push_back(CornerForm(cells, n)); },
                          [] { return false; });
  return squares;
}

TEST(CensusPieces, VisitOneSquareOfEveryClassWhicheverWayTheWorkIsSplit) {
  const struct {
    CensusKind kind;
    int order;
  } cases[] = {{CensusKind::Magic, 4}, {CensusKind::Semi, 4}, {CensusKind::Associative, 4},
               {CensusKind::Associative, 5}, {CensusKind::Magic, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(retention::CensusKindName(c.kind)) + " " + std::to_string(c.order));
    // The backtracking in one piece, in pieces, and the census's own engine.
    retention::SquareCensus whole(c.kind, c.order, 0), split(c.kind, c.order, 2);
    retention::CensusEngine engine(c.kind, c.order);
    ASSERT_EQ(whole.PieceCount(), 1);
    ASSERT_GT(split.PieceCount(), 1);
    ASSERT_GT(engine.PieceCount(), 1);
    const auto one = Visited(whole, c.order), pieces = Visited(split, c.order),
               census = Visited(engine, c.order);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(pieces, one);  // the pieces in order are the unsplit enumeration
    const std::set<std::vector<int32_t>> classes(census.begin(), census.end());
    EXPECT_EQ(classes.size(), census.size()) << "a class visited twice";
    EXPECT_EQ(classes, std::set<std::vector<int32_t>>(one.begin(), one.end()));
  }
}

TEST(CensusPieces, TheKindCheckTellsASquareOffItsKind) {
  retention::SquareCensus magic(CensusKind::Magic, 4, 0), associative(CensusKind::Associative, 4, 0);
  std::vector<int32_t> square;
  associative.EnumeratePiece(
      0, [&](const int32_t* cells) { if (square.empty()) square.assign(cells, cells + 16); },
      [] { return false; });
  ASSERT_EQ(square.size(), 16u);
  EXPECT_TRUE(associative.IsVisitedSquare(square.data()));
  EXPECT_TRUE(magic.IsOfKind(square.data()));
  std::vector<int32_t> swapped = square, repeated = square;
  std::swap(swapped[1], swapped[2]);  // row sums kept, columns broken
  repeated[5] = repeated[6];
  EXPECT_FALSE(magic.IsOfKind(swapped.data()));
  EXPECT_FALSE(magic.IsOfKind(repeated.data()));
}

TEST(CensusDebugPass, EverySquareOfSomePiecesOfOrder5IsOfItsKind) {
  for (const CensusKind kind : {CensusKind::Magic, CensusKind::Associative}) {
    SCOPED_TRACE(retention::CensusKindName(kind));
    CensusWorkers workers(kind, 5, 24 * 9, 2);
    // Thirty pieces from a quarter of the way in, where squares are many.
    const int64_t first = workers.PieceCount() / 4;
    workers.Start(first, first + 30, true);
    workers.WaitFor(std::chrono::minutes(5));
    EXPECT_GT(workers.Merge().Squares, 0);
    EXPECT_EQ(workers.FaultySquares(), 0);
  }
}

// ---- the program ------------------------------------------------------------

class CensusProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTarnquistProgram)) GTEST_SKIP() << "tarnquist not built";
  }
  test_support::ProgramOutcome Run(const std::vector<std::string>& args) {
    std::vector<std::string> line = {kTarnquistProgram};
    line.insert(line.end(), args.begin(), args.end());
    return test_support::RunProgram(line, folder_.Path());
  }
  std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
  static size_t FilesIn(const std::string& folder) {
    if (!fs::exists(folder)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  rt::ScopedTempFolder folder_;
};

TEST_F(CensusProgram, WritesTheSameFilesOnOneAndSeveralThreads) {
  // One kind of each enumeration: the cell backtracking and the line partitions.
  for (const char* census : {"associative", "magic"}) {
    const std::string order = census == std::string("magic") ? "4" : "5";
    for (const char* threads : {"1", "6"}) {
      const auto outcome = Run({"--census", census, "--order", order, "--threads", threads, "--out",
                                std::string(census) + threads});
      ASSERT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_NE(outcome.out.find("Census of all " + std::string(census) + " squares " + order + "x" + order),
                std::string::npos) << outcome.out;
      EXPECT_NE(outcome.err.find("pieces"), std::string::npos) << outcome.err;
    }
    for (const char* suffix : {" data.csv", " squares.csv"}) {
      const std::string one = ReadAll(OnlyFileIn(In(std::string(census) + "1"), suffix));
      const std::string six = ReadAll(OnlyFileIn(In(std::string(census) + "6"), suffix));
      EXPECT_FALSE(one.empty());
      EXPECT_EQ(one, six) << census << suffix;
    }
  }
  EXPECT_FALSE(OnlyFileIn(In("associative1"), " histogram.png").empty());

  const std::string data = ReadAll(OnlyFileIn(In("associative1"), " data.csv"));
  EXPECT_NE(data.find("\nCensus,associative,5x5,all squares"), std::string::npos) << data;
  // The count is the classes' eightfold, and the classes add up to it.
  const auto value = [&](const std::string& name) {
    const size_t at = data.find("\n" + name + ",");
    EXPECT_NE(at, std::string::npos) << name;
    return std::stoll(data.substr(at + name.size() + 2));
  };
  const int64_t squares = value("Squares");
  EXPECT_EQ(squares, 8 * value("Up to rotation and reflection"));
  std::string error;
  const auto histogram = ParseHistogramData(data, error);
  ASSERT_TRUE(histogram) << error;
  EXPECT_EQ(histogram->SquareCount(), squares);
  EXPECT_EQ(histogram->ClassWidth, 1);
  EXPECT_EQ(histogram->Census, "associative");
}

TEST_F(CensusProgram, RefusesWhatItCannotCountWithoutAFile) {
  const struct {
    std::vector<std::string> args;
    const char* told;
  } cases[] = {
      {{"--census", "semi", "--order", "5"}, "estimated"},
      {{"--census", "magic", "--order", "6"}, "estimated"},
      {{"--census", "associative", "--order", "6"}, "no associative squares of order 6"},
      {{"--census", "cubic", "--order", "4"}, "magic, semi or associative"},
      {{"--census", "magic"}, "--order"},
      {{"--census", "magic", "--order", "9"}, "--order"},
      {{"--census", "magic", "--order", "4", "--seed", "3"}, "--seed"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", "out"});
    const auto outcome = Run(args);
    EXPECT_EQ(outcome.status, 2) << c.told;
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
    EXPECT_EQ(FilesIn(In("out")), 0u) << c.told;
  }
}

TEST_F(CensusProgram, AStopSignalLeavesNoResultFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    test_support::ProgramRun run;
    run.Start({kTarnquistProgram, "--census", "magic", "--order", "5", "--threads", "2", "--out", "out"},
              folder_.Path());
    // Once the census has begun (its header is out), stop it.
    const auto begun = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.OutputSoFar().find("Pieces:") == std::string::npos && std::chrono::steady_clock::now() < begun)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.Signal(signal);
    const test_support::ProgramOutcome outcome = run.Wait(std::chrono::seconds(60));
    EXPECT_EQ(outcome.status, 128 + signal) << outcome.err;
    EXPECT_EQ(FilesIn(In("out")), 0u);
  }
}

TEST_F(CensusProgram, AMergeRefusesACensus) {
  ASSERT_EQ(Run({"--census", "magic", "--order", "4", "--out", "census"}).status, 0);
  // A survey of the same kind: magic squares of 1..16.
  WriteAll(In("Retention.ini"), "3\r\n7\r\n0\r\n4\r\n1\r\n16\r\n300\r\n0\r\n3\r\n");
  const auto survey = Run({"--batch", "--seed", "5", "--out", "survey"});
  ASSERT_EQ(survey.status, 0) << survey.err;
  const std::string censusData = OnlyFileIn(In("census"), " data.csv");
  const std::string surveyData = OnlyFileIn(In("survey"), " data.csv");
  for (const std::vector<std::string>& files :
       {std::vector<std::string>{censusData, surveyData}, std::vector<std::string>{surveyData, censusData},
        std::vector<std::string>{censusData, censusData}}) {
    std::vector<std::string> args = {"--merge", "merged"};
    args.insert(args.end(), files.begin(), files.end());
    const auto outcome = Run(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("is a census of all squares"), std::string::npos) << outcome.err;
    EXPECT_EQ(FilesIn(In("merged")), 0u);
  }
}

}  // namespace
}  // namespace survey_test
