// The two result files: a seeded run checked line by line against a
// recomputation in the test, the run without squares, the search branch, and
// files that cannot be written.
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

#include "core/run_blocks.h"
#include "survey_test_support.h"

namespace survey_test {
namespace {

std::string Pad(int64_t value, int width) {
  std::string digits = std::to_string(value);
  return std::string(std::max<int>(0, width - static_cast<int>(digits.size())), ' ') + digits;
}

int Digits(int64_t v) { return static_cast<int>(std::to_string(v).size()); }

std::vector<std::string> ParameterBlock(const core::SquareState& s) {
  static const char* kNumbers[] = {"random", "distinct", "consecutive"};
  std::vector<std::string> lines = {"Order," + std::to_string(s.Order),
                                    std::string("Numbers,") + kNumbers[s.NumberMode],
                                    "From," + std::to_string(s.LowNumber),
                                    "To," + std::to_string(s.HighNumber)};
  if (s.MagicLines & 1) lines.push_back("Magic,Rows");
  if (s.MagicLines & 2) lines.push_back("Magic,Columns");
  if (s.MagicLines & 4) lines.push_back("Magic,Diagonals");
  lines.push_back("");
  return lines;
}

// A square's block of the squares file: values, then depths, each row a blank
// field and n fields right-aligned in the width of HighNumber.
void AppendBlock(std::vector<std::string>& lines, const char* name, int64_t retention,
                 const std::vector<int32_t>& cells, int n, int32_t high) {
  const int w = Digits(high);
  const std::vector<int64_t> level = ReferenceLevels(cells, n);
  lines.push_back(name);
  lines.push_back(std::to_string(retention));
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) lines.push_back("water");
    for (int r = 0; r < n; ++r) {
      std::string row = " ";
      for (int c = 1; c <= n; ++c) {
        const int p = r * n + c;
        row += ',';
        row += Pad(pass == 0 ? cells[p] : level[p] - cells[p], w);
      }
      lines.push_back(row);
    }
    lines.push_back("");
  }
}

struct SeededCase {
  const char* name;
  Entry entry;
};

class SeededRun : public SurveyFlow, public ::testing::WithParamInterface<SeededCase> {};

// Square i of the run is square i of the run's seed by blocks; the test makes
// them in order, measures each with its own flood and builds both files from
// its own statistics.
TEST_P(SeededRun, FilesMatchAnIndependentRecomputation) {
  const rt::RunOutcome out = Start(GetParam().entry);
  ASSERT_EQ(out.reason, rt::kReasonWaitEvent);
  const survey::Tarnquist& p = Program();
  const core::SquareState& s = p.Square;
  const int n = s.Order;
  const int64_t count = p.Run.SquaresDone;
  ASSERT_GT(count, 0);

  rng::RandomSource unused;
  core::SquareState square(unused);
  square.Order = s.Order;
  square.CellCount = s.CellCount;
  square.LowNumber = s.LowNumber;
  square.HighNumber = s.HighNumber;
  square.NumberRange = s.NumberRange;
  square.NumberMode = s.NumberMode;
  square.MagicLines = s.MagicLines;
  square.LakeFlag = s.LakeFlag;
  square.LakeFiller = s.LakeFiller;
  square.CreateArrays();
  square.BuildLineOrder();
  core::RunSquares run(square, p.Run.Seed);

  const int64_t width = p.Run.ClassWidth;
  std::map<int64_t, int64_t> classes;
  int64_t total = 0, minimum = -1, maximum = -1;
  std::vector<int32_t> minCells, maxCells;
  for (int64_t i = 0; i < count; ++i) {
    ASSERT_TRUE(run.MakeSquare(i));
    const int64_t retention = ReferenceRetention(square.Cells, n);
    total += retention;
    ++classes[width == 1 ? retention : retention == 0 ? 0 : (retention + 1) / width];
    if (maximum < 0 || retention > maximum) maximum = retention, maxCells = square.Cells;
    if (minimum < 0 || retention < minimum) minimum = retention, minCells = square.Cells;
  }
  EXPECT_EQ(p.Run.TotalRetention, formats::ExactTotal(total));

  std::vector<std::string> data = ParameterBlock(s);
  const double average = std::round(static_cast<double>(total) / count * 1000.0) / 1000.0;
  data.push_back("Water,Squares,Average," + rt::RealText(average));
  data.push_back("");
  const int64_t kFirst = std::max<int64_t>((minimum + 1) / width - 1, 0);
  const int64_t kLast = (maximum + 1) / width;
  for (int64_t k = kFirst; k <= kLast; ++k)
    data.push_back(rt::RealText(static_cast<double>(k * width)) + "," +
                   std::to_string(classes.count(k) ? classes[k] : 0));
  // After the classes: what a merge of runs needs.
  for (const std::string& line :
       {std::string(), "Squares," + std::to_string(count), "Total," + std::to_string(total),
        "Minimum," + std::to_string(minimum), "Maximum," + std::to_string(maximum),
        std::string("Lake,") + ((s.LakeFlag & 1) ? "1" : "0"),
        "Range,0.." + std::to_string(count - 1), "Seed," + std::to_string(p.Run.Seed)})
    data.push_back(line);
  EXPECT_EQ(ReadLines(p.Run.DataFileName), data);

  std::vector<std::string> squares = ParameterBlock(s);
  if (minimum < maximum) AppendBlock(squares, "min", minimum, minCells, n, s.HighNumber);
  AppendBlock(squares, "max", maximum, maxCells, n, s.HighNumber);
  EXPECT_EQ(ReadLines(p.Run.SquaresFileName), squares);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SeededRun,
    ::testing::Values(SeededCase{"Consecutive4", Seeded(3, 0, "4", "1", "0", "300")},
                      SeededCase{"RandomSmallRange", Seeded(1, 0, "5", "0", "9", "250")},
                      SeededCase{"DistinctRowsMagic", Seeded(2, 1, "5", "3", "60", "40")},
                      SeededCase{"ConsecutiveAllLines", Seeded(3, 7, "3", "1", "0", "30")},
                      SeededCase{"LakeRowsColumns", Seeded(3, 3, "12", "1", "0", "6")},
                      SeededCase{"DefaultsWidthFive", Seeded(3, 0, "15", "1", "225", "700")},
                      SeededCase{"OneSquare", Seeded(1, 0, "6", "5", "50", "1")}),
    [](const auto& test) { return std::string(test.param.name); });

