// Row and column balancing in rounds, from LineRoundsOrder on.
//
// Balancing line after line against the lines still open carries each
// line's excess into its partner, which is the next line balanced: along
// LineOrder the excesses add up like a random walk, and once it has wandered
// beyond what two lines can exchange, a pair cannot balance at all. At order
// 1000 one attempt in fifteen met 59 such pairs and spent 5 * 10^8 useless
// draws on each (150 s of a 12 s attempt). Rounds keep the walk short, and a
// pair that can no longer move is given up at once.
//
// With m lines still open (LineOrder[1..m]), a round balances the k =
// min(kRoundLines, m / 2) lines LineOrder[m], ..., LineOrder[m-k+1]; task g
// balances LineOrder[m-g] against the partners LineOrder[m-k-g],
// LineOrder[m-k-g-k], ... in turn, with the draw limit per pair. No two tasks
// share a line, and each draws from its own generator, seeded from one draw
// of the square's generator and the line's number, so the tasks of a round
// may run on any threads in any order and give the same square. A pair is
// given up when no position's difference has the excess's sign (nothing can
// move it again) as well as at the limit. A round in which some line found
// no partner fails the attempt. Lines that were partners carry the excesses
// of at most m / k rounds, which keeps them small.
//
// Columns are balanced as the rows of the transposed square (and mask):
// tasks then write to lines of their own rather than to neighbouring cells
// of shared cache lines. The transpositions cost two passes over the cells.
#include <algorithm>
#include <atomic>

#include "core/line_team.h"
#include "core/line_walk.h"
#include "core/local_draws.h"
#include "core/seed_mix.h"
#include "core/square_state.h"

namespace core {

namespace {

// to[(c-1)n + r] = from[(r-1)n + c] for an order-n square indexed from 1, in
// tiles that keep both sides in the cache.
template <class T>
void Transpose(const T* from, T* to, int32_t n) {
  constexpr int32_t kTile = 32;
  for (int32_t r0 = 0; r0 < n; r0 += kTile) {
    const int32_t r1 = std::min(n, r0 + kTile);
    for (int32_t c0 = 0; c0 < n; c0 += kTile) {
      const int32_t c1 = std::min(n, c0 + kTile);
      for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = c0; c < c1; ++c) {
          to[int64_t{c} * n + r + 1] = from[int64_t{r} * n + c + 1];
        }
      }
    }
  }
}

// The tasks of one round over the rows of `cells`.
class RoundJob final : public LineJob {
 public:
  struct Round {
    int32_t* cells;
    const uint8_t* mask;  // nullptr: not honoured
    const int32_t* order;
    RoundLine* lines;
    int32_t n;
    int32_t open;   // m: lines LineOrder[1..m] are open
    int32_t tasks;  // k
    int64_t limit;
    int64_t magic;
    uint64_t base;  // the seed of the lines' generators
    bool keepDiagonals;
  };

  explicit RoundJob(const Round& round) : r_(round) {}

  void RunTask(int32_t task, const SquarePoll& poll) override {
    RoundLine& line = r_.lines[task];
    line.draws = 0;
    line.balanced = false;
    if (givenUp_.load(std::memory_order_relaxed)) return;
    const int32_t n = r_.n;
    const int32_t b = r_.order[r_.open - task];
    int32_t* const lineB = r_.cells + int64_t{b - 1} * n + 1;
    int64_t d = -r_.magic;
    for (int32_t t0 = 0; t0 < n; ++t0) d += lineB[t0];
    line.random.Seed(MixSeed(r_.base ^ MixSeed(static_cast<uint64_t>(b))));
    LocalDraws draws(line.random);
    const auto room = [] { return SquareState::kPollDraws; };
    const auto look = [&](int64_t made, int64_t left, const LinePair& pair) {
      line.draws += static_cast<uint64_t>(made);
      if (pair.Stuck(left)) return true;
      if (givenUp_.load(std::memory_order_relaxed)) return true;
      if (poll()) {
        stopped_.store(true, std::memory_order_relaxed);
        GiveUp();
        return true;
      }
      return false;
    };
    for (int32_t j = r_.open - r_.tasks - task; j >= 1 && d != 0; j -= r_.tasks) {
      const int32_t c = r_.order[j];
      int32_t* const lineC = r_.cells + int64_t{c - 1} * n + 1;
      LinePair pair{lineB, lineC, 1, line.diff.data(), static_cast<uint32_t>(n)};
      const uint8_t* const maskB = r_.mask ? r_.mask + (lineB - r_.cells) : nullptr;
      PrepareLinePair(pair, n, b, c, maskB, r_.mask + (lineC - r_.cells), r_.keepDiagonals);
      for (int32_t t0 = 0; t0 < n; ++t0) {
        pair.positives += pair.diff[t0] > 0;
        pair.nonzero += pair.diff[t0] != 0;
      }
      if (pair.Stuck(d)) continue;
      d = WalkLinePair<true>(pair, d, r_.limit, draws, room, look);
      if (givenUp_.load(std::memory_order_relaxed)) return;
    }
    line.balanced = d == 0;
    // The attempt fails whatever the other lines do.
    if (!line.balanced) GiveUp();
  }

  void GiveUp() override { givenUp_.store(true, std::memory_order_relaxed); }

  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

 private:
  Round r_;
  std::atomic<bool> givenUp_{false};
  std::atomic<bool> stopped_{false};
};

}  // namespace

void SquareState::BalanceLinesInRounds(bool rows) {
  BalanceOk = 255;
  Stopped = false;
  const int32_t n = Order;
  const bool honourMask = (LakeFlag & 1) != 0;
  int32_t* cells = Cells.data();
  const uint8_t* mask = honourMask ? LakeMask.data() : nullptr;
  if (!rows) {
    Transpose(Cells.data(), transposed_.data(), n);
    cells = transposed_.data();
    if (honourMask) {
      Transpose(LakeMask.data(), transposedMask_.data(), n);
      mask = transposedMask_.data();
    }
  }
  RoundJob::Round round{cells, mask, LineOrder.data(), roundLines_.data(), n, n, 0,
                        DrawLimit(), MagicSum, Random->Next(), MagicLines > 3};
  ++DrawCount;
  while (round.open >= 2) {
    round.tasks = std::min(kRoundLines, round.open / 2);
    RoundJob job(round);
    if (Team != nullptr) {
      Team->RunTasks(round.tasks, job, Poll);
    } else {
      for (int32_t task = 0; task < round.tasks; ++task) job.RunTask(task, Poll);
    }
    bool balanced = true;
    for (int32_t task = 0; task < round.tasks; ++task) {
      DrawCount += roundLines_[static_cast<size_t>(task)].draws;
      balanced = balanced && roundLines_[static_cast<size_t>(task)].balanced;
    }
    if (job.Stopped()) Stopped = true;
    if (!balanced || Stopped) {
      BalanceOk = 0;
      break;
    }
    round.open -= round.tasks;
  }
  if (!rows) Transpose(transposed_.data(), Cells.data(), n);
}

}  // namespace core
