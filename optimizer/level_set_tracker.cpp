/*
 * Keeps for each level one mask of the lower cells and one of the drained cells, together with a
 * running retention. Reset loads a square and builds every level, an exchange has Rebuild redo
 * only the levels between the two numbers, and Undo unwinds the journal that Rebuild fills.
 * Prepare must run first, then Reset, before exchanges are made.
 */
#include "optimizer/level_set_tracker.h"

#include <algorithm>
#include <cassert>

#include "optimizer/cell_count.h"

namespace optimizer {

template <class Mask>
void LevelSetTracker<Mask>::Prepare(int32_t order) {
  assert(order * order <= kMaxCells);
  order_ = order;
  cellCount_ = order * order;
  const size_t size = static_cast<size_t>(cellCount_) + 2;
  number_.assign(size, 0);
  bitOf_.assign(size, 0);
  drained_.assign(size, 0);
  lower_.assign(size, 0);
  drainedCount_.assign(size, 0);
  journal_.clear();
  // One exchange saves at most N - 1 levels, so this holds a whole move without growing.
  journal_.reserve(static_cast<size_t>(kMovesPerUndo) * size);
  border_ = notFirstColumn_ = notLastColumn_ = 0;
  for (int32_t r = 0; r < order; ++r) {
    for (int32_t c = 0; c < order; ++c) {
      const Mask bit = Mask{1} << (r * order + c);
      if (r == 0 || r == order - 1 || c == 0 || c == order - 1) border_ |= bit;
      // Shifting by one would carry a cell at a row's end into the next row, which these two masks
      // prevent. Bits that a shift by a whole row pushes past the last cell are dropped in
      // Rebuild, which ANDs with sets of real cells.
      if (c != 0) notFirstColumn_ |= bit;
      if (c != order - 1) notLastColumn_ |= bit;
    }
  }
}

template <class Mask>
int64_t LevelSetTracker<Mask>::Reset(const int32_t* cells) {
  for (int32_t p = 1; p <= cellCount_; ++p) {
    number_[static_cast<size_t>(p - 1)] = cells[p];
    bitOf_[static_cast<size_t>(cells[p])] = p - 1;
  }
  std::fill(drained_.begin(), drained_.end(), 0);
  std::fill(lower_.begin(), lower_.end(), 0);
  std::fill(drainedCount_.begin(), drainedCount_.end(), 0);
  journal_.clear();
  exchangeCount_ = 0;
  // Built from nothing, so every level counts.
  retention_ = Rebuild(1, cellCount_);
  // Rebuild from zero counts gives minus the drained cells. With 1 in the centre of a 3 by 3
  // square and 2 beside it, that is -35, and the levels add 1 + 2 + ... + 8 = 36, leaving a
  // retention of 1.
  for (int32_t level = 2; level <= cellCount_; ++level) retention_ += level - 1;
  journal_.clear();
  return retention_;
}

template <class Mask>
int64_t LevelSetTracker<Mask>::Rebuild(int32_t from, int32_t to) {
  int64_t change = 0;
  Mask drained = drained_[static_cast<size_t>(from)];
  Mask lower = lower_[static_cast<size_t>(from)];
  int32_t count = drainedCount_[static_cast<size_t>(from)];
  for (int32_t level = from + 1; level <= to; ++level) {
    const Mask joining = Mask{1} << bitOf_[static_cast<size_t>(level - 1)];
    lower |= joining;
    if ((joining & border_) != 0 || (Spread(joining) & drained) != 0) {
      // It drains, and with it every cell under water that it reaches.
      const Mask wet = lower & ~drained;
      Mask reached = joining;
      for (;;) {
        const Mask next = reached | (Spread(reached) & wet);
        if (next == reached) break;
        reached = next;
      }
      drained |= reached;
      // The flooded cells were not drained before, so their number adds straight on.
      count += CountCells(reached);
    }
    const size_t l = static_cast<size_t>(level);
    journal_.push_back({drained_[l], lower_[l], drainedCount_[l], level});
    change += drainedCount_[l] - count;
    drained_[l] = drained;
    lower_[l] = lower;
    drainedCount_[l] = count;
  }
  return change;
}

template <class Mask>
int64_t LevelSetTracker<Mask>::Exchange(int32_t a, int32_t b) {
  journal_.clear();
  exchangeCount_ = 0;
  savedRetention_ = retention_;
  return AlsoExchange(a, b);
}

template <class Mask>
int64_t LevelSetTracker<Mask>::AlsoExchange(int32_t a, int32_t b) {
  assert(exchangeCount_ < kMovesPerUndo);
  exchanged_[static_cast<size_t>(exchangeCount_++)] = {a, b};
  const size_t ia = static_cast<size_t>(a - 1), ib = static_cast<size_t>(b - 1);
  const int32_t u = number_[ia], v = number_[ib];
  if (u == v) return retention_;
  number_[ia] = v;
  number_[ib] = u;
  bitOf_[static_cast<size_t>(u)] = b - 1;
  bitOf_[static_cast<size_t>(v)] = a - 1;
  retention_ += Rebuild(u < v ? u : v, u < v ? v : u);
  return retention_;
}

template <class Mask>
void LevelSetTracker<Mask>::Undo() {
  // Backwards, so that a level saved twice ends with its oldest sets.
  for (size_t i = journal_.size(); i-- > 0;) {
    const size_t l = static_cast<size_t>(journal_[i].level);
    drained_[l] = journal_[i].drained;
    lower_[l] = journal_[i].lower;
    drainedCount_[l] = journal_[i].count;
  }
  journal_.clear();
  // Also last first, since exchanges of one move may share a cell.
  while (exchangeCount_ > 0) {
    const Pair& pair = exchanged_[static_cast<size_t>(--exchangeCount_)];
    const size_t ia = static_cast<size_t>(pair.a - 1), ib = static_cast<size_t>(pair.b - 1);
    std::swap(number_[ia], number_[ib]);
    bitOf_[static_cast<size_t>(number_[ia])] = pair.a - 1;
    bitOf_[static_cast<size_t>(number_[ib])] = pair.b - 1;
  }
  retention_ = savedRetention_;
}

template class LevelSetTracker<uint64_t>;
template class LevelSetTracker<Mask128>;

}  // namespace optimizer
