#pragma once
// The best square found so far, shared by all search threads. Only exactly
// magic squares of the search's kind are taken; reading the best retention is
// one atomic load, so a thread can test cheaply whether its square is worth
// offering. A search that starts over forgets its best (Clear) but keeps its
// record: the best it forwards every kept square to.
#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <vector>

#include "optimizer/magic_kind.h"

namespace optimizer {

class BestSquare {
 public:
  BestSquare(int32_t order, MagicKind kind);
  BestSquare(const BestSquare&) = delete;
  BestSquare& operator=(const BestSquare&) = delete;

  // Keeps cells[1..N] when it is exactly magic of the kind and holds more
  // water than the best so far; true when kept.
  bool Offer(const int32_t* cells, int64_t retention);
  // The same from a walk that started from the best of `generation`: once
  // the square was forgotten since, only the record is offered it, so that
  // a new generation starts clear of the old one's basin.
  bool Offer(const int32_t* cells, int64_t retention, uint64_t generation);
  // -1 until a square was kept.
  int64_t Retention() const { return retention_.load(std::memory_order_acquire); }
  // How many times a better square was kept.
  int64_t Improvements() const { return improvements_.load(std::memory_order_acquire); }
  // Copies the best square into out[1..N] (resized) and returns its retention,
  // -1 (out untouched) when there is none.
  int64_t CopyTo(std::vector<int32_t>& out) const;

  // Every square kept from now on is offered to `record` (of the same order
  // and kind) too.
  void ForwardTo(BestSquare* record) {
    assert(record == nullptr || (record->order_ == order_ && record->kind_ == kind_));
    record_ = record;
  }
  // Forgets the square (Retention() is -1 again) and starts a new generation.
  void Clear();
  // How many times the square was forgotten.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  int32_t Order() const { return order_; }
  MagicKind Kind() const { return kind_; }

 private:
  // Keeps a square already checked to be of the kind, when it is better.
  bool Keep(const int32_t* cells, int64_t retention);

  const int32_t order_;
  const MagicKind kind_;
  mutable std::mutex mutex_;
  std::vector<int32_t> cells_;
  std::atomic<int64_t> retention_{-1};
  std::atomic<int64_t> improvements_{0};
  std::atomic<uint64_t> generation_{0};
  BestSquare* record_ = nullptr;
};

}  // namespace optimizer
