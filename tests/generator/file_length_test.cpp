// The length estimate, its unit, and the free-space checks around it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generator/file_length.h"
#include "generator/morvane.h"
#include "runtime/script/scripted_runtime.h"
#include "support.h"

namespace {

using generator::EstimateFileLength;
using generator::ScaleFileLength;
using generator_test::ParseSquareFile;
using generator_test::ReadAll;
using generator_test::SquareFiles;
using generator_test::WriteSettings;

constexpr double kGB = 1024.0 * 1024.0 * 1024.0;

TEST(MorvaneFileLength, EstimateCountsFieldsSeparatorsAndLineEnds) {
  struct Case {
    int order, digits;
    int64_t count;
    double bytes;
  };
  const Case cases[] = {
      {25, 3, 100, ((25 * 4 + 2) * 25 + 2) * 100.0},
      {3, 1, 1, (3 * 2 + 2) * 3 + 2},
      {1000, 10, 7, ((1000 * 11 + 2) * 1000.0 + 2) * 7},
      {4, 2, 0, 0},
      {4, 2, -3, -3 * ((4 * 3 + 2) * 4 + 2.0)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(EstimateFileLength(c.order, c.digits, c.count), c.bytes)
        << "order " << c.order << " count " << c.count;
  }
  // A count beyond 2^53 still gives a finite estimate.
  EXPECT_TRUE(std::isfinite(EstimateFileLength(1000, 10, INT64_MAX)));
}

TEST(MorvaneFileLength, UnitStepsOnlyAfterThePreviousOne) {
  struct Case {
    double bytes, value;
    const char* unit;
  };
  const Case cases[] = {
      {0, 0, "Bytes"},
      {1023, 1023, "Bytes"},
      {1024, 1, "kB"},
      {255200, 255200 / 1024.0, "kB"},      // the default job: about 249.2 kB
      {1024.0 * 1024, 1, "MB"},             // exactly 1024 kB
      {1024.0 * 1024 - 1, (1024.0 * 1024 - 1) / 1024, "kB"},
      {3 * kGB, 3, "GB"},
      {5000 * kGB, 5000, "GB"},             // never beyond GB
      {-4096, -4096, "Bytes"},
  };
  for (const Case& c : cases) {
    const generator::ScaledLength length = ScaleFileLength(c.bytes);
    EXPECT_DOUBLE_EQ(length.value, c.value) << c.bytes;
    EXPECT_EQ(length.unit, c.unit) << c.bytes;
  }
  EXPECT_NEAR(ScaleFileLength(EstimateFileLength(25, 3, 100)).value, 249.2, 0.05);
}

// A run whose options come from "Morvane.ini" and whose dialog is accepted.
struct SpaceRun {
  rt::ScopedTempFolder folder;
  rt::ScriptedRuntime rt;
  generator::Morvane program{rt};
  rt::RunOutcome outcome;

  void Start(double freeBytes) {
    rt.SetDiskFreeSpace(freeBytes);
    outcome = rt.RunProgram([&] { program.Main(); });
  }
  // Order 25, numbers 1..625 consecutive, no magic lines: 2552 bytes per square.
  void SettingsForCount(int64_t count) {
    WriteSettings({"3", "0", "25", "1", "625", std::to_string(count), "2"});
  }
};

TEST(MorvaneFreeSpace, BelowTwoGigabytesStopsBeforeTheDialog) {
  struct Case {
    double bytes;
    bool starts;
  };
  const Case cases[] = {{2 * kGB, true}, {2 * kGB - 1, false}, {0.5 * kGB, false}, {80 * kGB, true}};
  for (const Case& c : cases) {
    SpaceRun run;
    run.SettingsForCount(0);
    run.rt.QueueClose();  // ends a run that gets through to the idle wait
    run.Start(c.bytes);
    if (c.starts) {
      EXPECT_EQ(run.rt.Dialogs().size(), 1u) << c.bytes;
      EXPECT_TRUE(run.rt.Boxes().empty()) << c.bytes;
    } else {
      EXPECT_TRUE(run.rt.Dialogs().empty()) << c.bytes;
      ASSERT_EQ(run.rt.Boxes().size(), 1u) << c.bytes;
      EXPECT_EQ(run.rt.Boxes()[0].lines, "The program cannot start.|Less than 2 GB free space.");
      EXPECT_EQ(run.rt.Boxes()[0].buttons, "  Exit  ");
      EXPECT_EQ(run.rt.Screen().RowText(5).substr(0, 12), " Free space:") << c.bytes;
      EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
      EXPECT_FALSE(run.rt.WindowIsOpen());
      EXPECT_TRUE(SquareFiles().empty());
    }
  }
  // Just below 2 GB the shown value rounds to 2 and the program still stops.
  SpaceRun run;
  run.Start(2 * kGB - 1);
  EXPECT_EQ(run.rt.Screen().RowText(5), " Free space: 2 GB");
  EXPECT_TRUE(run.rt.Dialogs().empty());
}

// 1262235 squares of 2552 bytes are 2.99999837 GB, shown as 3 GB.
constexpr int64_t kThreeGigabyteCount = 1262235;

TEST(MorvaneFreeSpace, ThreeGigabyteTaskAsksWhenItFitsWithinHalfAGigabyte) {
  struct Case {
    double freeGB;
    int answer;            // to the question, when asked
    const char* expected;  // lines of the one box shown
  };
  const Case cases[] = {
      {2.6, 2, "The file length is 3 GB !|Do you really want to start this calculation?"},
      {2.4, 0, "The task cannot be done.|Not enough free space."},
  };
  for (const Case& c : cases) {
    SpaceRun run;
    run.SettingsForCount(kThreeGigabyteCount);
    if (c.answer) run.rt.QueueBoxAnswer(c.answer);
    run.Start(c.freeGB * kGB);
    ASSERT_EQ(run.rt.Boxes().size(), 1u) << c.freeGB;
    EXPECT_EQ(run.rt.Boxes()[0].lines, c.expected);
    EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
    EXPECT_FALSE(run.rt.WindowIsOpen());
    EXPECT_TRUE(SquareFiles().empty()) << "no file before the user starts";
    EXPECT_EQ(run.rt.Screen().RowText(4), " File Length:  3 GB");
  }
}

TEST(MorvaneFreeSpace, StartGoesOnAndAStopRightAfterLeavesWholeSquares) {
  SpaceRun run;
  run.SettingsForCount(kThreeGigabyteCount);
  run.rt.SetBoxHook([&](const rt::BoxRecord& box) {
    if (box.buttons == "Start|  Cancel  ") {
      run.rt.QueueBoxAnswer(1);
      run.rt.QueueClose(40);  // the close button, a few squares into the run
    }
  });
  run.Start(2.6 * kGB);
  ASSERT_EQ(run.rt.Boxes().size(), 1u);
  EXPECT_EQ(run.rt.Boxes()[0].defaultButton, 2);
  EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
  const auto files = SquareFiles();
  ASSERT_EQ(files.size(), 1u);
  const auto parsed = ParseSquareFile(ReadAll(files[0]), 25, 3, ';');
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_GE(parsed.squares.size(), 1u);
  EXPECT_LE(static_cast<int64_t>(parsed.squares.size()), run.program.Run.SquaresDone);
}

TEST(MorvaneFreeSpace, EstimatesBelowAGigabyteAreNeverCompared) {
  SpaceRun run;
  // 400,000 squares of 2552 bytes: about 973.5 MB, more than the free space.
  run.SettingsForCount(400000);
  run.rt.SetBoxHook([&](const rt::BoxRecord&) { FAIL() << "no box expected"; });
  run.rt.QueueClose(5);
  run.Start(2 * kGB);
  EXPECT_TRUE(run.rt.Boxes().empty());
  EXPECT_EQ(run.program.Run.LengthUnit, "MB");
  EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
}

}  // namespace
