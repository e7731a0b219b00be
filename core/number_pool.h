#pragma once
// The pool of numbers not yet drawn into the square. Entry i (1..Range) starts
// as Low + i - 1; the fills move numbers out of it by overwriting entries.
//
// Two storages give the same entries:
// - dense: one int32 per entry, the plain array (used when the range is a few
//   times the cell count at most, and always for consecutive numbers);
// - sparse: only the entries that moved away from their initial value, in an
//   open-addressing hash table sized from the cell count. A square moves at
//   most about CellCount entries, so memory stays proportional to the square
//   even for a range of two billion numbers. Reset clears it in O(1) by bumping
//   a generation stamp.
// The fills are written once against the small views below, so both storages
// make exactly the same draws and give exactly the same squares.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

class NumberPool {
 public:
  enum class Kind { Auto, Dense, Sparse };

  // Prepares the pool for `range` numbers drawn into squares of `cellCount`
  // cells. Auto picks dense storage for small ranges, sparse storage otherwise.
  void Create(uint32_t range, int32_t cellCount, Kind kind = Kind::Auto);

  bool IsDense() const { return dense_; }
  uint32_t Range() const { return range_; }

  // Rebuilds the pool: entry i = low + i - 1 for i = 1..Range.
  void Reset(int32_t low);

  // Entry i, 1 <= i <= Range.
  int32_t Get(uint32_t i) const { return dense_ ? entries_[i] : SparseGet(i); }
  void Set(uint32_t i, int32_t value) {
    if (dense_) {
      entries_[i] = value;
    } else {
      SparseSet(i, value);
    }
  }

  // Dense storage only: element i is entry i (element 0 unused).
  int32_t* DenseEntries() { return entries_.data(); }
  const int32_t* DenseEntries() const { return entries_.data(); }

  // Sparse storage: entries currently stored (moved away from their initial value).
  uint32_t StoredEntries() const { return used_; }
  // Slots of the sparse table (0 for dense storage).
  std::size_t SparseCapacity() const { return slots_.size(); }

  int32_t SparseGet(uint32_t i) const {
    uint32_t s = SlotOf(i);
    while (slots_[s].stamp == stamp_) {
      if (slots_[s].key == i) return slots_[s].value;
      s = (s + 1) & mask_;
    }
    return Initial(i);
  }

  void SparseSet(uint32_t i, int32_t value) {
    uint32_t s = SlotOf(i);
    while (slots_[s].stamp == stamp_) {
      if (slots_[s].key == i) {
        slots_[s].value = value;
        return;
      }
      s = (s + 1) & mask_;
    }
    slots_[s] = Slot{i, value, stamp_};
    if (++used_ * 2 > slots_.size()) [[unlikely]] Grow();
  }

 private:
  struct Slot {
    uint32_t key;
    int32_t value;
    uint32_t stamp;  // the slot is in use when it equals stamp_
  };

  int32_t Initial(uint32_t i) const {
    return static_cast<int32_t>(int64_t{low_} + int64_t{i} - 1);
  }
  uint32_t SlotOf(uint32_t i) const {
    return static_cast<uint32_t>((uint64_t{i} * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  // Doubles the table; reached only when far more entries move than a square
  // has cells (a very long run of adjustment draws), so no square allocates
  // in practice.
  void Grow();

  bool dense_ = true;
  uint32_t range_ = 0;
  int32_t low_ = 0;
  std::vector<int32_t> entries_;  // dense: 0..range
  std::vector<Slot> slots_;       // sparse: power-of-two size
  uint32_t mask_ = 0;
  uint32_t stamp_ = 1;
  uint32_t used_ = 0;
};

// Views through which the fills reach the pool; the dense one is a raw pointer.
struct DensePoolView {
  int32_t* entries;
  int32_t Get(uint32_t i) const { return entries[i]; }
  void Set(uint32_t i, int32_t value) { entries[i] = value; }
};

struct SparsePoolView {
  NumberPool* pool;
  int32_t Get(uint32_t i) const { return pool->SparseGet(i); }
  void Set(uint32_t i, int32_t value) { pool->SparseSet(i, value); }
};

}  // namespace core