using ResultFiles = SurveyFlow;

TEST_F(ResultFiles, LakeOptionReachesTheFiller) {
  Entry e = Seeded(3, 0, "9", "1", "0", "20");
  e.lake = true;
  Start(e);
  // Every square carries a ring of the highest numbers around its water, so no
  // square of the run holds less than the ring's lowest number over one cell.
  EXPECT_GT(Program().Run.MinRetention, 0);
  EXPECT_EQ(Row(2), " Magic lines: none  -  Lake");
}

TEST_F(ResultFiles, NoSquaresGiveZeroAverageAndNoClassesOrBlocks) {
  for (const char* count : {"0", "-3", "-1e300"}) {
    SCOPED_TRACE(count);
    Fresh();
    Entry e = Seeded(3, 0, "5", "1", "0", count);
    const rt::RunOutcome out = Start(e);
    EXPECT_EQ(out.reason, rt::kReasonWaitEvent);
    const survey::Tarnquist& p = Program();
    EXPECT_EQ(p.Run.SquaresDone, 0);
    EXPECT_EQ(p.Run.ProgressColumn, 7);
    EXPECT_EQ(Row(5), std::string(6, ' ') + rt::PadNumber(0, 15) + "    Average Retention: " +
                          rt::FixedNumber(0.0, 15, 3));
    std::vector<std::string> data = ParameterBlock(p.Square);
    for (const char* line : {"Water,Squares,Average,0", "", "", "Squares,0", "Total,0",
                             "Minimum,-1", "Maximum,-1", "Lake,0"})
      data.push_back(line);
    EXPECT_EQ(ReadLines(p.Run.DataFileName), data);
    EXPECT_EQ(ReadLines(p.Run.SquaresFileName), ParameterBlock(p.Square));
    EXPECT_TRUE(ScreenHas("  ** Done **"));
  }
}

