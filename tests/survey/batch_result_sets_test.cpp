// tarnquist --batch and --merge as a cluster job meets them: a stop in the
// write phase keeps the whole result set, every stop says what it kept,
// SIGHUP is a stop, a reader that went away ends nothing, result files never
// replace a file (a taken name moves the whole set to " (2)"), and settings
// that can never make a square are refused.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "runtime/console/console_runtime.h"
#include "survey_test_support.h"
#include "tests/support/child_run.h"
#include "tests/support/program_run.h"

namespace survey_test {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;

// Retention.ini: numbers kind, magic lines, lake, order, low, high, count,
// squares shown, files.
std::string SettingsText(std::vector<int64_t> values) {
  std::string text;
  for (const int64_t value : values) text += std::to_string(value) + "\r\n";
  return text;
}

const char* SignalName(int signal) {
  return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
}

class BatchResultSets : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(program_)) GTEST_SKIP() << "tarnquist not built";
    fs::current_path(folder_.Path());
  }
  test_support::ProgramOutcome Run(std::vector<std::string> args,
                                   std::chrono::seconds limit = std::chrono::seconds(120)) {
    args.insert(args.begin(), program_);
    ProgramRun run;
    run.Start(args, folder_.Path());
    return run.Wait(limit);
  }
  rt::ScopedTempFolder folder_;
  const std::string program_ = kTarnquistProgram;
};

