#include "retention/water_levels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/square_options.h"
#include "retention/cell_scans.h"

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

// The cap on raster scans. Random squares take about 0.3 n + 2 scans and one
// in a thousand more than 0.6 n + 3 (measured up to order 100); at the cap
// the scans have cost one to three floods of the square.
int RasterScanCap(int32_t n) { return n + 8; }

constexpr int kMaxDigitBits = 11;

constexpr int32_t kSweepAhead = 24;

constexpr int kMaxRadixPasses = 8;  // 32 key bits, at least 4 bits a pass

// The flood's cell words: the reached bit and the key, bucket link or level key.
constexpr uint32_t kReached = 0x80000000u;
constexpr uint32_t kValue = 0x7FFFFFFFu;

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
      raster_.ComputeLevels(cells, WaterLevel.data(), RasterScanCap(n))) {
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

// Sets each cell word to its key and sorted_[key] to the cell; whether the
// keys 0..N-1 are all different.
bool WaterLevels::IsPermutation(uint32_t* word, const int32_t* cells, uint32_t base) {
  const int32_t cellCount = cellCount_;
  uint32_t* cellOfKey = sorted_.data();
  uint64_t* seen = seenKeys_.data();
  const size_t seenWords = seenKeys_.size();
  std::fill(seen, seen + seenWords, 0);
  for (int32_t p = 1; p <= cellCount; ++p) {
    const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
    word[p] = key;
    cellOfKey[key] = static_cast<uint32_t>(p);
    seen[key >> 6] |= uint64_t{1} << (key & 63);
  }
  // N different keys below N fill the first N bits.
  uint64_t missing = 0;
  const size_t full = static_cast<size_t>(cellCount) / 64;
  for (size_t i = 0; i < full; ++i) missing |= ~seen[i];
  const uint32_t rest = static_cast<uint32_t>(cellCount) % 64;
  if (rest != 0) missing |= ~seen[full] & ((uint64_t{1} << rest) - 1);
  return missing == 0;
}

// Flood over the cells in ascending order of key (sorted_), the words holding
// the keys. A cell that has been reached when its turn comes is taken at its
// own key z (its taken neighbour is lower, so that is its level), and every
// unreached neighbour of a cell taken at z whose key is at most z floods at z
// through a stack. A cell still unreached at its turn is flooded later, at a
// higher level; a cell of a repeated key may be taken twice at the same
// level, which changes nothing. The words keep their keys and gain the
// reached bit, and a flooded cell's word takes the key of its level, so the
// random accesses touch the words alone; a last pass writes WaterLevel. The
// neighbour tests have no branch: a neighbour is always marked and written on
// the stack, and the stack grows only when it floods. Nine in ten takings of
// random squares flood nothing, so the stack is tested once before its loop.
// Ranked: key k stands for rankHeight_[k]; otherwise for k + base.
template <bool Ranked>
void WaterLevels::SweepFlood(uint32_t* word, uint32_t base) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  const uint32_t* sorted = sorted_.data();
  uint32_t* stack = stack_.data();
  int32_t* level = WaterLevel.data();
  const int32_t* height = rankHeight_.data();

  // Border cells are reached from the start and taken at their own key.
  for (int32_t c = 1; c <= n; ++c) {
    word[c] |= kReached;
    word[cellCount - n + c] |= kReached;
  }
  for (int32_t p = n + 1; p < cellCount - n; p += n) {
    word[p] |= kReached;
    word[p + n - 1] |= kReached;
  }

  for (const uint32_t* next = sorted; next != sorted + cellCount; ++next) {
    // The list runs on past its end with cell 1, for these look-aheads.
    __builtin_prefetch(word + next[kSweepAhead]);
    int32_t c = static_cast<int32_t>(*next);
    const uint32_t w = word[c];
    if (w < kReached) continue;
    const uint32_t z = w & kValue;
    uint32_t top = 0;
    auto visit = [&](int32_t q) {
      const uint32_t v = word[q];
      word[q] = v | kReached;
      stack[top] = static_cast<uint32_t>(q);
      top += v <= z;
    };
    visit(c - 1);
    visit(c + 1);
    visit(c - n);
    visit(c + n);
    if (__builtin_expect(top != 0, 0)) {
      do {
        c = static_cast<int32_t>(stack[--top]);
        word[c] = w;
        visit(c - 1);
        visit(c + 1);
        visit(c - n);
        visit(c + n);
      } while (top != 0);
    }
  }
  if constexpr (Ranked) {
    for (int32_t p = 1; p <= cellCount; ++p) level[p] = height[word[p] & kValue];
  } else {
    for (int32_t p = 1; p <= cellCount; ++p) {
      level[p] = static_cast<int32_t>((word[p] & kValue) + base);
    }
  }
}

