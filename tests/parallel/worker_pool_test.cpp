#include "parallel/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parallel/available_cores.h"

namespace {

using namespace std::chrono_literals;

// Spins until `done` holds, yielding; fails the test after two minutes, a
// limit only a hung pool reaches even on a loaded machine under a sanitizer.
template <class Done>
void AwaitTrue(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (!done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "condition never held";
    std::this_thread::yield();
  }
}

// Every worker runs each task once, with its own number; the team runs task
// after task, sizes 1 and more.
TEST(WorkerPool, RunsEachTaskOnceOnEveryWorker) {
  for (int threads : {1, 3, 8}) {
    parallel::WorkerPool pool(threads);
    ASSERT_EQ(pool.Size(), threads);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(threads));
      pool.Start([&](int worker) { runs[static_cast<size_t>(worker)].fetch_add(1); });
      pool.Wait();
      for (int w = 0; w < threads; ++w) ASSERT_EQ(runs[static_cast<size_t>(w)].load(), 1) << w;
    }
  }
  EXPECT_EQ(parallel::WorkerPool(0).Size(), 1);
}

// WaitFor returns false while a worker is still busy and true once all are done.
TEST(WorkerPool, WaitForTellsWhetherTheTaskEnded) {
  parallel::WorkerPool pool(2);
  std::atomic<bool> release{false};
  pool.Start([&](int) {
    while (!release.load()) std::this_thread::yield();
  });
  EXPECT_FALSE(pool.WaitFor(1ms));
  release = true;
  pool.Wait();
  EXPECT_TRUE(pool.WaitFor(0us));
}

// A pause parks every worker at its next checkpoint: no work is done until
// the resume, and then the task goes on where it was.
TEST(WorkerPool, PauseParksWorkersUntilResume) {
  constexpr int kThreads = 4;
  parallel::WorkerPool pool(kThreads);
  std::atomic<int64_t> steps{0};
  pool.Start([&](int) {
    while (!pool.Checkpoint()) steps.fetch_add(1);
  });
  AwaitTrue([&] { return steps.load() > 1000; });
  pool.Pause();
  AwaitTrue([&] { return pool.Parked() == kThreads; });
  const int64_t parkedAt = steps.load();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(steps.load(), parkedAt);
  pool.Resume();
  AwaitTrue([&] { return steps.load() > parkedAt + 1000; });
  AwaitTrue([&] { return pool.Parked() == 0; });
  pool.RequestStop();
  pool.Wait();
}

// A stop reaches workers that are running and workers that are parked; the
// next task starts with the stop cleared.
TEST(WorkerPool, StopEndsRunningAndParkedWorkers) {
  parallel::WorkerPool pool(3);
  pool.Start([&](int) {
    while (!pool.Checkpoint()) std::this_thread::yield();
  });
  pool.Pause();
  AwaitTrue([&] { return pool.Parked() == 3; });
  pool.RequestStop();
  pool.Wait();

  std::atomic<int> unstopped{0};
  pool.Start([&](int) {
    if (!pool.Checkpoint()) unstopped.fetch_add(1);
  });
  pool.Wait();
  EXPECT_EQ(unstopped.load(), 3);
}

// The destructor stops a task that waits for its stop, instead of hanging.
TEST(WorkerPool, DestructionStopsARunningTask) {
  std::atomic<int> ended{0};
  {
    parallel::WorkerPool pool(4);
    pool.Start([&](int) {
      while (!pool.Checkpoint()) std::this_thread::yield();
      ended.fetch_add(1);
    });
    pool.Pause();
  }
  EXPECT_EQ(ended.load(), 4);
}

// A task's exception reaches the owner once every worker has returned, and
// the team stays usable.
TEST(WorkerPool, ExceptionIsRethrownToTheOwner) {
  parallel::WorkerPool pool(3);
  std::atomic<int> returned{0};
  pool.Start([&](int worker) {
    returned.fetch_add(1);
    if (worker == 1) throw std::runtime_error("worker failed");
  });
  EXPECT_THROW(pool.Wait(), std::runtime_error);
  EXPECT_EQ(returned.load(), 3);
  pool.Start([](int) {});
  EXPECT_NO_THROW(pool.Wait());
}

// The count follows the affinity mask, not the machine: a thread narrowed to
// two cores sees two.
TEST(AvailableCores, FollowsTheAffinityMask) {
  EXPECT_GE(parallel::AvailableCores(), 1);
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
  std::thread narrowed([] {
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(0, &two);
    CPU_SET(1, &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(parallel::AvailableCores(), 2);
  });
  narrowed.join();
}

}  // namespace
