// FillSquare: random numbers with repetition (mode 0), distinct random numbers
// (mode 1) or a random arrangement of consecutive numbers (mode 2). Where lines
// will be balanced it makes the total a multiple of n and sets MagicSum.
// The draws are made in a fixed order (the same generator gives the same
// squares), and each costs O(1): one pass over the pool and one over the cells.
#include "core/local_draws.h"
#include "core/order_division.h"
#include "core/square_state.h"

namespace core {

namespace {

// The total's remainder by n, kept up to date as cells change without a
// 64-bit division per adjustment: a change from `before` to `after` moves it
// by the difference of their offsets from low (32-bit, never negative), whose
// remainders come from a multiply-high.
class TotalRemainder {
 public:
  TotalRemainder(int64_t total, int64_t low, uint32_t n, uint64_t reciprocal)
      : low_(low), n_(n), reciprocal_(reciprocal) {
    value_ = total % n;
    if (value_ < 0) value_ += n;
  }
  int64_t Value() const { return value_; }
  void Replace(int32_t before, int32_t after) {
    value_ += int64_t{OffsetRemainder(after)} - OffsetRemainder(before);
    if (value_ < 0) {
      value_ += n_;
    } else if (value_ >= n_) {
      value_ -= n_;
    }
  }

 private:
  uint32_t OffsetRemainder(int32_t value) const {
    return ModuloOrder(static_cast<uint32_t>(value - low_), n_, reciprocal_);
  }
  int64_t low_;
  int64_t n_;
  uint64_t reciprocal_;
  int64_t value_ = 0;
};

}  // namespace

void SquareState::FillSquare() {
  if (CellCount <= 0 || Order <= 0) return;
  if (Cells.size() != static_cast<size_t>(CellCount) + 1 ||
      LineOrder.size() != static_cast<size_t>(Order) + 1) {
    // Options changed after the arrays were made: size them for the new ones
    // (once), rather than writing past their ends.
    CreateArrays();
    BuildLineOrder();
  }
  switch (NumberMode) {
    case 0:
      FillRandom();
      return;
    case 1:
    case 2: {
      const bool distinct = NumberMode == 1;
      if (!distinct && (LakeFlag & 1) != 0 && LakeFiller != nullptr) {
        LakeFiller(*this);
        return;
      }
      // Fewer numbers than cells cannot fill the square without repetition.
      if (RangeSize() < static_cast<uint32_t>(CellCount)) return;
      if (NumberPool.Range() != RangeSize()) NumberPool.Create(RangeSize(), CellCount);
      NumberPool.Reset(LowNumber);
      if (NumberPool.IsDense()) {
        FillFromPool(DensePoolView{NumberPool.DenseEntries()}, distinct);
      } else {
        FillFromPool(SparsePoolView{&NumberPool}, distinct);
      }
      return;
    }
    default:
      return;
  }
}

void SquareState::FillRandom() {
  const uint32_t range = RangeSize();
  const int64_t low = LowNumber;
  const int32_t cellCount = CellCount;
  const int64_t n = Order;
  int32_t* const cells = Cells.data();
  LocalDraws draws(*Random);
  int64_t total = 0;
  for (int32_t j = 1; j <= cellCount; ++j) {
    const int32_t value = static_cast<int32_t>(low + draws.Below(range));
    cells[j] = value;
    total += value;
  }
  DrawCount += static_cast<uint64_t>(cellCount);
  if (MagicLines <= 0) return;
  // Replace random cells (position first, then the new value) until the total
  // is a multiple of n.
  TotalRemainder remainder(total, low, static_cast<uint32_t>(n), orderReciprocal_);
  uint64_t adjustments = 0;
  while (remainder.Value() != 0) {
    const uint32_t k = draws.Below(static_cast<uint32_t>(cellCount)) + 1;
    const int32_t old = cells[k];
    cells[k] = static_cast<int32_t>(low + draws.Below(range));
    total += int64_t{cells[k]} - old;
    remainder.Replace(old, cells[k]);
    ++adjustments;
  }
  DrawCount += 2 * adjustments;
  MagicSum = total / n;
}

template <class Pool>
void SquareState::FillFromPool(Pool pool, bool distinct) {
  const int32_t cellCount = CellCount;
  const int64_t n = Order;
  int32_t* const cells = Cells.data();
  LocalDraws draws(*Random);
  uint32_t remaining = RangeSize();
  int64_t total = 0;
  // Draw each cell from the pool and move the last pool entry into the gap, so
  // that pool entries 1..remaining are always the numbers not yet used.
  for (int32_t j = 1; j <= cellCount; ++j) {
    const uint32_t k = draws.Below(remaining) + 1;
    const int32_t value = pool.Get(k);
    cells[j] = value;
    total += value;
    pool.Set(k, pool.Get(remaining));
    --remaining;
  }
  DrawCount += static_cast<uint64_t>(cellCount);

  if (!distinct) {
    // The square holds each of LowNumber..LowNumber + n*n - 1 once.
    const int64_t cellsTotal = n * n;
    MagicSum = n * (cellsTotal + 1) / 2 + n * (int64_t{LowNumber} - 1);
    return;
  }
  if (MagicLines <= 0) return;
  // Exchange an unused pool number with a random cell until the total is a
  // multiple of n; the numbers stay distinct. With every number of the range
  // in the square the total already is one, so the pool is never empty here.
  TotalRemainder remainder(total, LowNumber, static_cast<uint32_t>(n), orderReciprocal_);
  uint64_t adjustments = 0;
  while (remainder.Value() != 0 && remaining > 0) {
    const uint32_t a = draws.Below(remaining) + 1;
    const uint32_t b = draws.Below(static_cast<uint32_t>(cellCount)) + 1;
    const int32_t fromPool = pool.Get(a);
    total = total - cells[b] + fromPool;
    remainder.Replace(cells[b], fromPool);
    pool.Set(a, cells[b]);
    cells[b] = fromPool;
    ++adjustments;
  }
  DrawCount += 2 * adjustments;
  MagicSum = total / n;
}

}  // namespace core
