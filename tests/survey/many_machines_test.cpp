// One survey spread over four jobs with GNU parallel, as over many machines
// (here ":" the local one, through parallel's --sshlogin), each job a range of
// the run's squares, then merged: the files of the same survey run in one piece.
#include <filesystem>

#include "survey_test_support.h"
#include "tests/support/program_run.h"
#include "tests/support/virtual_display.h"

namespace survey_test {
namespace {

namespace fs = std::filesystem;

TEST(ManyMachines, FourRangeJobsThroughGnuParallelMergeIntoTheOnePieceRun) {
  const std::string& program = kTarnquistProgram;
  if (!fs::exists(program)) GTEST_SKIP() << "tarnquist not built";
  if (!test_support::OnPath("parallel")) GTEST_SKIP() << "GNU parallel not installed";
  rt::ScopedTempFolder folder;
  // Order 10, random numbers 1..100, 4096 squares: four ranges of four blocks each.
  WriteAll("Retention.ini", "1\r\n0\r\n0\r\n10\r\n1\r\n100\r\n4096\r\n3\r\n3\r\n");
  const auto whole = test_support::RunProgram({program, "--batch", "--seed", "99", "--out", "whole"});
  ASSERT_EQ(whole.status, 0) << whole.err;

  // Each job runs in the folder of the survey, as a job on another machine
  // would run in a shared one; --will-cite keeps parallel's notice away.
  const std::string command =
      "cd '" + folder.Path() + "' && parallel --will-cite --sshlogin : -j 4 --halt now,fail=1 '" +
      program + "' --batch --seed 99 --threads 1 --squares {} --out 'part-{#}' "
                "::: 0..1023 1024..2047 2048..3071 3072..4095 >parallel.out 2>parallel.err";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll("parallel.err");
  std::vector<std::string> parts;
  for (int job = 1; job <= 4; ++job) {
    const std::string out = "part-" + std::to_string(job);
    ASSERT_TRUE(fs::is_directory(out)) << out;
    parts.push_back(OnlyFileIn(out, " data.csv"));
    parts.push_back(OnlyFileIn(out, " squares.csv"));
  }
  std::vector<std::string> merge = {program, "--merge", "merged"};
  merge.insert(merge.end(), parts.begin(), parts.end());
  const auto merged = test_support::RunProgram(merge);
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (const char* suffix : {" data.csv", " squares.csv"})
    EXPECT_EQ(ReadAll(OnlyFileIn("merged", suffix)), ReadAll(OnlyFileIn("whole", suffix))) << suffix;
}

}  // namespace
}  // namespace survey_test
