#pragma once
// One search thread's simulated annealing over exchanges of two cells.
//
// The state is any arrangement of 1..N. Its score is its water retention
// minus a penalty weight times the total deviation of its lines from the magic
// sum, so the walk is drawn to magic squares that hold much water; every
// exactly magic square it visits is offered to the shared best. An exchange
// updates the line sums in constant time and the water levels only where
// they can change (WaterTracker). Some moves exchange two cells of one line
// with the cells beside them in another, chosen so that the line sums
// (nearly) keep: they walk among magic squares. A few moves exchange two rows
// or columns instead, in a way that keeps every line of the kind a line: they
// leave a magic square magic and carry its lakes to places that many single
// exchanges would only reach through squares far from magic. The walk runs
// in episodes that cool geometrically from StartTemperature to
// EndTemperature; an episode starts either from the shared best square,
// shaken by a few random exchanges, or from a fresh random arrangement, or
// from a fresh one laid out around a lake (DesignShare). Some
// episodes from the best are polishes: short, cooler, and made of balanced
// exchanges only, so they search the magic squares around the best. Others
// kick the best: one exchange that raises its water, then a repair of the
// line sums that never lets the water fall back (KickShare); on the way the
// kicks wander among squares as good as the best (KickPlateau).
//
// The penalty weight rises while the temperature falls, so the late part of an
// episode settles on exactly magic squares; an episode that ends a little off
// (large orders) is repaired by penalty-only exchanges, which need no flood.
//
// Nothing is allocated after construction; the loop makes no runtime or
// virtual calls.
#include <atomic>
#include <cstdint>
#include <vector>

#include "optimizer/best_square.h"
#include "optimizer/lake_design.h"
#include "optimizer/water_tracker.h"
#include "optimizer/line_sums.h"
#include "parallel/worker_pool.h"
#include "rng/random_source.h"

namespace optimizer {

struct AnnealSchedule {
  int64_t StepsPerEpisode = 0;
  // Episodes that anneal from StartTemperature grow: a walk's k-th such
  // episode (k = 0, 1, ...) runs StepsPerEpisode x 2^min(k, GrowthDoublings)
  // steps. The first give squares soon; the later cool slowly enough to
  // settle in deeper basins, which at orders from 9 on short episodes
  // seldom reach.
  int32_t GrowthDoublings = 0;
  double StartTemperature = 0;
  double EndTemperature = 0;
  // The penalty weight rises geometrically over the episode, so that the walk
  // roams freely at first and ends on exactly magic squares.
  double StartWeight = 0;
  double EndWeight = 0;
  // Chance that an episode starts from the shared best rather than afresh.
  double RestartFromBest = 0;
  // A team starts over (forgets the best its episodes start from, keeping
  // its record) once its best has not risen for RestartFactor times the
  // evaluations that it took to find it, and for at least RestartMinimum
  // evaluations; 0: never. A walk's episodes then grow from their first
  // length again.
  double RestartFactor = 0;
  int64_t RestartMinimum = 0;
  // Random exchanges that shake the best square at such a start.
  int32_t ShakeExchanges = 0;
  // Share of exchanges whose partner holds a number within NearSpan of the
  // first cell's.
  double NearShare = 0;
  int32_t NearSpan = 1;
  // Share of moves that exchange two cells of one line with the two cells
  // beside them in another line (DrawBalancedPairs): the two lines keep their
  // sums when the shifts cancel, so such moves walk among magic squares.
  double PairShare = 0;
  // Chance that an episode from the shared best is a polish instead: no
  // shaking, a start at PolishTemperature, the full penalty weight, every
  // exchange balanced, PolishSteps steps; it walks among magic squares near
  // the best.
  double PolishShare = 0;
  double PolishTemperature = 0;
  int64_t PolishSteps = 0;
  // Chance that an episode from the shared best is a kick episode instead,
  // tried before the polish: KickSteps times, one random exchange that raises
  // the water above the best's (or keeps it, KickPlateau) is made, then the
  // line sums are repaired by up to RepairSteps exchanges aimed at lines off
  // the magic sum, each kept only when it raises no penalty and keeps the
  // water so. A kick that ends magic is a better square and the next kicks
  // start from it; any other is undone. Such two-stage moves reach squares that the
  // walk only reaches through squares far from magic.
  double KickShare = 0;
  // Kicks and their repairs also keep squares that hold exactly the water
  // of the square they start from: a kick that ends magic on one is a new
  // square as good, and the next kicks start from it. The kicks then walk
  // the plateau of equally good squares around the best instead of stopping
  // at its first square.
  bool KickPlateau = false;
  int64_t KickSteps = 0;
  int64_t RepairSteps = 0;
  // Share of moves that exchange whole rows and columns instead
  // (PermuteLines): a magic square stays magic while its lakes move far.
  double LineMoveShare = 0;
  // Chance that a fresh start lays out a lake first instead (LakeDesign: a
  // lake of DesignLakeMin..DesignLakeMax of the interior cells), walked
  // from DesignTemperature: cool enough to keep the lake while the walk
  // makes the square magic.
  double DesignShare = 0;
  double DesignTemperature = 0;
  double DesignLakeMin = 0;
  double DesignLakeMax = 0;
  // A move is flooded only when the water it must gain to be taken is at
  // most this many units per unit of difference between the two numbers.
  double GainPerUnit = 1e9;
};

// The schedule tuned for an order and kind.
AnnealSchedule DefaultSchedule(int32_t order, MagicKind kind);

// Aligned to whole cache lines, so that the search threads' annealers, made
// one after another on the main thread, share no line with one another's
// buffers.
class alignas(64) Annealer {
 public:
  Annealer(int32_t order, MagicKind kind, uint64_t seed, const AnnealSchedule& schedule);
  Annealer(const Annealer&) = delete;
  Annealer& operator=(const Annealer&) = delete;