template <class Index>
void WaterLevels::Flood(FloodArrays<Index>& arrays) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  uint32_t* word = arrays.word.data() + n;
  Index* head = arrays.head.data();

  uint32_t low = UINT32_MAX;
  uint32_t high = 0;
  // The non-corner border cells are the sources; each has one interior
  // neighbour. The corners are never taken: they stand at their own key.
  auto seed = [&](int32_t b) {
    const uint32_t k = word[b];
    word[b] = kReached | head[k];
    head[k] = static_cast<Index>(b);
    low = std::min(low, k);
    high = std::max(high, k);
  };
  for (int32_t c = 2; c <= n - 1; ++c) {
    seed(c);
    seed(cellCount - n + c);
  }
  for (int32_t p = n + 1; p < cellCount - n; p += n) {
    seed(p);
    seed(p + n - 1);
  }
  word[1] |= kReached;
  word[n] |= kReached;
  word[cellCount - n + 1] |= kReached;
  word[cellCount] |= kReached;

  for (uint32_t z = low; z <= high; ++z) {
    int32_t c = head[z];
    while (c != 0) {
      head[z] = static_cast<Index>(word[c] & kValue);
      word[c] = kReached | z;
      // Border and guard neighbours count as reached, so all four may be tried.
      auto visit = [&](int32_t q) {
        const uint32_t w = word[q];
        if (w & kReached) return;
        const uint32_t k = std::max(w, z);
        word[q] = kReached | head[k];
        head[k] = static_cast<Index>(q);
        high = std::max(high, k);
      };
      visit(c - 1);
      visit(c + 1);
      visit(c - n);
      visit(c + n);
      c = head[z];
    }
  }
}

// The sorted work list: ring cells start with the level their border
// neighbours allow, inner cells with the highest height; entries are taken
// lowest level first, and a taken cell lowers each side neighbour to
// max(its height, the taken level). A neighbour lowered to the taken level is
// pushed on top (taken next); a neighbour that stops at its own, higher height
// is inserted at its sorted place. Entries whose cell was lowered since are
// stale and skipped.
void WaterLevels::WorkListFlood(const int32_t* cells, int32_t highest) {
  const int32_t n = order_;
  const int32_t cellCount = cellCount_;
  int32_t* level = WaterLevel.data();
  int32_t* workLevel = workLevel_.data();
  int32_t* workCell = workCell_.data();
  auto at = [n](int32_t r, int32_t c) { return (r - 1) * n + c; };

  std::memcpy(level + 1, cells + 1, sizeof(int32_t) * static_cast<size_t>(cellCount));
  for (int32_t r = 3; r <= n - 2; ++r) {
    for (int32_t c = 3; c <= n - 2; ++c) level[at(r, c)] = highest;
  }
  int32_t top = 0;
  auto append = [&](int32_t p, int32_t allowed) {
    level[p] = std::max(cells[p], allowed);
    ++top;
    workLevel[top] = level[p];
    workCell[top] = p;
  };
  append(at(2, 2), std::min(cells[at(1, 2)], cells[at(2, 1)]));
  append(at(2, n - 1), std::min(cells[at(1, n - 1)], cells[at(2, n)]));
  append(at(n - 1, n - 1), std::min(cells[at(n, n - 1)], cells[at(n - 1, n)]));
  append(at(n - 1, 2), std::min(cells[at(n, 2)], cells[at(n - 1, 1)]));
  for (int32_t r = 3; r <= n - 2; ++r) append(at(r, 2), cells[at(r, 1)]);
  for (int32_t r = 3; r <= n - 2; ++r) append(at(r, n - 1), cells[at(r, n)]);
  for (int32_t c = 3; c <= n - 2; ++c) append(at(2, c), cells[at(1, c)]);
  for (int32_t c = 3; c <= n - 2; ++c) append(at(n - 1, c), cells[at(n, c)]);

  // Largest level first, so that the lowest ends on top.
  for (int32_t i = 2; i <= top; ++i) {
    const int32_t z = workLevel[i];
    const int32_t p = workCell[i];
    int32_t j = i - 1;
    while (j >= 1 && workLevel[j] < z) {
      workLevel[j + 1] = workLevel[j];
      workCell[j + 1] = workCell[j];
      --j;
    }
    workLevel[j + 1] = z;
    workCell[j + 1] = p;
  }

  while (top >= 1) {
    const int32_t z = workLevel[top];
    const int32_t c = workCell[top];
    --top;
    if (level[c] != z) continue;
    auto lower = [&](int32_t q) {
      const int32_t height = cells[q];
      if (level[q] <= z || height >= level[q]) return;
      if (height <= z) {
        level[q] = z;
        ++top;
        workLevel[top] = z;
        workCell[top] = q;
        return;
      }
      level[q] = height;
      int32_t i = top;
      while (i >= 1 && workLevel[i] < height) {
        workLevel[i + 1] = workLevel[i];
        workCell[i + 1] = workCell[i];
        --i;
      }
      workLevel[i + 1] = height;
      workCell[i + 1] = q;
      ++top;
    };
    lower(c - 1);
    lower(c + 1);
    lower(c - n);
    lower(c + n);
  }
}

