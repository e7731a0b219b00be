// The poll inside the balancing: it never changes a draw, it comes often
// enough during attempts that never end, and asking to stop ends the attempt.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "square_test_support.h"

namespace {

using coretest::Options;
using coretest::Rig;

struct PollCounter {
  int64_t calls = 0;
  int64_t stopAfter = -1;  // -1: never stop
  std::vector<uint64_t> drawCounts;  // DrawCount seen at each call
  const core::SquareState* square = nullptr;

  static bool Call(void* context) {
    auto* self = static_cast<PollCounter*>(context);
    ++self->calls;
    self->drawCounts.push_back(self->square->DrawCount);
    return self->stopAfter >= 0 && self->calls >= self->stopAfter;
  }
  core::SquarePoll Hook() { return {&PollCounter::Call, this}; }

  // No two polls (and no poll and the last draw) further apart than two
  // stretches of the balancing plus one fill with its adjustments.
  void ExpectRegularPolls(int32_t order) const {
    const uint64_t fill = 2 * static_cast<uint64_t>(order) * order;
    const uint64_t widest = 2 * core::SquareState::kPollDraws + fill;
    ASSERT_FALSE(drawCounts.empty());
    EXPECT_LE(drawCounts.front(), widest);
    for (size_t k = 1; k < drawCounts.size(); ++k) {
      ASSERT_LE(drawCounts[k] - drawCounts[k - 1], widest) << "poll " << k;
    }
    EXPECT_LE(square->DrawCount - drawCounts.back(), widest);
  }
};

// Several squares in a row with the poll counted and with no poll at all: the
// same cells and the same generator state after every square, for each line
// set and number mode (the rows, columns and both diagonal loops).
TEST(SquarePoll, ChangesNoDraw) {
  const Options cases[] = {
      {.order = 30, .mode = 2, .lines = 1},
      {.order = 30, .mode = 2, .lines = 2},
      {.order = 25, .mode = 2, .lines = 7},
      {.order = 40, .mode = 0, .low = 1, .high = 1600, .lines = 4},
      {.order = 24, .mode = 1, .low = 1, .high = 1152, .lines = 3},
      {.order = 12, .mode = 2, .lines = 7, .lakeFlag = 1},
  };
  for (const Options& o : cases) {
    SCOPED_TRACE(testing::Message() << "order " << o.order << " mode " << o.mode << " lines "
                                    << o.lines);
    Rig polled(o, 99), quiet(o, 99);
    PollCounter counter;
    counter.square = &polled.square;
    polled.square.Poll = counter.Hook();
    quiet.square.Poll = {};
    for (int square = 0; square < 4; ++square) {
      polled.square.GenerateSquare();
      quiet.square.GenerateSquare();
      ASSERT_EQ(polled.square.Cells, quiet.square.Cells) << "square " << square;
      ASSERT_EQ(coretest::StepsBetween(quiet.runtime.Random(), polled.runtime.Random(), 0), 0);
      EXPECT_FALSE(polled.square.Stopped);
      EXPECT_TRUE(coretest::LinesMagic(polled.square, o.lines));
    }
    EXPECT_GT(polled.square.DrawCount, 4 * core::SquareState::kPollDraws) << "too small to poll inside";
    counter.ExpectRegularPolls(o.order);
  }
}

// Magic rows of numbers up to two billion at order 200 never balance. Polls
// keep coming at most about 2 * kPollDraws draws apart, and a poll that asks to
// stop ends GenerateSquare at once, without a square.
TEST(SquarePoll, EndlessBalancingPollsAndStops) {
  const Options cases[] = {
      {.order = 200, .mode = 0, .low = 1, .high = 2000000000, .lines = 1},
      {.order = 200, .mode = 1, .low = 1, .high = 2000000000, .lines = 2},
      {.order = 60, .mode = 0, .low = 1, .high = 2000000000, .lines = 4},
  };
  for (const Options& o : cases) {
    SCOPED_TRACE(testing::Message() << "order " << o.order << " lines " << o.lines);
    Rig rig(o, 5);
    PollCounter counter;
    counter.square = &rig.square;
    counter.stopAfter = 200;
    rig.square.Poll = counter.Hook();
    rig.square.GenerateSquare();
    EXPECT_TRUE(rig.square.Stopped);
    EXPECT_EQ(rig.square.BalanceOk & 1, 0);
    ASSERT_EQ(counter.calls, 200);
    counter.ExpectRegularPolls(o.order);
    // The next square starts afresh.
    counter.stopAfter = -1;
    rig.square.Poll = {};
    rig.square.MagicLines = 0;
    rig.square.GenerateSquare();
    EXPECT_FALSE(rig.square.Stopped);
  }
}

// A stop asked for at the poll after the fill ends the attempt before any
// balancing draw.
TEST(SquarePoll, StopBeforeBalancing) {
  Rig rig({.order = 9, .mode = 2, .lines = 7}, 3);
  PollCounter counter;
  counter.square = &rig.square;
  counter.stopAfter = 1;
  rig.square.Poll = counter.Hook();
  rig.square.GenerateSquare();
  EXPECT_TRUE(rig.square.Stopped);
  EXPECT_EQ(rig.square.DrawCount, 81u);
}

}  // namespace
