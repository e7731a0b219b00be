#include "core/number_pool.h"

#include <algorithm>

namespace core {

namespace {

// Ranges up to this many times the cell count (or up to kDenseFloor numbers)
// are kept dense: resetting them is a cheap linear pass.
constexpr uint64_t kDenseFactor = 4;
constexpr uint64_t kDenseFloor = 65536;

}  // namespace

void NumberPool::Create(uint32_t range, int32_t cellCount, Kind kind) {
  range_ = range;
  const uint64_t cells = cellCount > 0 ? static_cast<uint64_t>(cellCount) : 1;
  if (kind == Kind::Auto) {
    kind = (range <= kDenseFactor * cells || range <= kDenseFloor) ? Kind::Dense : Kind::Sparse;
  }
  dense_ = kind == Kind::Dense;
  if (dense_) {
    slots_.clear();
    slots_.shrink_to_fit();
    mask_ = 0;
    entries_.assign(static_cast<size_t>(range) + 1, 0);
  } else {
    entries_.clear();
    entries_.shrink_to_fit();
    // Load stays below 1/4 after a fill of `cells` entries.
    size_t size = 16;
    while (size < 4 * cells) size *= 2;
    slots_.assign(size, Slot{0, 0, 0});
    mask_ = static_cast<uint32_t>(size - 1);
    stamp_ = 1;
  }
  used_ = 0;
  Reset(low_);
}

void NumberPool::Reset(int32_t low) {
  low_ = low;
  if (dense_) {
    // Dense ranges fit in int32, and low + i never passes HighNumber.
    int32_t* const e = entries_.data() + 1;
    const auto count = static_cast<int32_t>(range_);
    for (int32_t i = 0; i < count; ++i) e[i] = low + i;
    return;
  }
  used_ = 0;
  if (++stamp_ == 0) {
    // The stamp wrapped: old stamps could look current again, so clear them.
    for (Slot& slot : slots_) slot.stamp = 0;
    stamp_ = 1;
  }
}

void NumberPool::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  const uint32_t oldStamp = stamp_;
  slots_.assign(old.size() * 2, Slot{0, 0, 0});
  mask_ = static_cast<uint32_t>(slots_.size() - 1);
  stamp_ = 1;
  used_ = 0;
  for (const Slot& slot : old) {
    if (slot.stamp != oldStamp) continue;
    uint32_t s = SlotOf(slot.key);
    while (slots_[s].stamp == stamp_) s = (s + 1) & mask_;
    slots_[s] = Slot{slot.key, slot.value, stamp_};
    ++used_;
  }
}

}  // namespace core
