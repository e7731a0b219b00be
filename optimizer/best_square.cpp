#include "optimizer/best_square.h"

#include <algorithm>

namespace optimizer {

BestSquare::BestSquare(int32_t order, MagicKind kind)
    : order_(order), kind_(kind), cells_(static_cast<size_t>(order) * order + 1, 0) {}

bool BestSquare::Offer(const int32_t* cells, int64_t retention, uint64_t generation) {
  if (generation == Generation()) return Offer(cells, retention);
  return record_ != nullptr && record_->Offer(cells, retention);
}

bool BestSquare::Offer(const int32_t* cells, int64_t retention) {
  if (retention <= Retention()) return false;
  if (!IsExactlyMagic(cells, order_, kind_)) return false;
  return Keep(cells, retention);
}

bool BestSquare::Keep(const int32_t* cells, int64_t retention) {
  {
    std::lock_guard lock(mutex_);
    // Another thread may have kept a better one since the test before.
    if (retention <= retention_.load(std::memory_order_relaxed)) return false;
    std::copy_n(cells, cells_.size(), cells_.begin());
    improvements_.fetch_add(1, std::memory_order_release);
    retention_.store(retention, std::memory_order_release);
  }
  // Of the same order and kind, so the square needs no second check.
  if (record_ != nullptr && retention > record_->Retention()) record_->Keep(cells, retention);
  return true;
}

void BestSquare::Clear() {
  std::lock_guard lock(mutex_);
  retention_.store(-1, std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_release);
}

int64_t BestSquare::CopyTo(std::vector<int32_t>& out) const {
  std::lock_guard lock(mutex_);
  const int64_t retention = retention_.load(std::memory_order_relaxed);
  if (retention < 0) return -1;
  out.assign(cells_.begin(), cells_.end());
  return retention;
}

}  // namespace optimizer
