#pragma once
// The statistics of some squares of a run: count, exact total, histogram and
// the two extreme squares with their water levels. Worker threads keep one
// each and the main thread merges them; every piece merges in any order to
// the same result: among squares of equal retention the one with the lowest
// index in the run is the extreme kept, which is the first one a single
// thread meets.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/exact_total.h"

namespace survey {

// The lowest or highest retention seen, and its square.
struct ExtremeSquare {
  int64_t Retention = -1;  // -1: none yet
  int64_t Index = -1;      // the square's number in the run
  std::vector<int32_t> Cells, Levels;  // 1..CellCount
  bool Fresh = false;      // changed since it was last handed on

  bool Empty() const { return Retention < 0; }
  // True when (retention, index) beats this one: `lower` for a minimum.
  bool BeatenBy(int64_t retention, int64_t index, bool lower) const {
    if (Empty()) return true;
    if (retention != Retention) return lower ? retention < Retention : retention > Retention;
    return index < Index;
  }
  void Take(int64_t retention, int64_t index, const int32_t* cells, const int32_t* levels);
  void Take(const ExtremeSquare& other) {
    Take(other.Retention, other.Index, other.Cells.data(), other.Levels.data());
  }
};

class PartialResult {
 public:
  // Arrays for squares of `cellCount` cells and histogram classes 0..topClass.
  void Create(int32_t cellCount, int64_t topClass, int64_t classWidth);

  // Class k holds k * ClassWidth - 1 .. (k + 1) * ClassWidth - 2 (class 0 from 0).
  int64_t ClassOf(int64_t retention) const {
    return classWidth_ == 1 ? retention : retention == 0 ? 0 : (retention + 1) / classWidth_;
  }

  // One square: counted, summed, classed, and kept when it is a new extreme.
  void Record(int64_t index, int64_t retention, const int32_t* cells, const int32_t* levels) {
    ++Count;
    Total.Add(retention);
    const int64_t k = ClassOf(retention);
    ++Histogram[static_cast<std::size_t>(k)];
    if (k < low_) low_ = k;
    if (k > high_) high_ = k;
    if (Max.BeatenBy(retention, index, false)) Max.Take(retention, index, cells, levels);
    if (Min.BeatenBy(retention, index, true)) Min.Take(retention, index, cells, levels);
  }

  // Adds the count, total and histogram of `other` and clears them there;
  // takes each of its fresh extremes that beats this one's (and marks it
  // handed on). The extremes of `other` stay, so that it keeps comparing
  // against the best it has seen.
  void MoveCountsFrom(PartialResult& other);
  // Adds the count, total and histogram to the given ones and clears them here.
  void MoveCountsInto(int64_t& count, formats::ExactTotal& total, std::vector<int64_t>& histogram);

  int64_t Count = 0;
  formats::ExactTotal Total;
  std::vector<int64_t> Histogram;  // 0..topClass
  ExtremeSquare Min, Max;

 private:
  int64_t classWidth_ = 1;
  // Classes low_..high_ may be nonzero (none when low_ > high_).
  int64_t low_ = INT64_MAX, high_ = -1;
};

}  // namespace survey
