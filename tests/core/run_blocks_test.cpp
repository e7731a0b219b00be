// Squares of a run by block: square i does not depend on where making starts,
// on the order of the calls or on an interrupted attempt.
#include "core/run_blocks.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "square_test_support.h"

namespace {

using coretest::Options;
using coretest::Rig;

constexpr int64_t kB = core::kBlockSquares;

std::vector<int32_t> SquareOf(const Options& o, uint64_t seed, int64_t index) {
  Rig rig(o);
  core::RunSquares run(rig.square, seed);
  EXPECT_TRUE(run.MakeSquare(index));
  return rig.square.Cells;
}

// One pass through squares 0 .. 2B+3 in order against squares asked for one by
// one from fresh states, in any order (the block is replayed), for a kind that
// draws a fixed count per square and one whose balancing draws vary.
TEST(RunSquares, SquareIDependsOnlyOnSeedAndI) {
  const Options kinds[] = {{.order = 4, .mode = 2, .lines = 0},
                           {.order = 5, .mode = 0, .low = 1, .high = 25, .lines = 1}};
  for (const Options& o : kinds) {
    SCOPED_TRACE(testing::Message() << "lines " << o.lines);
    Rig rig(o);
    core::RunSquares run(rig.square, 42);
    std::vector<std::vector<int32_t>> inOrder;
    for (int64_t i = 0; i < 2 * kB + 4; ++i) {
      ASSERT_TRUE(run.MakeSquare(i));
      inOrder.push_back(rig.square.Cells);
    }
    for (int64_t i : {int64_t{0}, kB - 1, kB, kB + 1, 2 * kB + 3, int64_t{7}}) {
      EXPECT_EQ(SquareOf(o, 42, i), inOrder[static_cast<size_t>(i)]) << "square " << i;
    }
    // Going back inside a block, and jumping across blocks, in one object.
    for (int64_t i : {kB + 3, int64_t{2}, 2 * kB, kB + 3, kB + 2}) {
      ASSERT_TRUE(run.MakeSquare(i));
      EXPECT_EQ(rig.square.Cells, inOrder[static_cast<size_t>(i)]) << "square " << i;
    }
    // Another seed gives other squares.
    EXPECT_NE(SquareOf(o, 43, kB + 1), inOrder[static_cast<size_t>(kB + 1)]);
  }
}

// A stop inside the balancing leaves the generator mid-square; asking for the
// same square again gives the square an uninterrupted run makes.
TEST(RunSquares, StoppedSquareIsMadeAgainWhole) {
  const Options o{.order = 30, .mode = 2, .lines = 3};
  Rig plain(o), stopped(o);
  core::RunSquares plainRun(plain.square, 9), stoppedRun(stopped.square, 9);
  ASSERT_TRUE(plainRun.MakeSquare(0));
  ASSERT_TRUE(plainRun.MakeSquare(1));
  ASSERT_TRUE(stoppedRun.MakeSquare(0));
  int calls = 0;
  stopped.square.Poll = {[](void* c) { return ++*static_cast<int*>(c) == 2; }, &calls};
  EXPECT_FALSE(stoppedRun.MakeSquare(1));
  stopped.square.Poll = {};
  ASSERT_TRUE(stoppedRun.MakeSquare(1));
  EXPECT_EQ(stopped.square.Cells, plain.square.Cells);
}

// Magic kinds from order 100 on make square i from its own attempts, attempt
// a seeded by AttemptSeed(seed, i, a), up to the first that succeeds, in any
// order of calls and after a stop; a kind below order 100 keeps its block.
TEST(RunSquares, LargeMagicSquaresAreTheirLowestSuccessfulSeededAttempt) {
  // Distinct numbers up to 100,000, every line magic: from seed 1 square 0
  // fails its first attempt.
  const Options o{.order = 100, .mode = 1, .low = 1, .high = 100000, .lines = 7};
  auto alone = [&](int64_t index, int* attempts) {
    Rig rig(o);
    rng::RandomSource source;
    rig.square.Random = &source;
    for (uint64_t a = 0;; ++a) {
      source.Seed(core::AttemptSeed(1, static_cast<uint64_t>(index), a));
      if (rig.square.MakeAttempt()) {
        *attempts = static_cast<int>(a) + 1;
        return rig.square.Cells;
      }
    }
  };
  int attempts0 = 0, attempts1 = 0;
  const std::vector<int32_t> square0 = alone(0, &attempts0), square1 = alone(1, &attempts1);
  ASSERT_EQ(attempts0, 2);
  EXPECT_TRUE(core::SeedsEachAttempt(Rig(o).square));

  Rig rig(o);
  core::RunSquares run(rig.square, 1);
  ASSERT_TRUE(run.MakeSquare(1));
  EXPECT_EQ(rig.square.Cells, square1);
  // Stopped inside the balancing, then made again whole.
  int calls = 0;
  rig.square.Poll = {[](void* c) { return ++*static_cast<int*>(c) == 3; }, &calls};
  EXPECT_FALSE(run.MakeSquare(0));
  rig.square.Poll = {};
  ASSERT_TRUE(run.MakeSquare(0));
  EXPECT_EQ(rig.square.Cells, square0);

  Options small = o;
  small.order = 99;
  small.high = 0;
  EXPECT_FALSE(core::SeedsEachAttempt(Rig(small).square));
  Options plain = o;
  plain.lines = 0;
  EXPECT_FALSE(core::SeedsEachAttempt(Rig(plain).square));
}

// Block seeds of neighbouring seeds and blocks are all different.
TEST(RunSquares, BlockSeedsOfNeighboursDiffer) {
  std::set<uint64_t> seen;
  for (uint64_t seed : {uint64_t{0}, uint64_t{1}, uint64_t{2}, ~uint64_t{0}}) {
    for (uint64_t block = 0; block < 2000; ++block) seen.insert(core::BlockSeed(seed, block));
  }
  EXPECT_EQ(seen.size(), 4u * 2000u);
  EXPECT_NE(core::BlockSeed(1, 2), core::BlockSeed(2, 1));
}

}  // namespace
