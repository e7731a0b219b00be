#pragma once
// Water levels and retention of one number square.
//
// The water level of a cell is the smallest, over all side-adjacent paths from
// the cell to a border cell, of the greatest height on the path; border cells
// keep their own height. The retention is the sum of level - height over the
// interior cells.
//
// Method: a priority flood from the border whose queue is a bucket queue over
// integer keys. Cells are taken in ascending key order; the first time a cell
// is reached from a taken cell of level Z, its final level is max(Z, height),
// so every cell enters the queue exactly once and no entry goes stale. The
// queue is chosen per square from its own heights, so cells outside the
// declared number range still get their exact levels. Each method has its
// file; every one is held equal to a plain heap flood of the tests, each
// forced on all orders and shapes by WaterLevelsMethods.EveryMethodMatchesTheHeapFlood
// and on thousands of seeded squares by AgainstReference.SameLevelsOnSeededSquares:
// - Formulas (water_levels.cpp): order 3 has one interior cell, order 4 a
//   ring of four; proved by WorkedExamples.LevelsAndRetention too.
// - Raster scans (raster_levels.cpp), orders 5..95 first: a few passes over
//   the square without a queue and without data-dependent branches, on the
//   heights themselves, so wide heights need no ranking. The scans are
//   capped; a square whose drainage winds further is flooded.
// - Sorted work list (work_list_flood.cpp): the smallest squares (up to order
//   6, up to 12 when the heights would need ranking), where its insertions
//   cost less than setting up either bucket queue.
// - Buckets (bucket_flood.cpp), bounded heights (span max - min below a few
//   times the cell count, which covers consecutive numbers and small random
//   ranges): the key is height - min and the buckets are scanned once,
//   O(N + span). A cell that floods at the current level goes into the
//   bucket being emptied (a stack), a higher one into the bucket of its own
//   height.
// - Ranks (ranked_heights.cpp), wide heights (random numbers up to two
//   billion): the cells are sorted by height with an LSD radix sort; the
//   flood runs on ranks (every level is the height of some cell, and ranks
//   keep the order of heights, so the minimax path on ranks is the minimax
//   path on heights), or on the heights themselves where two digits sort
//   them: O(N * passes). WaterLevelsRange.LargeSquaresOfWideHeights and
//   WaterLevelsRange.OrdersBeyondSixteenBitIndices take it past 16-bit cells.
// - Sweep (sweep_flood.cpp): squares whose keys are sorted (ranks) or are a
//   permutation of 0..N-1 (consecutive numbers) are flooded without a queue:
//   the cells are swept in key order, and a reached cell is taken at its own
//   key when its turn comes; WaterLevelsMethods.RepeatedKeysThatLookLikeAPermutation
//   holds its permutation check.
// Everything is sized once by Prepare; a square allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "retention/raster_levels.h"

namespace core {
struct SquareOptions;
}

namespace retention {

class WaterLevels {
 public:
  // Call Prepare, then ComputeWaterLevels with the cells of each square.
  WaterLevels() = default;

  WaterLevels(const WaterLevels&) = delete;
  WaterLevels& operator=(const WaterLevels&) = delete;

  // Sizes WaterLevel and all scratch for squares of `order` (3..) whose
  // numbers lie in lowNumber..highNumber. Any cells are handled correctly; the
  // range only chooses how large the bucket array is made.
  void Prepare(int32_t order, int32_t lowNumber, int32_t highNumber);
  // Prepare for the squares of these options (order, lowest and highest number).
  void Prepare(const core::SquareOptions& options);

  // cells[1..N] row by row, N = order * order of the last Prepare.
  void ComputeWaterLevels(const int32_t* cells);

  // Sum over the interior cells of the positive WaterLevel - height. The
  // overload without cells uses the cells of the last ComputeWaterLevels call.
  int64_t SquareRetention() const;
  int64_t SquareRetention(const int32_t* cells) const;

  int32_t PreparedOrder() const { return order_; }
  // How the last square was flooded (for tests and benchmarks).
  enum class Method { None, Formula, WorkList, Raster, Buckets, Ranks };
  Method LastMethod() const { return lastMethod_; }
  // Tests and benchmarks: flood orders 4 and up with this method (None: the
  // fastest for the square, the formula at order 4; Buckets falls back to
  // Ranks when the heights span too far; Raster, beyond its orders or its cap
  // on scans, falls back to the flood the square would get otherwise). Order
  // 3 always uses its formula.
  void ForceMethod(Method method) { forced_ = method; }

  // 1..N: the water surface of each cell.
  std::vector<int32_t> WaterLevel;

 private:
  // The flood works on keys (height - min, or ranks) and writes level keys.
  // Each cell has one word, so that a neighbour test touches one cache line:
  // its key until it is reached; then, with the reached bit set, the next
  // cell of its bucket while it waits, and its level key once it is taken.
  // The bucket heads are 16-bit when the cell numbers allow.
  template <class Index>
  struct FloodArrays {
    // Cells 1-n..N+n at element q + n; the guard rows beyond the border are
    // reached for good.
    std::vector<uint32_t> word;
    std::vector<Index> head;  // per key: first cell of the bucket, 0 when empty
  };

  template <class Index>
  // sum: of the heights.
  void FloodSquare(FloodArrays<Index>& arrays, const int32_t* cells, int32_t minHeight,
                   uint32_t span, int64_t sum);
  template <class Index>
  void Flood(FloodArrays<Index>& arrays);
  bool IsPermutation(uint32_t* word, const int32_t* cells, uint32_t base);
  template <bool Ranked>
  void SweepFlood(uint32_t* word, uint32_t base);
  // Lists the cells in ascending order of height in sorted_ and sets their
  // words: to height - minHeight (returns false), or, when the keys need more
  // than two digits, to their rank with its height in rankHeight_ (true).
  bool SortCells(uint32_t* word, const int32_t* cells, int32_t minHeight, uint32_t span);
  template <class Index>
  void CreateArrays(FloodArrays<Index>& arrays, size_t bucketCount);
  void WorkListFlood(const int32_t* cells, int32_t highest);
  void Order4Levels(const int32_t* cells);
  __attribute__((noinline)) void FloodOrder4Up(const int32_t* cells);
  void FloodWithQueue(const int32_t* cells, bool automatic);

  const int32_t* lastCells_ = nullptr;
  Method lastMethod_ = Method::None;
  Method forced_ = Method::None;

  int32_t order_ = 0;
  int32_t cellCount_ = 0;
  size_t bucketCount_ = 0;  // keys below this are flooded on height buckets
  bool wide_ = false;       // 32-bit bucket heads

  FloodArrays<uint16_t> narrow16_;
  FloodArrays<uint32_t> wide32_;

  // Ranking of wide heights: packed (key << 32 | cell) records, digit counts,
  // and the height of each rank.
  std::vector<uint64_t> sortA_, sortB_;
  std::vector<uint32_t> sort32_;
  std::vector<uint32_t> digitCounts_;
  std::vector<int32_t> rankHeight_;
  // The sweep flood: the cell of each key in ascending order, and its stack.
  std::vector<uint32_t> sorted_;
  std::vector<uint32_t> stack_;
  std::vector<uint64_t> seenKeys_;  // one bit per key, for IsPermutation

  // The sorted work list of small orders: entries 1..top, levels
  // non-increasing, the lowest on top.
  std::vector<int32_t> workLevel_, workCell_;

  RasterLevels raster_;
};

}  // namespace retention
