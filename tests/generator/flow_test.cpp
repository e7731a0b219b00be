// Whole program runs against the scripted runtime: screen, square file,
// batches, and stops by Esc or the close button at any point.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "generator/file_length.h"
#include "generator/morvane.h"
#include "rng/random_source.h"
#include "runtime/script/scripted_runtime.h"
#include "support.h"

namespace {

using generator_test::MagicKinds;
using generator_test::ParsedFile;
using generator_test::ParseSquareFile;
using generator_test::ReadAll;
using generator_test::SquareFiles;
using generator_test::WriteSettings;

struct Job {
  const char* name;
  int numbers, magic, order, low, high;
  int64_t count;
  int separator;
  std::vector<std::string> Settings() const {
    return {std::to_string(numbers), std::to_string(magic), std::to_string(order),
            std::to_string(low),     std::to_string(high),  std::to_string(count),
            std::to_string(separator)};
  }
};

// One program start in a fresh folder with the job's settings file; the dialog
// is accepted with Enter.
struct ProgramRun {
  rt::ScopedTempFolder folder;
  rt::ScriptedRuntime rt;
  generator::Morvane program{rt};
  rt::RunOutcome outcome;

  explicit ProgramRun(const Job& job, uint64_t seed = 1) {
    WriteSettings(job.Settings());
    rt.SeedRandom(seed);
  }
  void Go() { outcome = rt.RunProgram([&] { program.Main(); }); }
  std::string Row(int row) const { return std::string(rt.Screen().RowText(row)); }
  // The square file, read strictly; empty when there is none.
  ParsedFile Squares() const {
    const auto files = SquareFiles();
    if (files.empty()) return {true, "", {}};
    const core::SquareState& s = program.Square;
    return ParseSquareFile(ReadAll(files.at(0)), s.Order, rt::DigitCount(s.HighNumber),
                           program.Run.Separator.at(0));
  }
};

// Every square in range, distinct where the mode says so, magic in the
// requested lines.
void ExpectValidSquares(const ParsedFile& parsed, const core::SquareState& s,
                        const std::string& where) {
  ASSERT_TRUE(parsed.ok) << where << ": " << parsed.error;
  const int64_t sum = s.NumberMode == 2
                          ? int64_t{s.Order} * (int64_t{s.CellCount} + 1) / 2 +
                                int64_t{s.Order} * (s.LowNumber - 1)
                          : 0;
  for (size_t k = 0; k < parsed.squares.size(); ++k) {
    const auto& square = parsed.squares[k];
    ASSERT_EQ(square.size(), static_cast<size_t>(s.CellCount)) << where;
    for (int64_t v : square) {
      ASSERT_GE(v, s.LowNumber) << where << " square " << k;
      ASSERT_LE(v, s.HighNumber) << where << " square " << k;
    }
    if (s.NumberMode >= 1) {
      ASSERT_EQ(std::set<int64_t>(square.begin(), square.end()).size(), square.size())
          << where << " square " << k << " repeats a number";
    }
    if (s.MagicLines != 0) {
      int64_t total = 0;
      for (int64_t v : square) total += v;
      const int64_t lineSum = s.NumberMode == 2 ? sum : total / s.Order;
      ASSERT_EQ(MagicKinds(square, s.Order, lineSum) & s.MagicLines, s.MagicLines)
          << where << " square " << k;
    }
  }
}

const Job kDefaultJob{"default", 3, 7, 25, 1, 625, 100, 2};

TEST(MorvaneFlow, DefaultJobWritesAHundredMagicSquares) {
  rt::ScopedTempFolder folder;  // no settings file: the defaults
  rt::ScriptedRuntime rt;
  generator::Morvane program(rt);
  rt.SetTimer(1000, 0.25);
  rt.QueueClose();
  const rt::RunOutcome outcome = rt.RunProgram([&] { program.Main(); });
  EXPECT_EQ(outcome.how, rt::RunEnd::EndProgram);

  EXPECT_EQ(rt.Window().caption, "Morvane - 2009-08-26 - Version 1.04");
  EXPECT_EQ(rt.Window().fontFace, "Courier New");
  EXPECT_EQ(rt.Window().points, 12);
  EXPECT_TRUE(rt.Window().bold);
  EXPECT_FALSE(rt.WindowIsOpen());

  const std::string name = "Squares CN-RCD 25x25 from 1 to 625 at 2026-12-18-14-05-09.csv";
  auto row = [&](int r) { return std::string(rt.Screen().RowText(r)); };
  EXPECT_EQ(row(1), " Order 25 , consecutive numbers from 1 to 625    -   [Esc] = stop");
  EXPECT_EQ(row(2), " Magic lines: rows columns diagonals");
  EXPECT_EQ(row(3), " Output-File:  " + name);
  EXPECT_EQ(row(4), " File Length:  249.219 kB");
  EXPECT_EQ(row(5), " Number of squares: 100 ");
  EXPECT_EQ(row(6), std::string(20, ' ') + "100") << "the count stands under the total";
  EXPECT_EQ(row(9), " Calculation time in s:  0.25   ** Done **");
  EXPECT_EQ(rt.Screen().ColourAt(16, 3), rt::MakeColour(0, 0, 200));
  EXPECT_EQ(rt.Screen().ColourAt(2, 9), rt::MakeColour(200, 0, 0));
  EXPECT_EQ(rt.Screen().ColourAt(2, 1), 0u);

  ASSERT_EQ(SquareFiles(), std::vector<std::string>{name});
  const ParsedFile parsed = ParseSquareFile(ReadAll(name), 25, 3, ';');
  ASSERT_EQ(parsed.squares.size(), 100u);
  ExpectValidSquares(parsed, program.Square, "default");
  for (const auto& square : parsed.squares) {
    ASSERT_EQ(MagicKinds(square, 25, 7825), 7);
  }
}

// A file that has the run's name (another run in the same second) stays as it
// was; the squares go to the name with " (2)", which the screen shows.
TEST(MorvaneFlow, AFileOfTheSameNameIsNeverReplaced) {
  rt::ScopedTempFolder folder;
  const std::string name = "Squares CN-RCD 25x25 from 1 to 625 at 2026-12-18-14-05-09";
  generator_test::WriteSettings(kDefaultJob.Settings());
  std::ofstream(name + ".csv", std::ios::binary) << "another run's squares";
  rt::ScriptedRuntime rt;
  generator::Morvane program(rt);
  rt.QueueClose();
  EXPECT_EQ(rt.RunProgram([&] { program.Main(); }).how, rt::RunEnd::EndProgram);
  EXPECT_EQ(ReadAll(name + ".csv"), "another run's squares");
  EXPECT_EQ(program.Run.OutputFileName, name + " (2).csv");
  EXPECT_EQ(std::string(rt.Screen().RowText(3)), " Output-File:  " + name + " (2).csv");
  EXPECT_EQ(ParseSquareFile(ReadAll(name + " (2).csv"), 25, 3, ';').squares.size(), 100u);
}

// The start screen stays under the options dialog; its advice names the
// combinations that practically never balance, which the dialog still allows.
TEST(MorvaneFlow, StartScreenWarnsOfCombinationsThatRarelyBalance) {
  rt::ScopedTempFolder folder;
  rt::ScriptedRuntime rt;
  generator::Morvane program(rt);
  std::vector<std::string> rows;
  rt.QueueDialogAnswer([&](rt::DialogHandle& dialog) {
    for (int r = 1; r <= rt.Screen().RowCount(); ++r) rows.emplace_back(rt.Screen().RowText(r));
    dialog.PressEsc();
  });
  rt.RunProgram([&] { program.Main(); });
  const std::vector<std::string> advice = {" If you work with magic lines",
                                           " you should choose",
                                           " consecutive numbers and",
                                           " orders greater than 9.",
                                           "",
                                           " Random or distinct numbers",
                                           " from a wide range with magic",
                                           " lines at small orders",
                                           " rarely balance."};
  const auto at = std::search(rows.begin(), rows.end(), advice.begin(), advice.end());
  EXPECT_NE(at, rows.end()) << "the advice lines are not on the start screen";
}

TEST(MorvaneFlow, HeaderTagAndBatchSizeByOptions) {
  struct Case {
    Job job;
    const char* header1;
    const char* header2;
    const char* tag;
    int batch;
  };
  const Case cases[] = {
      {{"o9", 1, 0, 9, 1, 50, 0, 2}, " Order 9 , random numbers from 1 to 50    -   [Esc] = stop",
       " Magic lines: none", "RN-N", 1000},
      {{"o10", 2, 0, 10, 0, 0, 0, 1}, " Order 10 , distinct numbers from 0 to 99    -   [Esc] = stop",
       " Magic lines: none", "DN-N", 100},
      {{"o19", 1, 0, 19, 1, 9, 0, 2}, nullptr, nullptr, "RN-N", 100},
      {{"o20", 1, 0, 20, 1, 9, 0, 2}, nullptr, nullptr, "RN-N", 10},
      {{"o99", 1, 0, 99, 1, 9, 0, 2}, nullptr, nullptr, "RN-N", 10},
      {{"o100", 1, 0, 100, 1, 9, 0, 2}, nullptr, nullptr, "RN-N", 1},
      {{"o9 rows", 1, 1, 9, 1, 50, 0, 2}, nullptr, " Magic lines: rows", "RN-R", 1},
      {{"o40 5", 3, 5, 40, 3, 0, 0, 2}, nullptr, " Magic lines: rows diagonals", "CN-RD", 1},
      {{"o12 6", 2, 6, 12, 1, 144, 0, 2}, nullptr, " Magic lines: columns diagonals", "DN-CD", 1},
  };
  for (const Case& c : cases) {
    ProgramRun run(c.job);
    run.Go();
    const generator::RunState& state = run.program.Run;
    EXPECT_EQ(state.BatchSize, c.batch) << c.job.name;
    EXPECT_EQ(state.FileTag, c.tag) << c.job.name;
    if (c.header1) { EXPECT_EQ(run.Row(1), c.header1) << c.job.name; }
    if (c.header2) { EXPECT_EQ(run.Row(2), c.header2) << c.job.name; }
    const core::SquareState& s = run.program.Square;
    const std::string n = std::to_string(s.Order);
    EXPECT_EQ(state.OutputFileName, "Squares " + std::string(c.tag) + " " + n + "x" + n +
                                        " from " + std::to_string(s.LowNumber) + " to " +
                                        std::to_string(s.HighNumber) +
                                        " at 2026-12-18-14-05-09.csv")
        << c.job.name;
  }
}

TEST(MorvaneFlow, ProgressColumnFollowsTheTotal) {
  const std::pair<int64_t, int> cases[] = {{0, 7},   {1, 7},   {4, 7},        {9, 7},
                                           {10, 8},  {25, 8},  {99, 8},       {100, 9},
                                           {5000, 10}, {1000000, 13}, {31622777, 14}};
  for (auto [count, column] : cases) {
    ProgramRun run({"column", 1, 0, 3, 1, 9, count, 2});
    run.rt.QueueClose(6);  // a few squares are enough
    run.Go();
    EXPECT_EQ(run.program.Run.ProgressColumn, column) << count;
    // The count's field ends where the total's digits end in the row above.
    const std::string total = rt::IntText(count);
    EXPECT_EQ(column + 14, static_cast<int>(std::string(" Number of squares: ").size() + total.size()))
        << count;
  }
}

TEST(MorvaneFlow, NoSquaresGiveAnEmptyFileAndProgressZero) {
  for (int64_t count : {0, -5}) {
    ProgramRun run({"none", 1, 0, 7, 1, 100, count, 2});
    run.rt.QueueClose();
    run.Go();
    const auto files = SquareFiles();
    ASSERT_EQ(files.size(), 1u) << count;
    EXPECT_EQ(ReadAll(files[0]), "") << count;
    EXPECT_EQ(run.Row(5), " Number of squares: 0 ") << count;
    EXPECT_EQ(run.Row(6), std::string(20, ' ') + "0") << count;
    EXPECT_EQ(run.program.Run.SquaresDone, 0) << count;
    EXPECT_NE(run.Row(9).find("** Done **"), std::string::npos) << count;
  }
}

// 25 squares of order 50 without magic lines go in batches of 10, 10 and 5.
// Esc pressed all along the run and answered Continue shows the progress line
// at every point: it only ever holds the count at the end of a batch.
TEST(MorvaneFlow, BatchesOfTenTenAndFiveWithProgress) {
  ProgramRun run({"batches", 1, 0, 50, 1, 2500, 25, 2});
  std::vector<std::pair<std::string, int64_t>> seen;  // progress text, squares begun
  run.rt.SetBoxHook([&](const rt::BoxRecord& box) {
    const std::string row6 = box.screen.size() >= 6 ? box.screen[5] : "";
    seen.emplace_back(row6, run.program.Run.SquaresDone);
    run.rt.QueueBoxAnswer(2);  // Continue
  });
  // The handler itself processes events twice; five calls apart no Esc is
  // delivered inside the handling of the one before.
  for (int call = 1; call <= 200; call += 5) run.rt.QueueKey(rt::kEscKey, call);
  run.rt.QueueClose();
  run.Go();

  ASSERT_EQ(run.program.Run.BatchSize, 10);
  EXPECT_EQ(run.program.Run.SquaresDone, 25);
  EXPECT_EQ(run.program.Run.ProgressColumn, 8);
  std::vector<int64_t> shown;
  for (const auto& [row6, begun] : seen) {
    const size_t digits = row6.find_first_not_of(' ');
    if (digits == std::string::npos) continue;  // before the first batch ended
    ASSERT_EQ(row6.size(), 22u) << "right-aligned in columns 8..22: " << row6;
    const int64_t value = std::stoll(row6.substr(digits));
    EXPECT_LE(value, begun);
    EXPECT_LT(begun - value, 10 + 1);
    if (shown.empty() || shown.back() != value) shown.push_back(value);
  }
  // The last batch's 25 comes after the last event processing of the run; the
  // finished screen shows it.
  EXPECT_EQ(shown, (std::vector<int64_t>{10, 20}));
  EXPECT_EQ(run.Row(6), std::string(20, ' ') + "25");
  const ParsedFile parsed = run.Squares();
  EXPECT_EQ(parsed.squares.size(), 25u);
  ExpectValidSquares(parsed, run.program.Square, "batches");
}

// An undisturbed run of `job` with `seed`: its ProcessEvents calls and its file.
struct FullRun {
  int64_t calls = 0;
  std::string file;
};
FullRun RunToTheEnd(const Job& job, uint64_t seed) {
  ProgramRun run(job, seed);
  run.rt.QueueClose();
  run.Go();
  EXPECT_NE(run.Row(9).find("** Done **"), std::string::npos) << job.name;
  const auto files = SquareFiles();
  return {run.rt.ProcessEventsCalls(), files.size() == 1 ? ReadAll(files[0]) : ""};
}

// Esc answered Exit, or the close button, at random points of seeded runs on
// five workers: the file always holds whole, valid squares only, all that were
// finished, and they are the first squares of the undisturbed run.
TEST(MorvaneFlow, StopsAtRandomPointsLeaveWholeSquaresOnly) {
  const Job jobs[] = {
      {"order 10 all magic", 3, 7, 10, 1, 100, 40, 2},
      {"order 12 distinct rows and columns", 2, 3, 12, 0, 200, 30, 1},
      {"order 14 distinct rows and diagonals", 2, 5, 14, 5, 400, 30, 2},
      {"order 120 random, buffers cross", 1, 0, 120, 0, 999, 300, 1},
      {"order 8 random, batches of 1000", 1, 0, 8, 1, 64, 2500, 2},
  };
  rng::RandomSource points(2026);
  for (const Job& job : jobs) {
    const uint64_t seed = 7;
    const FullRun full = RunToTheEnd(job, seed);
    ASSERT_GT(full.calls, 10) << job.name;
    for (int trial = 0; trial < 16; ++trial) {
      const bool byClose = trial % 2 == 1;
      const int64_t at = 1 + points.Below(static_cast<uint32_t>(full.calls));
      const std::string where = std::string(job.name) + (byClose ? " close at " : " Esc at ") +
                                std::to_string(at) + " of " + std::to_string(full.calls);
      ProgramRun run(job, seed);
      run.program.Run.Threads = 5;
      if (byClose) {
        run.rt.QueueClose(at);
      } else {
        run.rt.QueueKey(rt::kEscKey, at);
        run.rt.QueueBoxAnswer(1);  // Exit
      }
      run.Go();
      EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram) << where;
      EXPECT_FALSE(run.rt.WindowIsOpen()) << where;
      const ParsedFile parsed = run.Squares();
      ExpectValidSquares(parsed, run.program.Square, where);
      const int64_t written = static_cast<int64_t>(parsed.squares.size());
      const int64_t begun = run.program.Run.SquaresDone;
      // The square being generated when the stop came may be missing; no other.
      EXPECT_LE(written, begun) << where;
      EXPECT_GE(written, begun - 1) << where;
      const auto files = SquareFiles();
      const std::string text = files.empty() ? "" : ReadAll(files[0]);
      EXPECT_TRUE(full.file.compare(0, text.size(), text) == 0)
          << where << ": not the first squares of the run";
      if (!byClose && run.program.Run.RunFinished == 0) {
        ASSERT_FALSE(run.rt.Boxes().empty()) << where;
        EXPECT_EQ(run.rt.Boxes().back().lines,
                  "Do you want to stop the calculation|and exit the program?");
        EXPECT_EQ(run.rt.Boxes().back().buttons, "Exit|Continue");
      }
    }
  }
}

