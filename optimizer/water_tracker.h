#pragma once
// The retention of a search's square under exchanges of two cells: the
// level sets (LevelSetTracker) in one 64-bit or 128-bit mask for squares
// of up to 128 cells, where their bit masks cost least, the level tracker
// (LevelTracker) for larger ones. One branch a call, never one a cell.
#include <cstdint>

#include "optimizer/level_set_tracker.h"
#include "optimizer/level_tracker.h"

namespace optimizer {

class WaterTracker {
 public:
  void Prepare(int32_t order) {
    const int32_t cells = order * order;
    size_ = cells <= LevelSetTracker<uint64_t>::kMaxCells   ? Size::Word
            : cells <= LevelSetTracker<Mask128>::kMaxCells ? Size::TwoWords
                                                            : Size::Large;
    if (size_ == Size::Word) word_.Prepare(order);
    if (size_ == Size::TwoWords) twoWords_.Prepare(order);
    if (size_ == Size::Large) levels_.Prepare(order);
  }
  // Takes cells[1..N] and returns the retention.
  int64_t Reset(const int32_t* cells) {
    return size_ == Size::Word ? word_.Reset(cells) : size_ == Size::TwoWords ? twoWords_.Reset(cells) : levels_.Reset(cells);
  }
  // Exchanges cells a and b and returns the new retention; starts a move.
  int64_t Exchange(int32_t a, int32_t b) {
    return size_ == Size::Word       ? word_.Exchange(a, b)
           : size_ == Size::TwoWords ? twoWords_.Exchange(a, b)
                                     : levels_.Exchange(a, b);
  }
  // A further exchange of the same move.
  int64_t AlsoExchange(int32_t a, int32_t b) {
    return size_ == Size::Word       ? word_.AlsoExchange(a, b)
           : size_ == Size::TwoWords ? twoWords_.AlsoExchange(a, b)
                                     : levels_.AlsoExchange(a, b);
  }
  // Takes the move back.
  void Undo() {
    if (size_ == Size::Word) word_.Undo();
    else if (size_ == Size::TwoWords) twoWords_.Undo();
    else levels_.Undo();
  }

 private:
  enum class Size { Word, TwoWords, Large };
  Size size_ = Size::Large;
  LevelSetTracker<uint64_t> word_;
  LevelSetTracker<Mask128> twoWords_;
  LevelTracker levels_;
};

static_assert(LevelSetTracker<uint64_t>::kMovesPerUndo == LevelTracker::kMovesPerUndo);

}  // namespace optimizer
