#pragma once
// Randomised backtracking search for fully magic squares of the numbers
// 0..N-1, orders 4..8, with magic sum M = n(N-1)/2.
//
// The lines are fixed in a set order: the main diagonal, the anti-diagonal,
// then the columns and rows 2..n-1 interleaved (the continuation rules of
// PlaceColumn and PlaceRow). Each line's inner cells get random free numbers
// unless an earlier line fixed them; its two end cells on the border then take
// every free pair that completes the line, the smaller number at the fixed
// end. Finally SettleFirstColumn and SettleFirstRow try both orders of every
// row's and column's end pair to make column 1 and row 1 magic; row n and
// column n follow from the total. Every step undoes its own changes, so
// between two calls of PlaceMainDiagonal all NumberFree entries 0..N-1 are 1
// and all CellUses are 0.
//
// The search counts into the caller's SquaresDone up to its SquareCount; the
// counting rule is tested only by the two diagonal steps and at a finished
// square, so the subtree under a placed anti-diagonal is always walked to its
// end. OnSquareFound runs after SquaresDone was incremented, with Cells
// holding the square. Nothing is allocated while searching.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace core {
struct SquareState;
}

namespace retention {

// Bytes indexed by a signed number -Bound..Bound.
class SignedBytes {
 public:
  void Create(int32_t bound) {
    bound_ = bound;
    storage_.assign(2 * static_cast<size_t>(bound) + 1, 0);
  }
  uint8_t& operator[](int32_t v) { return storage_[static_cast<size_t>(v + bound_)]; }
  uint8_t operator[](int32_t v) const { return storage_[static_cast<size_t>(v + bound_)]; }
  int32_t Bound() const { return bound_; }

 private:
  int32_t bound_ = 0;
  std::vector<uint8_t> storage_;
};

class MagicSearch {
 public:
  // Reads Order, CellCount and Cells of the square, draws from its generator
  // and polls through its poll; squareCount and squaresDone are the caller's
  // counters.
  MagicSearch(core::SquareState& square, const int64_t& squareCount, int64_t& squaresDone);

  MagicSearch(const MagicSearch&) = delete;
  MagicSearch& operator=(const MagicSearch&) = delete;

  // Creates NumberFree over -M..M (entries 0..N-1 set to 1, the others 0) and
  // CellUses 1..N (all 0) for the square's order. SearchMagicSquares calls it
  // when the arrays do not fit the order.
  void CreateArrays();

  // SquaresDone = 0, then PlaceMainDiagonal and ProcessEvents until
  // SquaresDone >= SquareCount (at least once). Sets the square's MagicSum to
  // M, the only sum that squares of 0..N-1 can have.
  void SearchMagicSquares();

  void PlaceMainDiagonal();
  void PlaceAntiDiagonal();
  void PlaceColumn(int32_t k);
  void PlaceRow(int32_t r);
  void SettleFirstColumn(int32_t d);
  void SettleFirstRow(int32_t k);

  std::function<void()> OnSquareFound;

  SignedBytes NumberFree;         // -M..M; 1: the number is not placed
  std::vector<uint8_t> CellUses;  // 1..N; placed lines through an interior cell
  int32_t FirstColumnRest = 0;    // M minus the column-1 cells counted so far
  int32_t FirstRowRest = 0;       // M minus the row-1 cells counted so far
  const int64_t& SquareCount;
  int64_t& SquaresDone;

  int32_t MagicSum() const { return magicSum_; }

 private:
  // One line step: inner cells first, p = firstInner, firstInner + innerStep,
  // ... (n - 2 cells); then every free end pair (Cells[e1] < Cells[e2]) runs
  // `next`; then the inner cells are released.
  template <class Next>
  void PlaceLine(int32_t e1, int32_t e2, int32_t firstInner, int32_t innerStep, Next next);

  core::SquareState& square_;
  int32_t n_ = 0;
  int32_t cellCount_ = 0;
  int32_t magicSum_ = 0;
};

}  // namespace retention
