// Memory of a run follows the number of cells, not the number range: a run of
// distinct and of random numbers up to two billion stays small. Measured in a
// child process so that the peak belongs to the run alone.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "survey_test_support.h"

namespace survey_test {
namespace {

// Exits 0 when the run finished and its peak resident size stayed below
// 512 MB (a pool or bucket array sized by the range would take 8 GB).
[[noreturn]] void RunWideRange(int numbers, const char* order) {
  rt::ScopedTempFolder folder;
  rt::ScriptedRuntime runtime;
  survey::Tarnquist program(runtime);
  Entry e;
  e.numbers = numbers;
  e.order = order;
  e.low = "0";
  e.high = "2000000000";
  e.count = "3";
  e.show = 3;
  runtime.QueueDialogAnswer(Answer(e));
  const rt::RunOutcome out = runtime.RunProgram([&] { program.Main(); });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long peakMegabytes = usage.ru_maxrss / 1024;
  const bool finished = out.reason == rt::kReasonWaitEvent && program.Run.SquaresDone == 3 &&
                        program.Square.NumberRange == 2000000001;
  if (!finished || peakMegabytes >= 512)
    fprintf(stderr, "finished %d, peak %ld MB\n", finished ? 1 : 0, peakMegabytes);
  _exit(finished && peakMegabytes < 512 ? 0 : 1);
}

TEST(RunMemory, WideNumberRangesStayProportionalToTheCells) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWideRange(2, "250"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RunWideRange(1, "250"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace survey_test
