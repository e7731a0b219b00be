// The lake ring: four cut lengths a (top-left), b (top-right), c (bottom-left)
// and d (bottom-right) are drawn so that every side piece keeps at least one
// cell (a + b, a + c, b + d, c + d <= n + 1). The ring is the four side pieces
// plus the four diagonal cuts, each cut sharing its end cells with the side
// pieces: 4n - (a + b + c + d) cells. Two successive cut cells touch only at a
// corner, and water crosses only shared sides, so the ring encloses its inside.
// The cells are then drawn in cell order, ring cells from the top part of the
// pool (the highest numbers), the others from the bottom part. Linear in n * n,
// no allocation.
#include "retention/lake_square.h"

#include <algorithm>
#include <cstring>

#include "core/local_draws.h"

namespace retention {

void FillLakeSquare(core::SquareState& square) {
  const int32_t n = square.Order;
  const int32_t cellCount = square.CellCount;
  const uint32_t range = square.RangeSize();
  // The ring needs at least a 3 x 3 square and one pool entry per cell.
  if (n < 3 || cellCount != n * n || range != static_cast<uint32_t>(cellCount)) return;
  if (square.Cells.size() != static_cast<size_t>(cellCount) + 1 ||
      square.LakeMask.size() != static_cast<size_t>(cellCount) + 1) {
    square.CreateArrays();
    square.BuildLineOrder();
  }
  core::NumberPool& pool = square.NumberPool;
  if (!pool.IsDense() || pool.Range() != range) {
    pool.Create(range, cellCount, core::NumberPool::Kind::Dense);
  }

  core::LocalDraws draws(*square.Random);
  const uint32_t un = static_cast<uint32_t>(n);

  // 1. Cut lengths, in this order.
  int32_t a = static_cast<int32_t>(draws.Below(un - 2)) + 2;
  int32_t b = static_cast<int32_t>(draws.Below(static_cast<uint32_t>(n - a))) + 2;
  int32_t c = static_cast<int32_t>(draws.Below(static_cast<uint32_t>(n - a))) + 2;
  int32_t d = static_cast<int32_t>(draws.Below(static_cast<uint32_t>(n - std::max(b, c)))) + 2;
  if (a == n - 1 && d == n - 1) d -= 1;
  if (c == n - 1 && b == n - 1) b -= 1;
  square.LastLakeCuts = core::LakeCuts{a, b, c, d};

  // 2. and 3. The ring in LakeMask.
  uint8_t* const mask = square.LakeMask.data();
  std::memset(mask, 0, static_cast<size_t>(cellCount) + 1);
  auto mark = [&](int32_t row, int32_t column) { mask[(row - 1) * n + column] = 1; };
  for (int32_t col = a; col <= n - b + 1; ++col) mark(1, col);
  for (int32_t col = c; col <= n - d + 1; ++col) mark(n, col);
  for (int32_t row = a; row <= n - c + 1; ++row) mark(row, 1);
  for (int32_t row = b; row <= n - d + 1; ++row) mark(row, n);
  for (int32_t k = 0; k < a; ++k) mark(1 + k, a - k);          // (1, a) .. (a, 1)
  for (int32_t k = 0; k < b; ++k) mark(1 + k, n - b + 1 + k);  // (1, n-b+1) .. (b, n)
  for (int32_t k = 0; k < c; ++k) mark(n - k, c - k);          // (n, c) .. (n-c+1, 1)
  for (int32_t k = 0; k < d; ++k) mark(n - k, n - d + 1 + k);  // (n, n-d+1) .. (n-d+1, n)
  const int32_t ringCells = 4 * n - (a + b + c + d);

  // 4. Pool: the top ringCells entries are the ring numbers.
  pool.Reset(square.LowNumber);
  int32_t* const entries = pool.DenseEntries();
  const uint32_t otherCount = range - static_cast<uint32_t>(ringCells);
  int32_t* const ringEntries = entries + otherCount;  // ringEntries[1..ringCells]
  uint32_t ringLeft = static_cast<uint32_t>(ringCells);
  uint32_t otherLeft = otherCount;

  // 5. One draw per cell, in cell order.
  int32_t* const cells = square.Cells.data();
  for (int32_t p = 1; p <= cellCount; ++p) {
    if (mask[p] != 0) {
      const uint32_t j = draws.Below(ringLeft) + 1;
      cells[p] = ringEntries[j];
      ringEntries[j] = ringEntries[ringLeft];
      --ringLeft;
    } else {
      const uint32_t j = draws.Below(otherLeft) + 1;
      cells[p] = entries[j];
      entries[j] = entries[otherLeft];
      --otherLeft;
    }
  }
  square.DrawCount += 4 + static_cast<uint64_t>(cellCount);

  // 6. The square holds each of LowNumber..LowNumber + n*n - 1 once.
  const int64_t wide = n;
  square.MagicSum = wide * (wide * wide + 1) / 2 + wide * (int64_t{square.LowNumber} - 1);
}

}  // namespace retention