TEST_F(ResultFiles, SearchRunWritesMagicSquaresOfTheChosenNumbers) {
  Entry e = Seeded(3, 7, "4", "10", "0", "60");
  Start(e);
  const survey::Tarnquist& p = Program();
  ASSERT_EQ(p.Run.SearchMode, 255);
  EXPECT_EQ(p.Run.SquaresDone, 60);
  const std::vector<std::string> lines = ReadLines(p.Run.SquaresFileName);
  const int n = 4;
  int blocks = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "min" && lines[i] != "max") continue;
    ++blocks;
    std::vector<int32_t> cells;
    const std::vector<int32_t> depths = BlockDepths(ReadAll(p.Run.SquaresFileName), i, n, cells);
    // Numbers 10..25, every line adding up to 4 * 10 + 30.
    std::vector<int32_t> sorted(cells.begin() + 1, cells.end());
    std::sort(sorted.begin(), sorted.end());
    for (int v = 0; v < n * n; ++v) EXPECT_EQ(sorted[v], 10 + v);
    for (int r = 0; r < n; ++r) {
      int rowSum = 0, columnSum = 0;
      for (int c = 1; c <= n; ++c) rowSum += cells[r * n + c], columnSum += cells[(c - 1) * n + r + 1];
      EXPECT_EQ(rowSum, 70);
      EXPECT_EQ(columnSum, 70);
    }
    // The depths do not depend on the offset of the numbers.
    const std::vector<int64_t> level = ReferenceLevels(cells, n);
    int64_t retention = 0;
    for (int q = 1; q <= n * n; ++q) {
      EXPECT_EQ(depths[q], level[q] - cells[q]);
      retention += depths[q];
    }
    EXPECT_EQ(std::to_string(retention), lines[i + 1]);
  }
  EXPECT_GE(blocks, 1);
  // The shown maximum is the written one, with the chosen numbers too.
  const auto maxBlock = std::find(lines.begin(), lines.end(), "max");
  ASSERT_NE(maxBlock, lines.end());
  for (int r = 0; r < n; ++r) {
    std::string written = *(maxBlock + 2 + r);
    std::replace(written.begin(), written.end(), ',', ' ');
    EXPECT_EQ(Row(9 + r), written);
  }
}

// A close or Esc that comes while the files are written: the program waits for
// them to be complete, then ends without a question.
TEST_F(ResultFiles, EndRequestedWhileWritingWaitsForCompleteFiles) {
  const Entry e = Seeded(3, 0, "4", "1", "0", "50");
  // The main sequence, with `beforeFiles` called between the run (whose event
  // polls follow the workers' pace) and the result files.
  auto start = [this, &e](const std::function<void()>& beforeFiles) {
    Rt().QueueDialogAnswer(Answer(e));
    return Rt().RunProgram([this, &beforeFiles] {
      survey::Tarnquist& p = Program();
      p.SetupWindow(survey::kVersionText);
      p.SetDefaults();
      p.Dlg.DlgInit();
      p.ShowStartScreen();
      p.LoadAndAskOptions();
      p.PrepareRun();
      p.RunSurvey();
      beforeFiles();
      p.FinishRun();
      p.WaitForClose();
    });
  };
  int64_t callsBefore = 0;
  ASSERT_EQ(start([&] { callsBefore = Rt().ProcessEventsCalls(); }).reason, rt::kReasonWaitEvent);
  const survey::Tarnquist& first = Program();
  const std::string dataName = first.Run.DataFileName, squaresName = first.Run.SquaresFileName;
  const std::string data = ReadAll(dataName), squares = ReadAll(squaresName);
  // The squares file processes events after each of its four grids; the last
  // calls of the files are those.
  const int64_t calls = Rt().ProcessEventsCalls() - callsBefore;
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "close" : "Esc");
    std::filesystem::remove(dataName);
    std::filesystem::remove(squaresName);
    Fresh();
    const rt::RunOutcome out = start([&] {
      if (close) Rt().QueueClose(calls - 1); else Rt().QueueKey(rt::kEscKey, calls - 1);
    });
    EXPECT_EQ(out.how, rt::RunEnd::EndProgram);
    EXPECT_TRUE(Rt().Boxes().empty());
    EXPECT_FALSE(Rt().Window().open);
    EXPECT_TRUE(ReadAll(dataName) == data);
    EXPECT_TRUE(ReadAll(squaresName) == squares) << "the squares file is complete";
  }
}

// ---- names that are taken ----------------------------------------------------------

// A file under the name of either result file (another run in the same
// second) stays as it was; both files of the run take " (2)" together, so
// that they still belong to each other.
TEST_F(SurveyFlow, ATakenNameMovesBothResultFilesToTheNextNumber) {
  const std::string stem = "CN-N 4x4 from 1 to 16 at 2026-12-18-14-05-09";
  for (const char* taken : {" squares.csv", " data.csv"}) {
    SCOPED_TRACE(taken);
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove_all(entry.path());
    WriteAll(stem + taken, "another run's file");
    Fresh();
    EXPECT_EQ(Start(Seeded(3, 0, "4", "1", "0", "50")).reason, rt::kReasonWaitEvent);
    EXPECT_TRUE(Rt().Boxes().empty());
    EXPECT_EQ(ReadAll(stem + taken), "another run's file");
    EXPECT_EQ(Program().Run.DataFileName, stem + " data (2).csv");
    EXPECT_EQ(Program().Run.SquaresFileName, stem + " squares (2).csv");
    EXPECT_EQ(ReadLines(stem + " data (2).csv").at(0), "Order,4");
    EXPECT_EQ(ReadLines(stem + " squares (2).csv").at(0), "Order,4");
    EXPECT_EQ(FilesEndingIn(".csv").size(), 3u);
  }
}

