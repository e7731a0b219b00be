// A seeded batch survey stopped by a scheduler's SIGTERM keeps the squares
// it made as a part of the run (whole blocks from its first square) and names
// the range that completes it; that range run later and merged gives exactly
// the files of the run made in one piece.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "survey_test_support.h"
#include "tests/support/program_run.h"

namespace survey_test {
namespace {

namespace fs = std::filesystem;

class StopKeepsPart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTarnquistProgram)) GTEST_SKIP() << "tarnquist not built";
  }
  std::vector<std::string> Survey(const std::string& squares, const std::string& out) const {
    return {kTarnquistProgram, "--batch", "--order", "16", "--numbers", "random", "--from", "1", "--to",
            "300", "--count", "1000000", "--files", "both", "--seed", "21", "--threads", "2",
            "--squares", squares, "--out", out};
  }
  std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
  rt::ScopedTempFolder folder_;
};

TEST_F(StopKeepsPart, AStoppedRunIsAPartThatItsNamedRangeCompletes) {
  for (const std::string& range : {std::string("0..999999"), std::string("512..999999")}) {
    SCOPED_TRACE(range);
    const std::string first = range.substr(0, range.find('.'));
    test_support::ProgramRun run;
    run.Start(Survey(range, "stopped-" + first), folder_.Path());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.OutputSoFar().find("Number of squares") == std::string::npos &&
           std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.Signal(SIGTERM);
    const test_support::ProgramOutcome stopped = run.Wait(std::chrono::seconds(300));
    ASSERT_EQ(stopped.status, 143) << stopped.err;

    // The part: whole blocks from the first square, and the range that completes it.
    const std::string data = ReadAll(OnlyFileIn(In("stopped-" + first), " data.csv"));
    const size_t at = data.find("\r\nRange," + first + "..");
    ASSERT_NE(at, std::string::npos) << data;
    const int64_t last = std::stoll(data.substr(at + std::string("\r\nRange,..").size() + first.size()));
    EXPECT_EQ((last + 1) % 256, 0);
    ASSERT_LT(last, 999999) << "the run ended before the signal";
    const std::string rest = std::to_string(last + 1) + "..999999";
    EXPECT_NE(stopped.err.find("--squares " + rest + " --seed 21 makes the rest"), std::string::npos)
        << stopped.err;

    const auto completed = test_support::RunProgram(Survey(rest, "rest-" + first), folder_.Path());
    ASSERT_EQ(completed.status, 0) << completed.err;
    const auto whole = test_support::RunProgram(Survey(range, "whole-" + first), folder_.Path());
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<std::string> parts = FilesIn(In("stopped-" + first), ".csv");
    for (const std::string& file : FilesIn(In("rest-" + first), ".csv")) parts.push_back(file);
    std::vector<std::string> merge = {kTarnquistProgram, "--merge", "merged-" + first};
    merge.insert(merge.end(), parts.begin(), parts.end());
    const auto merged = test_support::RunProgram(merge, folder_.Path());
    ASSERT_EQ(merged.status, 0) << merged.err;
    for (const char* suffix : {" data.csv", " squares.csv"})
      EXPECT_EQ(ReadAll(OnlyFileIn(In("merged-" + first), suffix)),
                ReadAll(OnlyFileIn(In("whole-" + first), suffix)))
          << suffix;
  }
}

}  // namespace
}  // namespace survey_test