  // The next episode starts from cells[1..N] (a permutation of 1..N) instead
  // of its usual start.
  void StartFrom(const int32_t* cells);
  // One episode on a worker of `team`; returns early once the team is asked
  // to stop, and waits while it is paused.
  void RunEpisode(BestSquare& best, parallel::WorkerPool& team);
  // Squares evaluated so far; readable from any thread.
  uint64_t Evaluations() const { return evaluations_.load(std::memory_order_relaxed); }
  // The search stops once it has evaluated `limit` squares, at the first
  // look at its team after that: how far it goes then depends on the seed
  // alone, not on the clock. 0: no limit.
  void SetEvaluationLimit(uint64_t limit) { limit_ = limit == 0 ? UINT64_MAX : limit; }
  bool Spent() const { return Evaluations() >= limit_; }

 private:
  enum class Start { Fresh, Designed, Shaken, Polish, Kicks };
  Start ChooseStart(const BestSquare& best);
  // True when every two cells symmetric about the centre add up to N + 1.
  bool Symmetric() const;
  // The kick episode from the square in cells_ (the shared best).
  void RunKicks(BestSquare& best, parallel::WorkerPool& team);
  // Repairs the line sums after a kick (see KickShare), keeping the water
  // at `floor` or above; true when the square is magic again. `penalty` and
  // `retention` follow the square.
  bool RepairKick(int64_t floor, int64_t& penalty, int64_t& retention);
  // Exchanges cells a and b, whose line sums have already taken the
  // exchange (their values differ by delta), when the water then stays at
  // `floor` or above, setting `retention`; otherwise puts cells, levels and
  // line sums back. True when kept.
  bool KeepFrom(int32_t a, int32_t b, int32_t delta, int64_t floor, int64_t& retention);
  // Exchanges that never raise the penalty, without floods, until the square
  // is magic or the steps run out; true when magic.
  bool Repair(int64_t steps, parallel::WorkerPool& team);
  // Floods the whole square afresh.
  int64_t Retention();
  // Line sums, positions and levels of cells_ afresh; returns the retention.
  int64_t Restart();
  void CountEvaluation() {
    evaluations_.store(evaluations_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  // A cell 1..N, and one other than `a`, drawn uniformly.
  int32_t DrawCell() { return 1 + static_cast<int32_t>(random_.Below(static_cast<uint32_t>(cellCount_))); }
  int32_t DrawOtherCell(int32_t a) {
    const int32_t b = 1 + static_cast<int32_t>(random_.Below(static_cast<uint32_t>(cellCount_ - 1)));
    return b >= a ? b + 1 : b;
  }
  // Two exchanges a1-b1 and a2-b2 between lines i and i2 (both rows or both
  // columns): a1 and a2 lie on line i at positions j and k, b1 and b2 beside
  // them on i2, and k makes the two shifts of line i cancel as nearly as the
  // line allows. Every cross line keeps its sum.
  void DrawBalancedPairs(int32_t& a1, int32_t& b1, int32_t& a2, int32_t& b2);
  struct CellPair {
    int32_t a, b;
  };
  // The state of an episode's walk that a move changes.
  struct Walk {
    double temperature = 0, weight = 0;
    int64_t penalty = 0, retention = 0;
  };
  // Tries the exchanges moves[0..count) (cells all distinct) as one move:
  // the line sums first, so that a move whose penalty alone rules it out is
  // turned down without a flood; then the water. Keeps the move (offering a
  // new best) or puts cells, line sums and levels back.
  void TryMove(const CellPair* moves, int count, Walk& walk, BestSquare& best);
  // Applies a drawn line move (line_moves.h) to cells_, keeping the old
  // square in previous_.
  void PermuteLines();
  // The team asked to stop (waiting while it is paused), or the evaluations are spent.
  bool Halted(parallel::WorkerPool& team) { return team.Checkpoint() || Spent(); }

  const int32_t order_;
  const int32_t cellCount_;
  const AnnealSchedule schedule_;
  rng::RandomSource random_;
  WaterTracker levels_;
  LineSums lines_;
  LakeDesign design_;
  std::vector<int32_t> cells_;     // 1..N
  std::vector<int32_t> position_;  // the cell of each number 1..N
  std::vector<int32_t> previous_;  // cells_ before a line permutation
  std::vector<int32_t> kickStart_; // the square the kicks of an episode start from
  std::vector<int32_t> rowOf_;     // 1..n: the old row (column) of each new one
  std::vector<int32_t> colOf_;
  const MagicKind kind_;
  bool startGiven_ = false;
  int32_t doublings_ = 0;  // of the next episode from StartTemperature (up to GrowthDoublings)
  uint64_t generation_ = 0;  // of the best the last episode started from
  std::atomic<uint64_t> evaluations_{0};
  uint64_t limit_ = UINT64_MAX;
};

}  // namespace optimizer
