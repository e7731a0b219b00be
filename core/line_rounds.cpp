// Row and column balancing in rounds, from LineRoundsOrder on.
//
// Balancing line after line against the lines still open carries each
// line's excess into its partner, which is the next line balanced: along
// LineOrder the excesses add up like a random walk, and once it has wandered
// beyond what two lines can exchange, a pair cannot balance at all. At order
// 1000 one attempt in fifteen met 59 such pairs and spent 5 * 10^8 useless
// draws on each (150 s of a 12 s attempt). Pairing lines in a fixed order in
// rounds does no better: in the last rounds each line has absorbed the
// excesses of half the lines, and one attempt in eight failed there.
//
// So each round pairs opposites. With m lines open, it sorts them by excess
// (sum minus MagicSum; ties by line number) and makes k = min(kRoundLines,
// m / 2) pairs of the g-th lowest and the g-th highest: the one with the
// larger excess in size is balanced (the task's target), the other absorbs an
// excess of the opposite sign and stays open, so excesses shrink from round
// to round. Task g tries its opposite first, then the unpaired lines in the
// middle of the sort that fall to it (the g-th, (g+k)-th, ...), with the draw
// limit per pair; a pair is also given up as soon as no position's difference
// has the excess's sign (nothing can move it again). A round in which some
// target found no partner fails the attempt.
//
// No two tasks share a line, and each draws from its own generator, seeded
// from one draw of the square's generator and the target's number, so the
// tasks of a round may run on any threads in any order and give the same
// square. Columns are balanced as the rows of the transposed square (and
// mask): tasks then write to lines of their own rather than to neighbouring
// cells of shared cache lines. The sorts and transpositions cost a few passes
// over the cells per round.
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
    RoundLine* lines;
    const OpenLine* sorted;  // the open lines by excess
    int32_t n;
    int32_t open;   // m
    int32_t tasks;  // k
    int64_t limit;
    uint64_t base;  // the seed of the lines' generators
    bool keepDiagonals;
  };

  explicit RoundJob(const Round& round) : r_(round) {}

  void RunTask(int32_t task, const SquarePoll& poll) override {
    RoundLine& line = r_.lines[task];
    line.draws = 0;
    line.balanced = false;
    line.target = 0;
    if (givenUp_.load(std::memory_order_relaxed)) return;
    const int32_t n = r_.n;
    const OpenLine& low = r_.sorted[task];
    const OpenLine& high = r_.sorted[r_.open - 1 - task];
    const bool highFirst = high.excess >= -low.excess;
    const OpenLine& target = highFirst ? high : low;
    const int32_t b = target.line;
    line.target = b;
    int32_t* const lineB = r_.cells + int64_t{b - 1} * n + 1;
    int64_t d = target.excess;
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
    // The opposite, then the unpaired lines that fall to this task.
    const int32_t middleEnd = r_.open - r_.tasks;
    for (int32_t j = -1; j < middleEnd && d != 0; j = j < 0 ? r_.tasks + task : j + r_.tasks) {
      const int32_t c = j < 0 ? (highFirst ? low : high).line : r_.sorted[j].line;
      int32_t* const lineC = r_.cells + int64_t{c - 1} * n + 1;
      LinePair pair{lineB, lineC, 1, line.diff.data(), static_cast<uint32_t>(n)};
      const uint8_t* const maskB = r_.mask ? r_.mask + (lineB - r_.cells) : nullptr;
      const uint8_t* const maskC = r_.mask ? r_.mask + (lineC - r_.cells) : nullptr;
      PrepareLinePair(pair, n, b, c, maskB, maskC, r_.keepDiagonals);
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
  // Magic lines requested after the arrays were made: size the scratch once.
  if (openLines_.size() != static_cast<size_t>(n)) CreateRoundScratch(true);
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
  OpenLine* const open = openLines_.data();
  for (int32_t line = 1; line <= n; ++line) open[line - 1] = {0, line};
  RoundJob::Round round{cells, mask, roundLines_.data(), open, n, n, 0,
                        DrawLimit(), Random->Next(), MagicLines > 3};
  ++DrawCount;
  while (round.open >= 2) {
    const int32_t m = round.open;
    for (int32_t i = 0; i < m; ++i) {
      const int32_t* const line = cells + int64_t{open[i].line - 1} * n + 1;
      int64_t sum = -MagicSum;
      for (int32_t t0 = 0; t0 < n; ++t0) sum += line[t0];
      open[i].excess = sum;
    }
    std::sort(open, open + m);
    round.tasks = std::min(kRoundLines, m / 2);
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
    // The targets leave; the partners and the unpaired lines stay open.
    int32_t kept = 0;
    for (int32_t i = 0; i < m; ++i) {
      const int32_t g = i < round.tasks ? i : m - 1 - i;
      if (g < round.tasks && roundLines_[static_cast<size_t>(g)].target == open[i].line) continue;
      open[kept++] = open[i];
    }
    round.open = kept;
  }
  if (!rows) Transpose(transposed_.data(), Cells.data(), n);
}

}  // namespace core