// ---- files that cannot be written ------------------------------------------------

struct BlockedCase {
  const char* name;
  bool blockData;  // else the squares file
};

class BlockedFile : public SurveyFlow, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedFile, AlertNamesTheFileAndTheOtherFileAndTheTimeLineFollow) {
  const std::string stem = "CN-N 4x4 from 1 to 16 at 2026-12-18-14-05-09";
  const std::string blocked = stem + (GetParam().blockData ? " data.csv" : " squares.csv");
  const std::string other = stem + (GetParam().blockData ? " squares.csv" : " data.csv");
  // A folder under the file's name: opening it for writing fails even as root.
  std::filesystem::create_directory(blocked);
  Entry e = Seeded(3, 0, "4", "1", "0", "50");
  // The alert stays open for 30 seconds; the calculation time leaves them out.
  Rt().SetBoxHook([this](const rt::BoxRecord&) { Rt().SetTimer(1030); });
  const rt::RunOutcome out = Start(e);
  EXPECT_EQ(out.reason, rt::kReasonWaitEvent);  // waits for the close as usual
  ASSERT_EQ(Rt().Boxes().size(), 1u);
  const rt::BoxRecord& box = Rt().Boxes()[0];
  EXPECT_EQ(box.icon, 3) << "the warning icon";
  EXPECT_EQ(box.buttons, "OK");
  EXPECT_NE(box.lines.find(blocked), std::string::npos) << box.lines;
  EXPECT_NE(box.lines.find("Is a directory"), std::string::npos) << box.lines;
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  const std::vector<std::string> lines = ReadLines(other);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Order,4");
  EXPECT_TRUE(ScreenHas(" Calculation time in s: " + rt::PrintNumberText(0.0) + "  ** Done **"));
  EXPECT_EQ(FilesEndingIn(".part"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, BlockedFile,
                         ::testing::Values(BlockedCase{"Data", true}, BlockedCase{"Squares", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A full disk, made with a file-size limit in a child process: the writes fail
// part way, both files are reported, each with the system's reason, and
// neither is left cut. Exits 0 when everything was as expected.
[[noreturn]] void RunWithFileSizeLimit() {
  rt::ScopedTempFolder folder;
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{300, 300};
  setrlimit(RLIMIT_FSIZE, &limit);
  rt::ScriptedRuntime runtime;
  survey::Tarnquist program(runtime);
  runtime.QueueDialogAnswer(Answer(Seeded(3, 0, "12", "1", "0", "30")));
  const rt::RunOutcome out = runtime.RunProgram([&] { program.Main(); });
  bool ok = out.reason == rt::kReasonWaitEvent && runtime.Boxes().size() == 2;
  for (size_t i = 0; ok && i < 2; ++i) {
    const std::string& lines = runtime.Boxes()[i].lines;
    const std::string& name = i == 0 ? program.Run.DataFileName : program.Run.SquaresFileName;
    ok = lines.find(name) != std::string::npos && lines.find("File too large") != std::string::npos;
  }
  if (!ok) {
    fprintf(stderr, "outcome: %s, boxes: %zu\n", out.reason.c_str(), runtime.Boxes().size());
    for (const rt::BoxRecord& box : runtime.Boxes()) fprintf(stderr, "box: %s\n", box.lines.c_str());
  }
  // Nothing is left under the result names or the temporary ones.
  const bool noFiles = FilesEndingIn(".csv").empty() && FilesEndingIn(".part").empty();
  if (!noFiles) fprintf(stderr, "files left behind\n");
  bool done = false;
  for (int r = 1; r <= runtime.Screen().RowCount(); ++r)
    done |= runtime.Screen().RowText(r).find("** Done **") != std::string_view::npos;
  _exit(ok && noFiles && done ? 0 : 1);
}

TEST(ResultFilesDeath, FullDiskReportsBothFilesAndLeavesNoneBehind) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithFileSizeLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace survey_test