TEST(MorvaneFlow, EscContinueGoesOnAndALaterEscAsksAgain) {
  const Job job{"continue", 3, 7, 6, 1, 36, 20, 2};
  ProgramRun run(job);
  run.rt.QueueKey(rt::kEscKey, 10);
  run.rt.QueueBoxAnswer(2);  // Continue
  run.rt.QueueKey(rt::kEscKey, 30);
  run.rt.QueueBoxAnswer(1);  // Exit
  run.Go();
  ASSERT_EQ(run.rt.Boxes().size(), 2u);
  EXPECT_EQ(run.rt.Boxes()[0].answer, 2);
  EXPECT_EQ(run.rt.Boxes()[1].answer, 1);
  EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
  EXPECT_EQ(run.Row(9).find("** Done **"), std::string::npos) << "stopped before the end";
  ExpectValidSquares(run.Squares(), run.program.Square, "continue");
}

TEST(MorvaneFlow, TwoQuickEscPressesAskOnce) {
  // Random numbers without magic lines: the run is quick to finish.
  const Job job{"quick", 1, 0, 10, 1, 100, 100, 2};
  ProgramRun run(job);
  // The second Esc arrives while the first is being handled.
  run.rt.QueueKey(rt::kEscKey, 10);
  run.rt.QueueKey(rt::kEscKey, 11);
  run.rt.QueueBoxAnswer(2);  // Continue
  run.rt.QueueClose();
  run.Go();
  ASSERT_EQ(run.rt.Boxes().size(), 1u);
  EXPECT_EQ(run.rt.Boxes()[0].lines, "Do you want to stop the calculation|and exit the program?");
  EXPECT_NE(run.Row(9).find("** Done **"), std::string::npos) << "the run went on to its end";
  EXPECT_EQ(run.Squares().squares.size(), 100u);
}

