#include "optimizer/level_tracker.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <limits>

#include "retention/cell_scans.h"

namespace optimizer {

void LevelTracker::Prepare(int32_t order) {
  const int32_t n = order;
  order_ = n;
  cellCount_ = n * n;
  const size_t size = static_cast<size_t>(cellCount_) + 1;
  height_.assign(size, 0);
  level_.assign(size, 0);
  interior_.assign(size, 0);
  snapshot_.assign(size, 0);
  snapshotTaken_ = false;
  borderCells_.clear();
  neighbour_.assign(size * 4, 0);
  mark_.assign(size, 0);
  tentative_.assign(size, 0);
  bucket_.assign(size + 1, -1);
  entryCell_.assign(size * 5, 0);
  entryNext_.assign(size * 5, -1);
  stamp_ = 0;
  for (int32_t r = 1; r <= n; ++r) {
    for (int32_t c = 1; c <= n; ++c) {
      const int32_t p = (r - 1) * n + c;
      interior_[static_cast<size_t>(p)] = r > 1 && r < n && c > 1 && c < n;
      if (interior_[static_cast<size_t>(p)] == 0) borderCells_.push_back(p);
      int32_t* nb = &neighbour_[static_cast<size_t>(p) * 4];
      nb[0] = r > 1 ? p - n : 0;
      nb[1] = c > 1 ? p - 1 : 0;
      nb[2] = c < n ? p + 1 : 0;
      nb[3] = r < n ? p + n : 0;
    }
  }
  region_.clear();
  region_.reserve(size);
  heap_.clear();
  heap_.reserve(size * 4);
  journal_.clear();
  journal_.reserve(size * 16);
  water_.Prepare(n, 1, cellCount_);
  rasterReady_ = n >= retention::RasterLevels::kMinOrder && n <= retention::RasterLevels::kMaxOrder;
  if (rasterReady_) raster_.Prepare(n);
  // Measured at orders 8 to 20: beyond about eight cells a local flood costs
  // more than the raster scans of the whole square.
  regionLimit_ = 8;
}

int64_t LevelTracker::Reset(const int32_t* cells) {
  std::copy_n(cells, static_cast<size_t>(cellCount_) + 1, height_.begin());
  water_.ComputeWaterLevels(height_.data());
  std::copy_n(water_.WaterLevel.begin(), static_cast<size_t>(cellCount_) + 1, level_.begin());
  for (int32_t p = 1; p <= cellCount_; ++p) {
    if (interior_[static_cast<size_t>(p)] == 0)
      level_[static_cast<size_t>(p)] = height_[static_cast<size_t>(p)];
  }
  retention_ = water_.SquareRetention(height_.data());
  journal_.clear();
  snapshotTaken_ = false;
  exchangeCount_ = 0;
  return retention_;
}

void LevelTracker::Push(int32_t level, int32_t p) {
  heap_.push_back(static_cast<uint64_t>(static_cast<uint32_t>(level)) << 32 |
                  static_cast<uint32_t>(p));
  std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
}

uint64_t LevelTracker::Pop() {
  std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
  const uint64_t top = heap_.back();
  heap_.pop_back();
  return top;
}

int64_t LevelTracker::Exchange(int32_t a, int32_t b) {
  journal_.clear();
  snapshotTaken_ = false;
  savedRetention_ = retention_;
  exchangeCount_ = 0;
  return AlsoExchange(a, b);
}

int64_t LevelTracker::AlsoExchange(int32_t a, int32_t b) {
  assert(exchangeCount_ < kMovesPerUndo);
  exchanged_[static_cast<size_t>(exchangeCount_++)] = {a, b};
  const int32_t ha = height_[static_cast<size_t>(a)];
  const int32_t hb = height_[static_cast<size_t>(b)];
  if (a == b || ha == hb) return retention_;
  // The lower cell rises first, then the higher one falls.
  const int32_t low = ha < hb ? a : b;
  const int32_t high = ha < hb ? b : a;
  if (Raise(low, std::max(ha, hb))) {
    Lower(high, std::min(ha, hb));
  } else {
    height_[static_cast<size_t>(high)] = std::min(ha, hb);
    Reflood(false);
  }
  return retention_;
}

void LevelTracker::TakeSnapshot() {
  // The first whole flood of a move keeps all levels, so that Undo copies
  // them back rather than journalling each change.
  if (snapshotTaken_) return;
  std::copy(level_.begin(), level_.end(), snapshot_.begin());
  snapshotMark_ = journal_.size();
  snapshotTaken_ = true;
}

void LevelTracker::Reflood(bool bounded) {
  TakeSnapshot();
  const int32_t* height = height_.data();
  int32_t* level = level_.data();
  const int maxScans = retention::RasterLevels::ScanCap(order_);
  const bool settled =
      rasterReady_ && (bounded ? raster_.ComputeLevelsBelow(height, level, level, maxScans)
                               : raster_.ComputeLevels(height, level, maxScans));
  if (!settled) {
    // Drains that wind beyond the cap, and orders beyond the scans.
    water_.ComputeWaterLevels(height);
    std::copy_n(water_.WaterLevel.begin(), static_cast<size_t>(cellCount_) + 1, level_.begin());
    for (const int32_t p : borderCells_) level_[static_cast<size_t>(p)] = height[p];
  }
  retention_ = retention::InteriorRetention(level, height, order_);
}

void LevelTracker::Undo() {
  if (snapshotTaken_) {
    std::copy(snapshot_.begin(), snapshot_.end(), level_.begin());
    journal_.resize(snapshotMark_);
    snapshotTaken_ = false;
  }
  for (size_t i = journal_.size(); i-- > 0;) {
    level_[static_cast<size_t>(journal_[i].cell)] = journal_[i].level;
  }
  journal_.clear();
  while (exchangeCount_ > 0) {
    const Pair& pair = exchanged_[static_cast<size_t>(--exchangeCount_)];
    std::swap(height_[static_cast<size_t>(pair.a)], height_[static_cast<size_t>(pair.b)]);
  }
  retention_ = savedRetention_;
}

bool LevelTracker::Raise(int32_t p, int32_t height) {
  const size_t ps = static_cast<size_t>(p);
  const int32_t old = height_[ps];
  height_[ps] = height;
  const bool interior = interior_[ps] != 0;
  // A level that a route over p decides is at least p's own level (p's
  // height on the border), and below the new height; no new level exceeds it.
  const int32_t low = interior ? level_[ps] : old;
  const auto inRange = [&](int32_t q) {
    const int32_t l = level_[static_cast<size_t>(q)];
    return interior_[static_cast<size_t>(q)] != 0 && l >= low && l < height;
  };
  if (++stamp_ == std::numeric_limits<uint32_t>::max()) {
    std::fill(mark_.begin(), mark_.end(), 0);
    stamp_ = 1;
  }
  region_.clear();
  if (interior) {
    retention_ -= height - old;
    if (level_[ps] >= height) return true;  // still under water at the same level
    mark_[ps] = stamp_;
    region_.push_back(p);
  } else {
    SetLevel(p, height);
    const int32_t* nb = &neighbour_[ps * 4];
    for (int k = 0; k < 4; ++k) {
      const int32_t q = nb[k];
      if (q != 0 && inRange(q) && mark_[static_cast<size_t>(q)] != stamp_) {
        mark_[static_cast<size_t>(q)] = stamp_;
        region_.push_back(q);
      }
    }
  }
  for (size_t i = 0; i < region_.size(); ++i) {
    if (static_cast<int32_t>(region_.size()) > regionLimit_) return false;
    const int32_t* nb = &neighbour_[static_cast<size_t>(region_[i]) * 4];
    for (int k = 0; k < 4; ++k) {
      const int32_t q = nb[k];
      if (q != 0 && mark_[static_cast<size_t>(q)] != stamp_ && inRange(q)) {
        mark_[static_cast<size_t>(q)] = stamp_;
        region_.push_back(q);
      }
    }
  }
  if (region_.empty()) return true;
  if (static_cast<int32_t>(region_.size()) > regionLimit_) return false;
  // Flood the region from the unchanged levels around it on a bucket queue
  // over low..height: each cell first gets the lowest outside neighbour's
  // level, then the region's cells are settled lowest first.
  const int32_t span = height - low;
  entries_ = 0;
  for (const int32_t x : region_) {
    int32_t lowest = height;
    const int32_t* nb = &neighbour_[static_cast<size_t>(x) * 4];
    for (int k = 0; k < 4; ++k) {
      const int32_t q = nb[k];
      if (mark_[static_cast<size_t>(q)] != stamp_)
        lowest = std::min(lowest, level_[static_cast<size_t>(q)]);
    }
    const int32_t t = std::max(lowest, height_[static_cast<size_t>(x)]);
    tentative_[static_cast<size_t>(x)] = t;
    Enqueue(t - low, x);
  }
  for (int32_t key = 0; key <= span; ++key) {
    const int32_t v = low + key;
    while (bucket_[static_cast<size_t>(key)] >= 0) {
      const int32_t e = bucket_[static_cast<size_t>(key)];
      bucket_[static_cast<size_t>(key)] = entryNext_[static_cast<size_t>(e)];
      const int32_t x = entryCell_[static_cast<size_t>(e)];
      if (v != tentative_[static_cast<size_t>(x)] || mark_[static_cast<size_t>(x)] != stamp_)
        continue;
      // Settled: leaves the region, so that its level now counts as fixed.
      mark_[static_cast<size_t>(x)] = stamp_ - 1;
      if (v != level_[static_cast<size_t>(x)]) SetLevel(x, v);
      const int32_t* nb = &neighbour_[static_cast<size_t>(x) * 4];
      for (int k = 0; k < 4; ++k) {
        const int32_t q = nb[k];
        if (mark_[static_cast<size_t>(q)] != stamp_) continue;
        const int32_t c = std::max(v, height_[static_cast<size_t>(q)]);
        if (c < tentative_[static_cast<size_t>(q)]) {
          tentative_[static_cast<size_t>(q)] = c;
          Enqueue(c - low, q);
        }
      }
    }
  }
  return true;
}

void LevelTracker::Lower(int32_t p, int32_t height) {
  const size_t ps = static_cast<size_t>(p);
  const int32_t old = height_[ps];
  height_[ps] = height;
  int32_t level = height;
  if (interior_[ps] != 0) {
    retention_ += old - height;
    int32_t lowest = std::numeric_limits<int32_t>::max();
    const int32_t* nb = &neighbour_[ps * 4];
    for (int k = 0; k < 4; ++k) lowest = std::min(lowest, level_[static_cast<size_t>(nb[k])]);
    level = std::max(height, lowest);
    if (level >= level_[ps]) return;
  }
  SetLevel(p, level);
  // Every level that a route through p now undercuts drops, lowest first.
  // A drain that spreads beyond the region limit is finished by a whole
  // flood, which journals what is still to change.
  heap_.clear();
  Push(level, p);
  int32_t lowered = 0;
  while (!heap_.empty()) {
    const uint64_t top = Pop();
    const int32_t x = static_cast<int32_t>(top & 0xFFFFFFFFu);
    const int32_t v = static_cast<int32_t>(top >> 32);
    if (v != level_[static_cast<size_t>(x)]) continue;
    if (++lowered > regionLimit_) {
      Reflood(true);
      return;
    }
    const int32_t* nb = &neighbour_[static_cast<size_t>(x) * 4];
    for (int k = 0; k < 4; ++k) {
      const int32_t q = nb[k];
      if (q == 0 || interior_[static_cast<size_t>(q)] == 0) continue;
      const int32_t c = std::max(v, height_[static_cast<size_t>(q)]);
      if (c < level_[static_cast<size_t>(q)]) {
        SetLevel(q, c);
        Push(c, q);
      }
    }
  }
}

}  // namespace optimizer
