#include "retention/water_levels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/square_options.h"
#include "retention/cell_scans.h"
#include "retention/flood_words.h"

namespace retention {

namespace {

// Bucket keys may span up to this many times the cell count before the
// heights are ranked instead: beyond it the scattered pushes into a large
// bucket array cost more than ranking (measured at order 250).
constexpr int64_t kBucketSpanFactor = 4;

// Orders up to kWorkListMaxOrder use the sorted work list, and up to
// kWorkListMaxOrderRanked when the heights would have to be ranked first
// (measured against both bucket queues in the benchmarks).
constexpr int32_t kWorkListMaxOrder = 6;
constexpr int32_t kWorkListMaxOrderRanked = 12;

// Orders that try the raster scans before any queue.
constexpr int32_t kRasterMinOrder = 5;
constexpr int32_t kRasterMaxOrder = RasterLevels::kMaxOrder;

}  // namespace

void WaterLevels::Prepare(const core::SquareOptions& options) {
  Prepare(options.Order, options.LowNumber, options.HighNumber);
}

void WaterLevels::Prepare(int32_t order, int32_t lowNumber, int32_t highNumber) {
  const int32_t n = std::max(order, 0);
  const int32_t cellCount = n * n;
  order_ = n;
  cellCount_ = cellCount;
  lastCells_ = nullptr;
  lastMethod_ = Method::None;
  WaterLevel.assign(static_cast<size_t>(cellCount) + 1, 0);

  // Bucket heads hold cell numbers up to N + n; 16 bits do while they fit.
  const int64_t declaredKeys = std::max<int64_t>(int64_t{highNumber} - lowNumber + 1, 1);
  const int64_t buckets =
      std::max<int64_t>(cellCount, std::min(kBucketSpanFactor * cellCount, declaredKeys));
  wide_ = int64_t{cellCount} + n + 1 > 0xFFFF;
  bucketCount_ = static_cast<size_t>(buckets);
  if (wide_) {
    CreateArrays(wide32_, bucketCount_);
    narrow16_ = {};
  } else {
    CreateArrays(narrow16_, bucketCount_);
    wide32_ = {};
  }

  sortA_.assign(static_cast<size_t>(cellCount), 0);
  sortB_.assign(static_cast<size_t>(cellCount), 0);
  sort32_.assign(static_cast<size_t>(cellCount), 0);
  digitCounts_.assign(static_cast<size_t>(kMaxRadixPasses) << kMaxDigitBits, 0);
  rankHeight_.assign(static_cast<size_t>(cellCount), 0);
  // Any cell number will do before the first square: the sweep only follows
  // entries that name a cell.
  sorted_.assign(static_cast<size_t>(cellCount) + kSweepAhead, 1);
  seenKeys_.assign(static_cast<size_t>(cellCount) / 64 + 1, 0);
  stack_.assign(static_cast<size_t>(cellCount) + 1, 0);
  // The list never holds more than N - 8 entries.
  workLevel_.assign(static_cast<size_t>(cellCount) + 1, 0);
  workCell_.assign(static_cast<size_t>(cellCount) + 1, 0);
  if (n >= 4 && n <= kRasterMaxOrder) raster_.Prepare(n);
}

template <class Index>
void WaterLevels::CreateArrays(FloodArrays<Index>& arrays, size_t bucketCount) {
  const size_t cells = static_cast<size_t>(cellCount_) + 2 * static_cast<size_t>(order_) + 1;
  arrays.word.assign(cells, kReached);
  arrays.head.assign(bucketCount, 0);
}

void WaterLevels::ComputeWaterLevels(const int32_t* cells) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  int32_t* level = WaterLevel.data();
  lastCells_ = cells;

  if (n == 3) {
    // Only the centre of an order-3 square is interior; it drains over the
    // lowest of its four side neighbours. (A copy of constant length is
    // inlined: the survey runs millions of these, and a library call costs
    // a third of one.)
    std::memcpy(level + 1, cells + 1, 9 * sizeof(int32_t));
    const int32_t spill = std::min(std::min(cells[2], cells[4]), std::min(cells[6], cells[8]));
    level[5] = std::max(cells[5], spill);
    lastMethod_ = Method::Formula;
    return;
  }
  if (n < 3) {
    std::memcpy(level + 1, cells + 1, sizeof(int32_t) * static_cast<size_t>(cellCount));
    lastMethod_ = Method::Formula;
    return;
  }
  if (n == 4 && forced_ == Method::None) {
    Order4Levels(cells);
    lastMethod_ = Method::Formula;
    return;
  }

  FloodOrder4Up(cells);
}

