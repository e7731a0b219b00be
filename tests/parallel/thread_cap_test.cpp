// The thread cap every program uses: 4 per core available, and half the
// available memory at the bytes one thread needs; told only when lowered.
#include "parallel/thread_cap.h"

#include <gtest/gtest.h>

namespace {

TEST(FitThreads, LowersToTheCoresAndTheMemory) {
  constexpr int64_t MB = int64_t{1} << 20;
  const struct {
    int64_t requested, bytesPerThread;
    int cores;
    int64_t available;
    int threads;
    const char* note;
  } cases[] = {
      {8, 10 * MB, 15, 4096 * MB, 8, ""},
      {0, 10 * MB, 15, 4096 * MB, 15, ""},  // 0: one per core
      {60, 0, 15, -1, 60, ""},
      {1024, 0, 15, -1, 60, "--threads 1024 lowered to 60: at most 4 per core, and 15 cores are available"},
      {9, 0, 1, -1, 4, "--threads 9 lowered to 4: at most 4 per core, and 1 core is available"},
      {1024, 6 * MB, 15, 240 * MB, 20,
       "--threads 1024 lowered to 20: each thread needs about 6 MB and 240 MB of memory are available"},
      {16, 13 * MB, 64, int64_t{3} << 30, 16, ""},
      {100, 13 * MB, 64, int64_t{3} << 30, 100, ""},
      {200, 13 * MB, 64, int64_t{3} << 30, 118,
       "--threads 200 lowered to 118: each thread needs about 13 MB and 3.0 GB of memory are available"},
      // Never below one thread, even without the memory for it.
      {4, 100 * MB, 8, 10 * MB, 1,
       "--threads 4 lowered to 1: each thread needs about 100 MB and 10 MB of memory are available"},
      // The memory unknown: only the cores count.
      {100, 100 * MB, 8, -1, 32, "--threads 100 lowered to 32: at most 4 per core, and 8 cores are available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    const parallel::ThreadChoice choice =
        parallel::FitThreads(c.requested, c.bytesPerThread, c.cores, c.available);
    EXPECT_EQ(choice.threads, c.threads);
    EXPECT_EQ(choice.note, c.note);
  }
}

TEST(FitThreads, TheMachinesOwnLimitsHoldForAnyRequest) {
  const parallel::ThreadChoice choice = parallel::FitThreads(1 << 20, 1 << 20);
  EXPECT_GE(choice.threads, 1);
  EXPECT_LT(choice.threads, 1 << 20);
  EXPECT_EQ(choice.note.rfind("--threads 1048576 lowered to ", 0), 0u) << choice.note;
  EXPECT_GT(parallel::AvailableMemory(), 0);
}

}  // namespace