bool WaterLevels::SortCells(uint32_t* word, const int32_t* cells, int32_t minHeight,
                            uint32_t span) {
  const int32_t cellCount = cellCount_;
  const int bits = std::max(static_cast<int>(std::bit_width(span)), 1);
  // Digits about as wide as log2(N) keep the count arrays small beside the data.
  int digitBits = std::clamp(static_cast<int>(std::bit_width(static_cast<uint32_t>(cellCount))) - 1,
                             4, kMaxDigitBits);
  const int passes = (bits + digitBits - 1) / digitBits;
  digitBits = (bits + passes - 1) / passes;
  const uint32_t buckets = 1u << digitBits;
  const uint32_t digitMask = buckets - 1;

  uint32_t* counts = digitCounts_.data();
  std::fill(counts, counts + static_cast<size_t>(passes) * buckets, 0u);
  const uint32_t base = static_cast<uint32_t>(minHeight);
  int32_t* height = rankHeight_.data();
  uint32_t* cellOfRank = sorted_.data();

  const int cellBits = static_cast<int>(std::bit_width(static_cast<uint32_t>(cellCount)));
  if (passes == 2 && bits - digitBits + cellBits <= 32) {
    // Two digits whose second one fits beside the cell number: the first pass
    // reads the heights straight from the cells and leaves 32-bit records
    // (high digit << cellBits | cell); the second pass lists the cells in
    // order. The keys themselves (below 2^22) stay in the cell words.
    const uint32_t cellMask = (uint32_t{1} << cellBits) - 1;
    uint32_t* low = counts;
    uint32_t* high = counts + buckets;
    for (int32_t p = 1; p <= cellCount; ++p) {
      const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
      word[p] = key;
      ++low[key & digitMask];
      ++high[key >> digitBits];
    }
    uint32_t lowSum = 0, highSum = 0;
    for (uint32_t d = 0; d < buckets; ++d) {
      const uint32_t l = low[d], h = high[d];
      low[d] = lowSum;
      high[d] = highSum;
      lowSum += l;
      highSum += h;
    }
    uint32_t* records = sort32_.data();
    for (int32_t p = 1; p <= cellCount; ++p) {
      const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
      records[low[key & digitMask]++] = ((key >> digitBits) << cellBits) | static_cast<uint32_t>(p);
    }
    for (int32_t j = 0; j < cellCount; ++j) {
      const uint32_t record = records[j];
      cellOfRank[high[record >> cellBits]++] = record & cellMask;
    }
    return false;
  }

  uint64_t* from = sortA_.data();
  uint64_t* to = sortB_.data();
  for (int32_t p = 1; p <= cellCount; ++p) {
    const uint32_t key = static_cast<uint32_t>(cells[p]) - base;
    from[p - 1] = (uint64_t{key} << 32) | static_cast<uint32_t>(p);
  }
  for (int i = 0; i < passes; ++i) {
    uint32_t* count = counts + static_cast<size_t>(i) * buckets;
    const int shift = 32 + i * digitBits;
    for (int32_t j = 0; j < cellCount; ++j) ++count[(from[j] >> shift) & digitMask];
  }

  for (int i = 0; i < passes; ++i) {
    uint32_t* count = counts + static_cast<size_t>(i) * buckets;
    uint32_t sum = 0;
    for (uint32_t d = 0; d < buckets; ++d) {
      const uint32_t here = count[d];
      count[d] = sum;
      sum += here;
    }
    const int shift = 32 + i * digitBits;
    for (int32_t j = 0; j < cellCount; ++j) {
      const uint64_t record = from[j];
      to[count[(record >> shift) & digitMask]++] = record;
    }
    std::swap(from, to);
  }

  for (int32_t j = 0; j < cellCount; ++j) {
    const uint64_t record = from[j];
    word[static_cast<uint32_t>(record)] = static_cast<uint32_t>(j);
    cellOfRank[j] = static_cast<uint32_t>(record);
    height[j] = static_cast<int32_t>(static_cast<uint32_t>(record >> 32) + base);
  }
  return true;
}

int64_t WaterLevels::SquareRetention() const {
  return lastCells_ != nullptr ? SquareRetention(lastCells_) : 0;
}

int64_t WaterLevels::SquareRetention(const int32_t* cells) const {
  return InteriorRetention(WaterLevel.data(), cells, order_);
}

}  // namespace retention
