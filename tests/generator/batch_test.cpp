// morvane --batch, run as a shell would run it: the same square file as a
// window run of the same seed, a settings file checked line by line, the
// estimate of 1 GB or more refused without --yes, and a stop that keeps
// whole squares only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "generator/morvane.h"
#include "runtime/console/console_runtime.h"
#include "runtime/script/scripted_runtime.h"
#include "support.h"
#include "tests/support/child_run.h"
#include "tests/support/program_run.h"

#ifndef MORVANE_EXECUTABLE
// The fallback lets the file compile when the build passes no program path; SetUp then decides by
// whether the path exists.
#define MORVANE_EXECUTABLE ""
#endif

namespace {

namespace fs = std::filesystem;
using generator_test::ParseSquareFile;
using generator_test::ReadAll;
using generator_test::WriteSettings;

// Returns the path of the single entry in the folder, or an empty string when the folder is
// missing, empty or holds several entries. A non-empty result therefore also proves that nothing
// else was written there.
std::string OnlyFile(const std::string& folder) {
  std::vector<std::string> found;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().string());
  return found.size() == 1 ? found[0] : std::string();
}

// Each test gets its own temporary folder. The tests name files both relative to the current
// folder and through folder_.Path(), so the two must stay the same place whenever relative names
// are used.
class MorvaneBatch : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so no test tries to start a program
  // that is not there.
  void SetUp() override {
    if (!fs::exists(program_)) GTEST_SKIP() << "morvane not built";
  }
  // Takes the arguments by value because it puts the program path and --batch in front of them.
  // The run starts in the temporary folder, where it finds Morvane.ini and where a relative --out
  // lands.
  test_support::ProgramOutcome RunBatch(std::vector<std::string> args) {
    args.insert(args.begin(), {program_, "--batch"});
    return test_support::RunProgram(args, folder_.Path());
  }
  rt::ScopedTempFolder folder_;
  const std::string program_ = MORVANE_EXECUTABLE;
};

