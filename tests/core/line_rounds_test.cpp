// Balancing in rounds: the square does not depend on who runs a round's
// tasks or in what order, stops reach tasks on any thread, and a pair walk
// keeps count of the differences that can still move its excess.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/line_team.h"
#include "core/line_walk.h"
#include "square_test_support.h"

namespace {

using coretest::Options;
using coretest::Rig;

// Runs the tasks last first on the calling thread.
class ReverseTeam final : public core::LineTeam {
 public:
  void RunTasks(int32_t count, core::LineJob& job, const core::SquarePoll& ownerPoll) override {
    for (int32_t task = count - 1; task >= 0; --task) job.RunTask(task, ownerPoll);
  }
};

// Runs each round on the calling thread and `helpers` threads of its own,
// which take tasks from a shared counter and poll with `helperPoll`.
class ThreadTeam final : public core::LineTeam {
 public:
  ThreadTeam(int helpers, core::SquarePoll helperPoll) : helpers_(helpers), helperPoll_(helperPoll) {}
  void RunTasks(int32_t count, core::LineJob& job, const core::SquarePoll& ownerPoll) override {
    std::atomic<int32_t> next{0};
    auto take = [&](const core::SquarePoll& poll) {
      for (int32_t task; (task = next.fetch_add(1)) < count;) job.RunTask(task, poll);
    };
    std::vector<std::thread> threads;
    for (int h = 0; h < helpers_; ++h) threads.emplace_back([&] { take(helperPoll_); });
    take(ownerPoll);
    for (std::thread& thread : threads) thread.join();
  }

 private:
  int helpers_;
  core::SquarePoll helperPoll_;
};

struct Made {
  bool ok = false;
  std::vector<int32_t> cells;
};

Made Attempt(const Options& options, uint64_t seed, core::LineTeam* team) {
  Rig rig(options, seed);
  rig.square.Team = team;
  Made made;
  made.ok = rig.square.MakeAttempt();
  made.cells = rig.square.Cells;
  if (made.ok) {
    EXPECT_TRUE(coretest::LinesMagic(rig.square, options.lines));
  }
  return made;
}

TEST(LineRoundsThreads, TheSquareIsTheSameWhoeverRunsTheTasks) {
  const struct {
    const char* name;
    Options options;
    uint64_t seeds;
    bool failsOften;
  } kinds[] = {
      // Few partners per line at small orders: attempts often fail, in any round.
      {"consecutive order 18, all lines", {.order = 18, .mode = 2, .low = 1, .lines = 7, .roundsFrom = 3}, 40, true},
      {"distinct order 24, rows and columns, lake",
       {.order = 24, .mode = 1, .low = 1, .high = 900, .lines = 3, .lakeFlag = 1, .roundsFrom = 3}, 30, true},
      {"random order 40, columns and diagonals",
       {.order = 40, .mode = 0, .low = 0, .high = 3000, .lines = 6, .roundsFrom = 3}, 20, true},
      {"consecutive order 30, all lines", {.order = 30, .mode = 2, .low = 1, .lines = 7, .roundsFrom = 3}, 10, false},
      // Where the programs start rounds.
      {"consecutive order 300, all lines", {.order = 300, .mode = 2, .low = 1, .lines = 7}, 2, false},
  };
  ReverseTeam reverse;
  ThreadTeam threads(3, {});
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    int succeeded = 0;
    for (uint64_t seed = 1; seed <= kind.seeds; ++seed) {
      const Made alone = Attempt(kind.options, seed, nullptr);
      const Made reversed = Attempt(kind.options, seed, &reverse);
      const Made shared = Attempt(kind.options, seed, &threads);
      EXPECT_EQ(reversed.ok, alone.ok) << "seed " << seed;
      EXPECT_EQ(shared.ok, alone.ok) << "seed " << seed;
      // A failed attempt's cells are thrown away, and tasks give up in any order.
      if (alone.ok) {
        EXPECT_EQ(reversed.cells, alone.cells) << "seed " << seed;
        EXPECT_EQ(shared.cells, alone.cells) << "seed " << seed;
      }
      succeeded += alone.ok;
    }
    EXPECT_GT(succeeded, 0) << "no attempt succeeded";
    if (kind.failsOften) {
      EXPECT_LT(succeeded, kind.seeds) << "no attempt failed";
    }
  }
}

// A poll on any thread that asks to stop ends the attempt within a stretch
// of draws per task, without a square.
TEST(LineRoundsThreads, AStopAskedOnAnyThreadEndsTheAttempt) {
  const Options options{.order = 300, .mode = 2, .low = 1, .lines = 3};
  struct Countdown {
    std::atomic<int> left;
    static bool Call(void* context) { return static_cast<Countdown*>(context)->left.fetch_sub(1) <= 0; }
  };
  Rig whole(options, 7);
  ASSERT_TRUE(whole.square.MakeAttempt());
  for (const bool byHelper : {false, true}) {
    SCOPED_TRACE(byHelper ? "a helper's poll" : "the owner's poll");
    Countdown owner{byHelper ? 1 << 30 : 20}, helper{byHelper ? 20 : 1 << 30};
    ThreadTeam team(2, {&Countdown::Call, &helper});
    Rig rig(options, 7);
    rig.square.Poll = {&Countdown::Call, &owner};
    rig.square.Team = &team;
    EXPECT_FALSE(rig.square.MakeAttempt());
    EXPECT_TRUE(rig.square.Stopped);
    EXPECT_EQ(rig.square.BalanceOk, 0);
    EXPECT_LT(rig.square.DrawCount, whole.square.DrawCount / 10);
  }
}

// The walk's count of positive differences follows every exchange, so a
// walk that has used up what could move its excess ends at once.
TEST(LineRounds, AWalkCountsTheDifferencesThatCanStillMoveIt) {
  const struct {
    const char* name;
    std::vector<int32_t> b, c;
    int64_t d;
    bool balances;
  } cases[] = {
      {"too little to give", {5, 5, 5, 5}, {4, 4, 4, 4}, 10, false},
      {"too little to take", {1, 2, 3, 4}, {2, 3, 4, 5}, -5, false},
      {"exactly enough", {5, 5, 5, 5}, {4, 4, 4, 4}, 4, true},
      {"both signs", {9, 1, 7, 2}, {1, 9, 2, 7}, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> b = c.b, partner = c.c;
    std::vector<int64_t> diff(b.size());
    core::LinePair pair{b.data(), partner.data(), 1, diff.data(), static_cast<uint32_t>(b.size())};
    for (size_t t = 0; t < b.size(); ++t) {
      diff[t] = int64_t{b[t]} - partner[t];
      pair.positives += diff[t] > 0;
      pair.nonzero += diff[t] != 0;
    }
    rng::RandomSource random(3);
    constexpr int64_t kLimit = 1000000;
    int64_t draws = 0;
    const int64_t d = core::WalkLinePair<true>(
        pair, c.d, kLimit, random, [] { return int64_t{16}; },
        [&](int64_t made, int64_t left, const core::LinePair& p) {
          draws += made;
          return p.Stuck(left);
        });
    EXPECT_EQ(d == 0, c.balances) << "d = " << d;
    int64_t positives = 0;
    for (const int64_t x : diff) positives += x > 0;
    EXPECT_EQ(pair.positives, positives);
    if (!c.balances) {
      EXPECT_TRUE(pair.Stuck(d));
      EXPECT_LT(draws, 1000) << "a stuck walk went on drawing";
    }
  }
}

}  // namespace