// The four interior cells of an order-4 square form a ring, each beside two
// border cells and two interior ones. A cell drains over its lower border
// neighbour or through the ring; any cell of the ring is at most two steps
// away, so two rounds of level = max(height, min(level, ring neighbours'
// levels)) from the direct spills settle every level.
void WaterLevels::Order4Levels(const int32_t* cells) {
  int32_t* level = WaterLevel.data();
  std::memcpy(level + 1, cells + 1, 16 * sizeof(int32_t));
  // The ring in order: cells 6, 7, 11, 10 (rows 2..3, columns 2..3).
  const int32_t h[4] = {cells[6], cells[7], cells[11], cells[10]};
  int32_t l[4] = {std::max(h[0], std::min(cells[2], cells[5])),
                  std::max(h[1], std::min(cells[3], cells[8])),
                  std::max(h[2], std::min(cells[15], cells[12])),
                  std::max(h[3], std::min(cells[14], cells[9]))};
  for (int round = 0; round < 2; ++round) {
    const int32_t was[4] = {l[0], l[1], l[2], l[3]};
    for (int i = 0; i < 4; ++i) {
      const int32_t ring = std::min(was[(i + 1) % 4], was[(i + 3) % 4]);
      l[i] = std::max(h[i], std::min(was[i], ring));
    }
  }
  level[6] = l[0];
  level[7] = l[1];
  level[11] = l[2];
  level[10] = l[3];
}

// Out of line, so that the order-3 formula above stays a leaf without the
// register saves of the methods below.
void WaterLevels::FloodOrder4Up(const int32_t* cells) {
  const int32_t n = order_;
  const bool automatic = forced_ == Method::None;
  const bool raster = forced_ == Method::Raster || (automatic && n >= kRasterMinOrder);
  if (raster && n <= kRasterMaxOrder &&
      raster_.ComputeLevels(cells, WaterLevel.data(), RasterLevels::ScanCap(n))) {
    lastMethod_ = Method::Raster;
    return;
  }
  FloodWithQueue(cells, automatic || forced_ == Method::Raster);
}

// The flood for squares the raster scans do not settle; `automatic` picks the
// queue, otherwise the forced one is used.
void WaterLevels::FloodWithQueue(const int32_t* cells, bool automatic) {
  const int32_t n = order_;
  const auto [lowest, highest, sum] = FindHeightRange(cells + 1, cellCount_);
  const uint32_t span = static_cast<uint32_t>(highest) - static_cast<uint32_t>(lowest);
  const bool ranked = uint64_t{span} >= bucketCount_;
  const bool workList =
      forced_ == Method::WorkList ||
      (automatic && (n <= kWorkListMaxOrder || (ranked && n <= kWorkListMaxOrderRanked)));
  if (workList) {
    WorkListFlood(cells, highest);
    lastMethod_ = Method::WorkList;
    return;
  }
  if (wide_) {
    FloodSquare(wide32_, cells, lowest, span, sum);
  } else {
    FloodSquare(narrow16_, cells, lowest, span, sum);
  }
}

template <class Index>
void WaterLevels::FloodSquare(FloodArrays<Index>& arrays, const int32_t* cells,
                              int32_t minHeight, uint32_t span, int64_t sum) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  uint32_t* word = arrays.word.data() + n;
  int32_t* level = WaterLevel.data();
  const uint32_t base = static_cast<uint32_t>(minHeight);
  const bool buckets = uint64_t{span} < bucketCount_ && forced_ != Method::Ranks;

  if (!buckets) {
    lastMethod_ = Method::Ranks;
    if (SortCells(word, cells, minHeight, span)) {
      SweepFlood<true>(word, 0);
    } else {
      SweepFlood<false>(word, base);
    }
    return;
  }
  lastMethod_ = Method::Buckets;

  // Keys 0..N-1 whose sum is that of a permutation are probably one: list the
  // cell of each key, check that every key has its cell (a repeated key
  // leaves another key without one), and sweep. Otherwise, or when the check
  // fails, flood on the buckets.
  const int64_t keySum = sum - int64_t{minHeight} * cellCount;
  if (span == static_cast<uint32_t>(cellCount) - 1 &&
      keySum == int64_t{span} * cellCount / 2 && IsPermutation(word, cells, base)) {
    SweepFlood<false>(word, base);
    return;
  }
  // Every cell starts unreached at its key.
  for (int32_t p = 1; p <= cellCount; ++p) word[p] = static_cast<uint32_t>(cells[p]) - base;
  Flood(arrays);
  for (int32_t p = 1; p <= cellCount; ++p) {
    level[p] = static_cast<int32_t>((word[p] & kValue) + base);
  }
}


int64_t WaterLevels::SquareRetention() const {
  return lastCells_ != nullptr ? SquareRetention(lastCells_) : 0;
}

int64_t WaterLevels::SquareRetention(const int32_t* cells) const {
  return InteriorRetention(WaterLevel.data(), cells, order_);
}

}  // namespace retention
