#pragma once
// The one number square that Tarnquist and Morvane work on, with the
// procedures that fill it (FillSquare) and balance its lines to the magic sum
// (BuildLineOrder, BalanceRows, BalanceColumns, BalanceDiagonals, GenerateSquare).
// Arrays are indexed from 1 (element 0 is unused), row by row: the cell in row r,
// column c is Cells[(r-1)*n + c].
//
// Totals, line sums, MagicSum and the differences of balancing are 64-bit, so
// that any legal options (order 1000, numbers up to 2,147,483,647) balance
// exactly; a cell value stays 32-bit.
//
// Every draw comes from the generator that Random points at, and nothing here
// calls the window runtime, so a worker thread can own a square state with its
// own generator. The window program binds the state to its runtime instead:
// its generator, and its ProcessEvents as the poll.
#include <cstdint>
#include <vector>

#include "core/number_pool.h"
#include "core/round_line.h"
#include "core/square_options.h"
#include "core/square_poll.h"
#include "rng/random_source.h"

namespace rt {
class Runtime;
}

namespace core {

class LineTeam;
struct SquareState;
// Fills a square of the lake option (see LakeFiller).
using LakeFill = void (*)(SquareState&);

// The four corner cuts of the last lake ring: top-left a, top-right b,
// bottom-left c, bottom-right d. The ring has 4n - (a + b + c + d) cells.
struct LakeCuts {
  int32_t a = 0, b = 0, c = 0, d = 0;
};

// The square state holds its options as its base: the procedures read them by
// their own names (Order, CellCount, ...), and a run hands them on as one
// value (Options()).
struct SquareState : SquareOptions {
  // Balancing draws between two polls (about 10 microseconds of work).
  static constexpr int64_t kPollDraws = 4096;
  // Lines balanced in one round at most.
  static constexpr int32_t kRoundLines = 128;

  // Draws from the runtime's generator; the poll processes its events.
  explicit SquareState(rt::Runtime& runtime);
  // Draws from `source`; no poll until the owner sets one.
  explicit SquareState(rng::RandomSource& source) : Random(&source) {}

  rng::RandomSource* Random;  // never null
  SquarePoll Poll;
  // Set when a poll asked to stop during the last GenerateSquare.
  bool Stopped = false;

  // Threads that share the rounds' lines; nullptr: this thread alone. The
  // square is the same either way.
  LineTeam* Team = nullptr;

  // The square and its scratch; sized once per run by CreateArrays.
  std::vector<int32_t> Cells;     // 1..CellCount
  core::NumberPool NumberPool;    // numbers not yet drawn (modes 1 and 2)
  std::vector<uint8_t> LakeMask;  // 1..CellCount; nonzero: balancing must not move the cell
  std::vector<int32_t> LineOrder; // 1..n
  std::vector<int64_t> LineDiff;  // 1..n
  int64_t MagicSum = 0;           // 64-bit so that any legal options balance exactly
  uint8_t BalanceOk = 0;          // 255 success, 0 failure; callers test bit 0

  // Tarnquist's lake branch: when set, FillSquare hands mode 2 with LakeFlag
  // bit 0 to it (FillLakeSquare lives in retention/, which depends on core).
  LakeFill LakeFiller = nullptr;
  // Cut lengths drawn by the last lake fill.
  LakeCuts LastLakeCuts;

  // RandomInt calls made by the fills and the balancing so far (the generator's
  // rare internal rejection steps are not draws). Counted per loop, not per draw.
  uint64_t DrawCount = 0;
  // Fills GenerateSquare made so far (one per attempt).
  uint64_t Attempts = 0;

  // Order n with the consecutive numbers 1..n*n (a census's, a search's).
  void UseConsecutiveNumbers(int32_t order);
  // Creates Cells, NumberPool, LineDiff, LineOrder and LakeMask (all 0) for the
  // current options. Memory stays proportional to CellCount whatever NumberRange.
  void CreateArrays();
  SquareOptions& Options() { return *this; }
  const SquareOptions& Options() const { return *this; }
  // Takes the options a run's dialog or batch settings give; the order from
  // which lines go in rounds is the engine's, not theirs, and stays (tests
  // lower it).
  void SetRunOptions(const SquareOptions& options) {
    const int32_t roundsFrom = LineRoundsOrder;
    Options() = options;
    LineRoundsOrder = roundsFrom;
  }
  // Takes `options`, then creates the arrays and the line order for them: a
  // worker's own square made like the program's.
  void TakeOptions(const SquareOptions& options);

  void FillSquare();
  void BuildLineOrder();
  void BalanceRows();
  void BalanceColumns();
  void BalanceDiagonals();
  void GenerateSquare();
  // One attempt of GenerateSquare for magic lines 1..7: fill, poll, then the
  // balancing steps. True when every requested line holds the magic sum; false
  // when a step gave up or a poll asked to stop (Stopped). Callers that seed
  // each attempt themselves loop over it instead of GenerateSquare.
  bool MakeAttempt();

  // n * n * (n div 2): random draws allowed per line pair.
  int64_t DrawLimit() const;

  // The number of values FillSquare draws from: NumberRange as unsigned.
  uint32_t RangeSize() const { return static_cast<uint32_t>(NumberRange); }

 private:
  template <bool kRows>
  void BalanceLines();
  void BalanceLinesInRounds(bool rows);
  // Sizes the rounds' scratch for the current order, or frees it.
  void CreateRoundScratch(bool rounds);
  // Polls when kPollDraws draws have passed since the last poll; true: stop.
  bool PollDue(int64_t draws) {
    drawsUntilPoll_ -= draws;
    return drawsUntilPoll_ <= 0 && PollNow();
  }
  bool PollNow();
  template <class Pool>
  void FillFromPool(Pool pool, bool distinct);
  void FillRandom();

  // q div n for 0 <= q < 2^32 as a multiply-high: floor(2^64 / n) + 1.
  uint64_t orderReciprocal_ = 0;
  // Draws left until the next poll; carried across lines and squares.
  int64_t drawsUntilPoll_ = kPollDraws;
  // The rounds' scratch (from LineRoundsOrder on): a line's own generator and
  // differences per task, the open lines, and the square (and mask)
  // transposed, so that columns are balanced as rows and tasks write apart
  // from each other.
  std::vector<RoundLine> roundLines_;
  std::vector<OpenLine> openLines_;
  std::vector<int32_t> transposed_;
  std::vector<uint8_t> transposedMask_;
};

}  // namespace core