// The stop comes while the picture is drawn, between the data file and the
// squares file: the program finishes the set, which appears whole, then ends
// with the signal's status and names what it kept.
TEST_F(BatchResultSets, AStopInTheWritePhaseKeepsTheWholeSet) {
  WriteAll("Retention.ini", SettingsText({3, 0, 0, 5, 1, 25, 300, 3, 3}));
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(SignalName(signal));
    fs::remove_all("out");
    const test_support::ChildEnd end = test_support::RunInChild([signal] {
      rt::ConsoleRuntime console({.program = "tarnquist"});
      survey::Tarnquist program(console);
      program.PictureWriter = [&console, signal](const formats::HistogramData&, const std::string&,
                                                 std::string& png, std::string&) {
        kill(getpid(), signal);
        while (console.StopSignal() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        png = "picture";
        return true;
      };
      survey::BatchRequest request;
      request.seed = 5;
      request.threads = 2;
      request.outFolder = "out";
      return program.RunBatch(request, console);
    });
    ASSERT_TRUE(end.exited) << "ended by signal " << end.status;
    EXPECT_EQ(end.status, 128 + signal);
    const std::string data = OnlyFileIn("out", " data.csv");
    const std::string picture = OnlyFileIn("out", " histogram.png");
    const std::string squares = OnlyFileIn("out", " squares.csv");
    ASSERT_FALSE(data.empty());
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(squares.empty());
    EXPECT_EQ(ReadAll(picture), "picture");
    EXPECT_NE(ReadAll(squares).find("max"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 3);
    const auto name = [](const std::string& path) { return fs::path(path).filename().string(); };
    const std::string err = ReadAll("stderr.txt");
    ASSERT_NE(err.find("tarnquist: stopped"), std::string::npos) << err;
    EXPECT_EQ(err.substr(err.find("tarnquist: stopped")),
              std::string("tarnquist: stopped by ") + SignalName(signal) +
                  ": the run of 300 squares was complete, and its result files were written: " +
                  name(data) + ", " + name(picture) + ", " + name(squares) + "\n");
  }
}

// A stop during the run writes nothing and says how far the run came;
// SIGHUP (a session that went away) is a stop like the other two.
TEST_F(BatchResultSets, EveryStopSaysWhatWasKept) {
  WriteAll("Retention.ini", SettingsText({3, 0, 0, 40, 1, 1600, 100000000, 3, 3}));
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(SignalName(c.signal));
    ProgramRun run;
    run.Start({program_, "--batch", "--out", "results"}, folder_.Path());
    for (int i = 0; i < 2000 && run.OutputSoFar().find("Number of squares") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run.Signal(c.signal);
    const auto outcome = run.Wait(std::chrono::seconds(20));
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    const std::string told = std::string("tarnquist: stopped by ") + SignalName(c.signal) + ": after ";
    const size_t at = outcome.err.find(told);
    ASSERT_NE(at, std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(" of 100000000 squares; no result file was written\n", at),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(FilesIn("results", "").empty());
  }
}

// "tarnquist --batch 2>&1 | head -1": the reader goes after the first line,
// and the run still makes its squares and writes its files.
TEST_F(BatchResultSets, AReaderThatWentAwayEndsNothing) {
  WriteAll("Retention.ini", SettingsText({3, 0, 0, 6, 1, 36, 3000, 3, 3}));
  ProgramRun run;
  run.Start({program_, "--batch", "--seed", "4", "--out", "piped"}, folder_.Path(),
            ProgramRun::Output::ClosedPipe);
  const auto outcome = run.Wait();
  EXPECT_EQ(outcome.status, 0);
  for (const char* suffix : {" data.csv", " histogram.png", " squares.csv"})
    EXPECT_FALSE(OnlyFileIn("piped", suffix).empty()) << suffix;
}

// A file under any name the run may choose (two jobs sharing one --out in
// the same second): nothing is replaced, and the whole set takes " (2)".
TEST_F(BatchResultSets, ATakenNameMovesTheWholeSetToTheNextNumber) {
  WriteAll("Retention.ini", SettingsText({3, 0, 0, 6, 1, 36, 500, 3, 3}));
  fs::create_directory("shared");
  std::vector<std::string> blockers;
  for (const std::string& stamp : test_support::ComingTimeStamps(10)) {
    blockers.push_back("shared/CN-N 6x6 from 1 to 36 at " + stamp + " squares.csv");
    WriteAll(blockers.back(), "another job's file");
  }
  const auto outcome = Run({"--batch", "--seed", "8", "--out", "shared"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  for (const std::string& blocker : blockers) EXPECT_EQ(ReadAll(blocker), "another job's file");
  const std::string data = OnlyFileIn("shared", " data (2).csv");
  const std::string picture = OnlyFileIn("shared", " histogram (2).png");
  const std::string squares = OnlyFileIn("shared", " squares (2).csv");
  ASSERT_FALSE(data.empty());
  ASSERT_FALSE(picture.empty());
  ASSERT_FALSE(squares.empty());
  EXPECT_TRUE(FilesIn("shared", " data.csv").empty());
  EXPECT_EQ(data.substr(0, data.size() - 13), squares.substr(0, squares.size() - 16))
      << "one stem for the set";
  EXPECT_NE(outcome.err.find("tarnquist: result files of this name exist already"), std::string::npos)
      << outcome.err;
  // The files of the set still belong together: they merge as a pair.
  const auto merged = Run({"--merge", "merged", data, squares});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_NE(merged.out.find(": 500 squares,"), std::string::npos) << merged.out;
}

// The merge's own names are taken by its inputs (runs merged into their own
// folder in the same second): every input stays as it was.
TEST_F(BatchResultSets, AMergeNeverWritesOverItsInputs) {
  WriteAll("Retention.ini", SettingsText({3, 0, 0, 5, 1, 25, 300, 0, 3}));
  constexpr int kSeconds = 10;
  for (int i = 0; i <= kSeconds; ++i) {
    const auto outcome =
        Run({"--batch", "--seed", std::to_string(100 + i), "--out", "part" + std::to_string(i)});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
  }
  // Each part renamed to what a merge in one of the coming seconds will choose.
  const std::vector<std::string> stamps = test_support::ComingTimeStamps(kSeconds);
  fs::create_directory("all");
  std::vector<std::string> inputs;
  for (size_t i = 0; i < stamps.size(); ++i) {
    const std::string part = "part" + std::to_string(i);
    const std::string stem = "all/CN-N 5x5 from 1 to 25 at " + stamps[i];
    fs::rename(OnlyFileIn(part, " data.csv"), stem + " data.csv");
    fs::rename(OnlyFileIn(part, " squares.csv"), stem + " squares.csv");
    inputs.push_back(stem + " data.csv");
    inputs.push_back(stem + " squares.csv");
  }
  std::vector<std::string> before;
  for (const std::string& input : inputs) before.push_back(ReadAll(input));
  std::vector<std::string> args = {"--merge", "all"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const auto merged = Run(args);
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(ReadAll(inputs[i]), before[i]) << inputs[i];
  EXPECT_NE(merged.out.find(": 3300 squares,"), std::string::npos) << merged.out;
  EXPECT_EQ(FilesIn("all", " data (2).csv").size(), 1u);
  EXPECT_EQ(FilesIn("all", " squares (2).csv").size(), 1u);
}

// What the start screen calls unsuitable never makes a square: refused with
// its reason and status 2, before any folder or file. A value the options
// change is told.
TEST_F(BatchResultSets, HopelessSettingsAreRefusedAndChangedValuesTold) {
  const struct {
    std::vector<int64_t> settings;
    int status;
    const char* told;
  } cases[] = {
      {{3, 7, 1, 8, 1, 64, 10, 0, 3}, 2,
       "tarnquist: Retention.ini: magic squares of orders < 12 are not suitable for lakes "
       "(order 8); choose order 12 or more, or no magic lines, or no lake"},
      {{3, 1, 1, 11, 1, 121, 10, 0, 3}, 2,
       "tarnquist: Retention.ini: magic squares of orders < 12 are not suitable for lakes "
       "(order 11); choose order 12 or more, or no magic lines, or no lake"},
      {{3, 4, 1, 5, 1, 25, 10, 0, 3}, 2,
       "tarnquist: Retention.ini: magic squares of orders < 12 are not suitable for lakes "
       "(order 5); choose order 12 or more, or no magic lines, or no lake"},
      {{1, 0, 1, 12, 1, 144, 10, 0, 0}, 0,
       "tarnquist: Retention.ini: random numbers are run as consecutive numbers (the lake needs "
       "consecutive numbers)"},
      {{3, 0, 0, 15, 1, 100, 10, 0, 0}, 0,
       "tarnquist: Retention.ini: the numbers 1 to 100 are run as 1 to 225 (what consecutive "
       "numbers of order 15 need)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    WriteAll("Retention.ini", SettingsText(c.settings));
    const auto outcome = Run({"--batch", "--out", "results"}, std::chrono::seconds(20));
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.err.find(std::string(c.told) + "\n"), std::string::npos) << outcome.err;
    if (c.status == 2) {
      EXPECT_EQ(outcome.out, "");
      EXPECT_FALSE(fs::exists("results"));
    }
    fs::remove_all("results");
  }
}

}  // namespace
}  // namespace survey_test
