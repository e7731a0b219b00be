#include "core/run_blocks.h"

#include "core/seed_mix.h"

namespace core {

namespace {

uint64_t Mix(uint64_t z) { return MixSeed(z); }

}  // namespace

uint64_t BlockSeed(uint64_t runSeed, uint64_t block) { return Mix(Mix(runSeed) ^ Mix(~block)); }

uint64_t AttemptSeed(uint64_t runSeed, uint64_t square, uint64_t attempt) {
  const uint64_t first = BlockSeed(runSeed, square);
  // The attempt goes through the finaliser once more than the square, so that
  // (square, attempt) and (attempt, square) do not meet.
  return attempt == 0 ? first : Mix(first ^ Mix(Mix(attempt)));
}

bool SeedsEachAttempt(const SquareOptions& square) {
  return square.MagicLines >= 1 && square.MagicLines <= 7 && square.Order >= kSeededAttemptsOrder;
}

RunSquares::RunSquares(SquareState& square, uint64_t runSeed)
    : square_(square), runSeed_(runSeed) {
  square_.Random = &source_;
}

bool RunSquares::MakeSquare(int64_t index) {
  if (SeedsEachAttempt(square_)) {
    next_ = -1;
    square_.Stopped = false;
    for (uint64_t attempt = 0;; ++attempt) {
      source_.Seed(AttemptSeed(runSeed_, static_cast<uint64_t>(index), attempt));
      if (square_.MakeAttempt()) return true;
      if (square_.Stopped) return false;
    }
  }
  // A new block, or a square that is not the next one of the current block.
  if (index != next_ || index % kBlockSquares == 0) {
    const int64_t first = index - index % kBlockSquares;
    source_.Seed(BlockSeed(runSeed_, static_cast<uint64_t>(first / kBlockSquares)));
    next_ = first;
  }
  for (;;) {
    square_.GenerateSquare();
    if (square_.Stopped) {
      // The generator stands inside a square: start the block again next time.
      next_ = -1;
      return false;
    }
    if (next_++ == index) return true;
  }
}

}  // namespace core
