/*
 * Searches at random for magic squares by nesting one line inside another: PlaceLine fills a line
 * and runs a continuation for each end pair, and that continuation places the next line, down to
 * the swaps that settle column 1 and row 1. The steps share Cells, NumberFree and CellUses, so a
 * step that left a mark behind would spoil the next pair its caller tries. Inner numbers are drawn
 * once per call rather than exhausted, so a descent that finds nothing proves nothing and the
 * search simply starts again.
 */
#include "retention/magic_search.h"

#include <utility>

#include "core/square_state.h"

namespace retention {

MagicSearch::MagicSearch(core::SquareState& square, const int64_t& squareCount,
                         int64_t& squaresDone)
    : SquareCount(squareCount), SquaresDone(squaresDone), square_(square) {}

void MagicSearch::CreateArrays() {
  n_ = square_.Order;
  cellCount_ = n_ * n_;
  // Order 4 gives 4 * 15 / 2 = 30, since the numbers count from 0.
  magicSum_ = n_ * (cellCount_ - 1) / 2;
  NumberFree.Create(magicSum_);
  for (int32_t v = 0; v <= cellCount_ - 1; ++v) NumberFree[v] = 1;
  CellUses.assign(static_cast<size_t>(cellCount_) + 1, 0);
  // Cells are addressed from 1, hence the extra element; an array that is already large enough
  // keeps its contents.
  if (square_.Cells.size() < static_cast<size_t>(cellCount_) + 1) {
    square_.Cells.assign(static_cast<size_t>(cellCount_) + 1, 0);
  }
}

void MagicSearch::SearchMagicSquares() {
  if (n_ != square_.Order || static_cast<int32_t>(CellUses.size()) != cellCount_ + 1) {
    CreateArrays();
  }
  square_.MagicSum = magicSum_;
  SquaresDone = 0;
  // Poll runs only between descents, when no line is placed and the marks are back at their
  // starting state.
  do {
    PlaceMainDiagonal();
    square_.Poll();
  } while (SquaresDone < SquareCount);
}

template <class Next>
void MagicSearch::PlaceLine(int32_t e1, int32_t e2, int32_t firstInner, int32_t innerStep,
                            Next next) {
  const int32_t n = n_;
  const int32_t cellCount = cellCount_;
  int32_t* cells = square_.Cells.data();
  uint8_t* uses = CellUses.data();

  int32_t rest = magicSum_;
  int32_t p = firstInner;
  for (int32_t i = 0; i < n - 2; ++i, p += innerStep) {
    // A cell fixed by an earlier line keeps its number and only gains a use: at order 5 the
    // anti-diagonal finds centre cell 13 already used once by the main diagonal.
    if (uses[p] == 0) {
      uses[p] = 1;
      int32_t v;
      do {
        v = static_cast<int32_t>(square_.Random->Below(static_cast<uint32_t>(cellCount)));
      } while (NumberFree[v] != 1);
      NumberFree[v] = 0;
      cells[p] = v;
      rest -= v;
    } else {
      ++uses[p];
      rest -= cells[p];
    }
  }

  // Every pair x < y, x + y = rest, of free numbers in 0..N-1, by increasing x.
  cells[e1] = 0;
  cells[e2] = rest;
  // At order 4 with inner numbers 3 and 5, rest is 22, so the pairs start at (7, 15) instead of
  // (0, 22) and end at (10, 12). A negative rest, or one too large for two numbers, fails the loop
  // condition at once, so NumberFree is indexed only within 0..N-1 there.
  if (cells[e2] > cellCount - 1) {
    cells[e1] = cells[e2] - (cellCount - 1);
    cells[e2] = cellCount - 1;
  }
  while (cells[e2] > cells[e1]) {
    if (NumberFree[cells[e1]] == 1 && NumberFree[cells[e2]] == 1) {
      NumberFree[cells[e1]] = 0;
      NumberFree[cells[e2]] = 0;
      next();
      // The continuation must leave both end cells as it found them, because they are read again
      // here to free their numbers and to step to the next pair.
      NumberFree[cells[e1]] = 1;
      NumberFree[cells[e2]] = 1;
    }
    ++cells[e1];
    --cells[e2];
  }

  p = firstInner;
  for (int32_t i = 0; i < n - 2; ++i, p += innerStep) {
    // A number becomes free only when the last line through its cell lets go; the line that drew
    // it is the outermost one, so its release comes last.
    if (--uses[p] == 0) NumberFree[cells[p]] = 1;
  }
}

// Cell (r, c) is element (r - 1) * n + c.

void MagicSearch::PlaceMainDiagonal() {
  const int32_t n = n_;
  // (1, 1) and (n, n); inner cells (r, r) for r = n-1 down to 2.
  PlaceLine(1, cellCount_, (n - 2) * n + (n - 1), -(n + 1), [this] {
    if (SquaresDone < SquareCount) PlaceAntiDiagonal();
  });
}

void MagicSearch::PlaceAntiDiagonal() {
  const int32_t n = n_;
  // (n, 1) and (1, n); inner cells (r, n+1-r) for r = n-1 down to 2.
  PlaceLine((n - 1) * n + 1, n, (n - 2) * n + 2, -(n - 1), [this, n] {
    const int32_t* cells = square_.Cells.data();
    // Both rests start anew for each corner pair. The corners are final here, as the later swaps
    // touch only rows and columns 2..n-1.
    FirstColumnRest = magicSum_ - cells[1] - cells[(n - 1) * n + 1];
    FirstRowRest = magicSum_ - cells[1] - cells[n];
    if (SquaresDone < SquareCount) PlaceColumn(2);
  });
}

// Lines come in mirrored pairs k and n+1-k. Order 5 runs columns 2, 4, rows 2, 4, column 3, row 3;
// order 6 runs columns 2, 5, rows 3, 4, columns 3, 4, rows 2, 5.
void MagicSearch::PlaceColumn(int32_t k) {
  const int32_t n = n_;
  const int32_t mid = (n + 1) / 2;
  // (1, k) and (n, k); inner cells (r, k) for r = n-1 down to 2.
  PlaceLine(k, (n - 1) * n + k, (n - 2) * n + k, -n, [this, k, n, mid] {
    if (k <= mid) {
      if (k == mid && n % 2 == 1) {
        PlaceRow(mid);
      } else {
        PlaceColumn(n + 1 - k);
      }
    } else {
      PlaceRow(k - mid + 1);
    }
  });
}

void MagicSearch::PlaceRow(int32_t r) {
  const int32_t n = n_;
  const int32_t mid = (n + 1) / 2;
  // (r, 1) and (r, n); inner cells (r, c) for c = 2 up to n-1.
  PlaceLine((r - 1) * n + 1, r * n, (r - 1) * n + 2, 1, [this, r, n, mid] {
    if (r <= mid) {
      if (r == mid && n % 2 == 1) {
        SettleFirstColumn(2);
      } else {
        PlaceRow(n + 1 - r);
      }
    } else if (r < n - 1) {
      PlaceColumn(r - mid + 2);
    } else if (n % 2 == 1) {
      PlaceColumn(mid);
    } else {
      SettleFirstColumn(2);
    }
  });
}

void MagicSearch::SettleFirstColumn(int32_t d) {
  const int32_t n = n_;
  int32_t* cells = square_.Cells.data();
  if (d < n) {
    const int32_t p = (d - 1) * n + 1;  // (d, 1)
    const int32_t q = d * n;            // (d, n)
    FirstColumnRest -= cells[p];
    SettleFirstColumn(d + 1);
    FirstColumnRest += cells[p];
    // Swapping the two ends of row d keeps that row's sum and changes only columns 1 and n, so the
    // finished lines stay magic.
    std::swap(cells[p], cells[q]);
    FirstColumnRest -= cells[p];
    SettleFirstColumn(d + 1);
    FirstColumnRest += cells[p];
    std::swap(cells[p], cells[q]);
    return;
  }
  if (FirstColumnRest == 0) SettleFirstRow(2);
}

void MagicSearch::SettleFirstRow(int32_t k) {
  const int32_t n = n_;
  int32_t* cells = square_.Cells.data();
  if (k < n) {
    const int32_t p = k;                // (1, k)
    const int32_t q = (n - 1) * n + k;  // (n, k)
    FirstRowRest -= cells[p];
    SettleFirstRow(k + 1);
    FirstRowRest += cells[p];
    std::swap(cells[p], cells[q]);
    FirstRowRest -= cells[p];
    SettleFirstRow(k + 1);
    FirstRowRest += cells[p];
    std::swap(cells[p], cells[q]);
    return;
  }
  // The count is tested again because one placed set of lines can yield several squares, which
  // would otherwise run past SquareCount.
  if (FirstRowRest == 0 && SquaresDone < SquareCount) {
    ++SquaresDone;
    // The swaps are undone on the way back, so a caller that wants to keep the square must copy
    // Cells during this call.
    if (OnSquareFound) OnSquareFound();
  }
}

}  // namespace retention