TEST_F(MorvaneBatch, SameFileAsAWindowRunOfTheSameSeed) {
  const std::vector<std::vector<std::string>> jobs = {
      {"3", "7", "12", "1", "144", "30", "2"},   // magic in every line
      {"1", "0", "20", "5", "90", "400", "1"},   // random numbers, commas
      {"2", "1", "9", "1", "500", "200", "2"},   // distinct numbers, magic rows
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job[2]);
    WriteSettings(job);
    const auto outcome = RunBatch({"--seed", "41", "--out", "batch"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(" Squares written: " + job[5] + "\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find(" Seed: 41\n"), std::string::npos);

    rt::ScriptedRuntime window;
    generator::Morvane program(window);
    program.Run.Seed = 41;
    program.Run.SeedGiven = true;
    program.Run.Threads = 3;
    fs::create_directory("window");
    fs::copy_file("Morvane.ini", "window/Morvane.ini");
    fs::current_path("window");
    window.RunProgram([&] { program.Main(); });
    fs::remove("Morvane.ini");
    fs::current_path("..");
    const std::string batchFile = OnlyFile("batch"), windowFile = OnlyFile("window");
    ASSERT_FALSE(batchFile.empty());
    ASSERT_FALSE(windowFile.empty());
    EXPECT_EQ(ReadAll(batchFile), ReadAll(windowFile));
    fs::remove_all("batch");
    fs::remove_all("window");
  }
}

TEST_F(MorvaneBatch, BadSettingsLinesGiveStatusTwo) {
  const std::vector<std::string> good = {"3", "7", "12", "1", "144", "30", "2"};
  const struct {
    size_t line;  // from 1; the file is cut after `keep` lines
    std::string text;
    size_t keep;
    std::string message;
  } cases[] = {
      {3, "twelve", 7, "line 3: expected the order, a whole number from 3 to 1000, found no number in \"twelve\""},
      {3, "1001", 7, "line 3: expected the order, a whole number from 3 to 1000, found 1001"},
      {7, "3", 7, "line 7: expected the separator (1 comma, 2 semicolon), a whole number from 1 to 2, found 3"},
      {1, "", 4, "line 5: expected the highest number, a whole number from 0 to 2147483647, found the end of the file"},
      {6, std::string("\x89PNG\r\x1a", 6), 7, "line 6: expected the number of squares"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> lines(good.begin(), good.begin() + static_cast<long>(c.keep));
    if (!c.text.empty()) lines[c.line - 1] = c.text;
    WriteSettings(lines);
    const auto outcome = RunBatch({"--out", "results"});
    EXPECT_EQ(outcome.status, 2);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // last case relies on that: its message stops before the part that describes the unreadable
    // bytes.
    EXPECT_EQ(outcome.err.rfind("morvane: bad settings file Morvane.ini, " + c.message, 0), 0u)
        << outcome.err;
    // A bad settings file must be noticed before the output folder is created.
    EXPECT_FALSE(fs::exists("results"));
  }
}

// Order 1000 with six-digit numbers: about 7.45 MB a square, so 500 squares
// are estimated at 3.7 GB.
const std::vector<std::string> kLargeJob = {"3", "0", "1000", "1", "1000000", "500", "2"};

TEST_F(MorvaneBatch, AnEstimateOfAGigabyteOrMoreNeedsYes) {
  WriteSettings(kLargeJob);
  const auto outcome = RunBatch({"--out", "big"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("Do you really want to start this calculation? (refused: a batch run "
                             "does not ask; --yes answers \"Start\")"),
            std::string::npos)
      << outcome.err;
  // Not even the folder it would have written into stays.
  EXPECT_FALSE(fs::exists("big"));
}

TEST_F(MorvaneBatch, AStopWithYesKeepsWholeSquaresOnly) {
  WriteSettings(kLargeJob);
  test_support::ProgramRun run;
  run.Start({program_, "--batch", "--yes", "--out", "big"}, folder_.Path());
  // Stop once a few squares are out, in the middle of the next one.
  std::string file;
  for (int i = 0; i < 4000; ++i) {
    file = OnlyFile("big");
    if (!file.empty() && fs::file_size(file) > 20'000'000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(file.empty());
  run.Signal(SIGTERM);
  const auto outcome = run.Wait(std::chrono::seconds(60));
  EXPECT_EQ(outcome.status, 143) << outcome.err;
  const auto parsed = ParseSquareFile(ReadAll(file), 1000, 7, ';');
  EXPECT_TRUE(parsed.ok) << parsed.error;
  EXPECT_GE(parsed.squares.size(), 2u);
  EXPECT_LT(parsed.squares.size(), 500u);
}

// ---- a cluster user's results: names never reused, stops told, pipes, disks --

// A file under any name the run may choose (two jobs sharing one --out in
// the same second): it stays, and the squares go to the name with " (2)".
TEST_F(MorvaneBatch, ATakenNameGetsTheNextNumber) {
  WriteSettings({"3", "0", "5", "1", "25", "3", "2"});
  fs::create_directory(folder_.Path() + "/shared");
  std::vector<std::string> blockers;
  for (const std::string& stamp : test_support::ComingTimeStamps(10)) {
    blockers.push_back(folder_.Path() + "/shared/Squares CN-N 5x5 from 1 to 25 at " + stamp + ".csv");
    std::ofstream(blockers.back(), std::ios::binary) << "another job's squares";
  }
  const auto outcome = RunBatch({"--seed", "3", "--out", "shared"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  for (const std::string& blocker : blockers) EXPECT_EQ(ReadAll(blocker), "another job's squares");
  std::vector<std::string> moved;
  for (const auto& entry : fs::directory_iterator(folder_.Path() + "/shared"))
    if (entry.path().string().ends_with(" (2).csv")) moved.push_back(entry.path().string());
  ASSERT_EQ(moved.size(), 1u);
  const auto parsed = ParseSquareFile(ReadAll(moved[0]), 5, 2, ';');
  EXPECT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.squares.size(), 3u);
  EXPECT_NE(outcome.err.find("morvane: a file named "), std::string::npos) << outcome.err;
  const std::string movedName = moved[0].substr(moved[0].rfind('/') + 1);
  EXPECT_NE(outcome.err.find(" exists: the squares were written to " + movedName), std::string::npos)
      << outcome.err;
}

// SIGHUP (the session went away) and SIGINT stop the run on whole squares and
// say what the file keeps.
TEST_F(MorvaneBatch, EveryStopKeepsWholeSquaresAndSaysSo) {
  WriteSettings(kLargeJob);
  const struct {
    int signal;
    int status;
    const char* name;
  } cases[] = {{SIGHUP, 129, "SIGHUP"}, {SIGINT, 130, "SIGINT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_.Path() + "/big");
    test_support::ProgramRun run;
    run.Start({program_, "--batch", "--yes", "--out", "big"}, folder_.Path());
    std::string file;
    for (int i = 0; i < 4000; ++i) {
      file = OnlyFile(folder_.Path() + "/big");
      if (!file.empty() && fs::file_size(file) > 20'000'000) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(file.empty());
    run.Signal(c.signal);
    const auto outcome = run.Wait(std::chrono::seconds(60));
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    const auto parsed = ParseSquareFile(ReadAll(file), 1000, 7, ';');
    EXPECT_TRUE(parsed.ok) << parsed.error;
    const std::string told = std::string("morvane: stopped by ") + c.name + ": " +
                             fs::path(file).filename().string() + " keeps " +
                             std::to_string(parsed.squares.size()) + " of 500 squares, each whole\n";
    EXPECT_NE(outcome.err.find(told), std::string::npos) << outcome.err;
  }
}

// "morvane --batch 2>&1 | head -1": the reader goes, the squares are all written.
TEST_F(MorvaneBatch, AReaderThatWentAwayEndsNothing) {
  WriteSettings({"3", "0", "12", "1", "144", "400", "2"});
  test_support::ProgramRun run;
  run.Start({program_, "--batch", "--seed", "6", "--out", "piped"}, folder_.Path(),
            test_support::ProgramRun::Output::ClosedPipe);
  EXPECT_EQ(run.Wait().status, 0);
  const std::string file = OnlyFile(folder_.Path() + "/piped");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(ParseSquareFile(ReadAll(file), 12, 3, ';').squares.size(), 400u);
}

// A batch run is refused only when its estimated file does not fit, with the
// window's message; a few small squares need no 2 GB.
TEST(MorvaneBatchSpace, OnlyAFileThatDoesNotFitIsRefused) {
  const struct {
    std::vector<std::string> settings;
    double freeBytes;
    int status;
    const char* told;  // on standard error; empty: nothing
  } cases[] = {
      {{"3", "0", "5", "1", "25", "3", "2"}, 60e6, 0, ""},
      {{"3", "0", "100", "1", "10000", "1000", "2"}, 100e6, 0, ""},
      {{"3", "0", "100", "1", "10000", "1000", "2"}, 30e6,
       rt::kStatusFileFailure, "morvane: The task cannot be done. Not enough free space.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings[2] + " " + std::to_string(c.freeBytes));
    rt::ScopedTempFolder folder;
    WriteSettings(c.settings);
    const test_support::ChildEnd end = test_support::RunInChild([&c] {
      rt::ConsoleRuntime console(
          {.program = "morvane", .freeSpace = [free = c.freeBytes] { return free; }});
      generator::Morvane program(console);
      generator::BatchRequest request;
      request.seed = 2;
      request.threads = 2;
      request.outFolder = "out";
      return program.RunBatch(request, console);
    });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, c.status);
    const std::string err = ReadAll("stderr.txt");
    if (*c.told) {
      EXPECT_EQ(err.substr(0, std::string(c.told).size()), c.told) << err;
      EXPECT_TRUE(OnlyFile("out").empty());
    } else {
      EXPECT_EQ(err.find("free space"), std::string::npos) << err;
      const std::string file = OnlyFile("out");
      ASSERT_FALSE(file.empty());
      EXPECT_EQ(ParseSquareFile(ReadAll(file), std::stoi(c.settings[2]),
                                static_cast<int>(c.settings[4].size()), ';')
                    .squares.size(),
                std::stoul(c.settings[5]));
    }
  }
}

}  // namespace
