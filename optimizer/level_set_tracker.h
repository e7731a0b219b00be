#pragma once
// The retention of a square of at most 64 or 128 cells (Mask: 64 or 128
// bits) kept up to date under exchanges of two cells, by level sets held as
// bit masks.
//
// For each level L the cells lower than L that a route through cells lower
// than L joins to the border drain at L; every other cell lower than L
// stands under water at L. The retention is the sum over L of the cells
// under water at L: (L - 1) minus the drained ones, since the cells lower
// than L are exactly the numbers 1..L-1. Exchanging the numbers u < v of two
// cells changes the cells lower than L only for L in u+1..v, so only those
// drained sets are built again, each from the one below it: the cell that
// joins at L either touches the drained set (or the border), and then drains
// with whatever it joins, found by a flood of bit shifts, or it stays under
// water. The work is a few bit operations per level in the range and a flood
// where water drains; Undo copies the sets of the range back.
//
// Sized once by Prepare; exchanges allocate nothing.
#include <array>
#include <cstdint>
#include <vector>

#include "optimizer/cell_count.h"

namespace optimizer {

template <class Mask>
class LevelSetTracker {
 public:
  static constexpr int32_t kMaxCells = static_cast<int32_t>(sizeof(Mask) * 8);
  static constexpr int32_t kMovesPerUndo = 4;

  // order * order <= kMaxCells.
  void Prepare(int32_t order);
  // Takes cells[1..N] (a permutation of 1..N) and returns the retention.
  int64_t Reset(const int32_t* cells);
  // Exchanges the numbers of cells a and b (1..N) and returns the new
  // retention; starts a move that Undo takes back.
  int64_t Exchange(int32_t a, int32_t b);
  // A further exchange in the same move (up to kMovesPerUndo in all).
  int64_t AlsoExchange(int32_t a, int32_t b);
  // Puts the square and its sets back as they were before the move.
  void Undo();
  int64_t Retention() const { return retention_; }

 private:
  // Builds the drained sets of levels from+1..to again, each from the one
  // below it, and returns the change in the retention.
  int64_t Rebuild(int32_t from, int32_t to);
  Mask Spread(Mask cells) const {
    return ((cells << 1) & notFirstColumn_) | ((cells >> 1) & notLastColumn_) | (cells << order_) |
           (cells >> order_);
  }

  struct Saved {
    Mask drained, lower;
    int32_t count, level;
  };
  struct Pair {
    int32_t a, b;
  };

  int32_t order_ = 0;
  int32_t cellCount_ = 0;
  Mask border_ = 0, notFirstColumn_ = 0, notLastColumn_ = 0;
  std::vector<int32_t> number_;  // bit index 0..N-1 -> number 1..N
  std::vector<int32_t> bitOf_;   // number 1..N -> bit index
  // drained_[L]: the cells lower than L joined to the border through cells
  // lower than L, for L = 1..N; drainedCount_[L] their number.
  std::vector<Mask> drained_;
  std::vector<Mask> lower_;  // lower_[L]: the cells lower than L
  std::vector<int32_t> drainedCount_;
  std::vector<Saved> journal_;
  std::array<Pair, kMovesPerUndo> exchanged_{};
  int32_t exchangeCount_ = 0;
  int64_t retention_ = 0;
  int64_t savedRetention_ = 0;
};

extern template class LevelSetTracker<uint64_t>;
extern template class LevelSetTracker<Mask128>;

}  // namespace optimizer