TEST(MorvaneFlow, AfterDoneEscAndCloseEndAtOnce) {
  for (bool byEsc : {true, false}) {
    ProgramRun run({"done", 2, 0, 4, 0, 20, 3, 1});
    run.rt.QueueKey('a');  // other keys are ignored while idle
    if (byEsc) {
      run.rt.QueueKey(rt::kEscKey);
    } else {
      run.rt.QueueClose();
    }
    run.Go();
    EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram) << byEsc;
    EXPECT_TRUE(run.rt.Boxes().empty()) << byEsc;
    EXPECT_EQ(run.rt.WaitEventCalls(), 2) << byEsc;
    EXPECT_EQ(run.Squares().squares.size(), 3u) << byEsc;
  }
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Memory follows the number of cells, not the number range: an order-1000
// square of distinct numbers up to two billion needs megabytes, not gigabytes.
TEST(MorvaneFlow, OrderThousandDistinctUpToTwoBillion) {
  const long before = PeakResidentKilobytes();
  ProgramRun run({"two billion", 2, 0, 1000, 0, 2000000000, 1, 1});
  run.rt.QueueClose();
  run.Go();
  EXPECT_LT(PeakResidentKilobytes() - before, 1024L * 1024) << "kB";
  const ParsedFile parsed = run.Squares();
  ASSERT_EQ(parsed.squares.size(), 1u) << parsed.error;
  ExpectValidSquares(parsed, run.program.Square, "two billion");
  EXPECT_EQ(run.program.Square.HighNumber, 2000000000);
  const int64_t high = *std::max_element(parsed.squares[0].begin(), parsed.squares[0].end());
  EXPECT_GT(high, 1000000000) << "numbers spread over the whole range";
}

}  // namespace
