#pragma once
// The squares of a run, numbered from 0, are made in blocks of kBlockSquares:
// block b draws from a generator seeded by BlockSeed(run seed, b), its squares
// one after the other. Square i is then the same square on any thread count
// and any machine, and a run can be split at block boundaries (parts made by
// different threads or programs give the squares of one whole run).
#include <cstdint>

#include "core/square_state.h"
#include "rng/random_source.h"

namespace core {

// Small enough that a run of a few thousand squares still gives every core a
// block (a default run of 10,000 squares has 40), large enough that seeding a
// block costs nothing beside its squares.
inline constexpr int64_t kBlockSquares = 256;

// Both numbers go through the splitmix64 finaliser, so that neighbouring seeds
// and neighbouring blocks give unrelated generators.
uint64_t BlockSeed(uint64_t runSeed, uint64_t block);

// The generator of attempt `attempt` (from 0) of square `square`, for runs
// whose squares are made one per block and whose attempts are each seeded on
// their own: attempts of one square are then independent of each other and
// can run on different threads in any order, and the square is the result of
// its lowest-numbered successful attempt. Attempt 0 draws from
// BlockSeed(runSeed, square), so a square whose first attempt succeeds (and
// every square without magic lines) is the square of one square per block.
uint64_t AttemptSeed(uint64_t runSeed, uint64_t square, uint64_t attempt);

// Squares with magic lines from this order on take milliseconds to minutes,
// nearly all of it in the balancing of failed attempts; their runs make each
// square from its own seeded attempts (AttemptSeed) rather than from the
// block's one generator, so that a square does not depend on the squares
// before it in its block and can be made on its own.
inline constexpr int32_t kSeededAttemptsOrder = 100;
bool SeedsEachAttempt(const SquareOptions& square);

// Makes squares of one run into one square state. The square draws from this
// object's generator from construction on (its poll stays the owner's).
class RunSquares {
 public:
  RunSquares(SquareState& square, uint64_t runSeed);
  RunSquares(const RunSquares&) = delete;
  RunSquares& operator=(const RunSquares&) = delete;

  // Makes square `index` of the run in the square state (GenerateSquare).
  // Cheapest in order from a block boundary (A, A+1, ..., B); any other index
  // first makes the squares before it in its block again. Kinds that seed
  // each attempt make the square alone: its attempts one after the other up
  // to the first that succeeds. False when the square's poll asked to stop:
  // no square was made.
  bool MakeSquare(int64_t index);

  uint64_t RunSeed() const { return runSeed_; }

 private:
  SquareState& square_;
  uint64_t runSeed_;
  rng::RandomSource source_;
  int64_t next_ = -1;  // the square the generator is positioned at; -1: none
};

}  // namespace core
