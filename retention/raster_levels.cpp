#include "retention/raster_levels.h"

#include <algorithm>
#include <climits>
#include <cstring>

// The vector helpers below are always inlined into the clones of RasterScans,
// so no vector ever crosses a call; GCC still warns about the ABI of passing
// 32-byte vectors in the clone built without AVX.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace retention {

namespace {

using V8 = int32_t __attribute__((vector_size(32)));

#define WS_INLINE __attribute__((always_inline)) inline

WS_INLINE V8 Load(const int32_t* p) {
  V8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
WS_INLINE void Store(int32_t* p, V8 v) { std::memcpy(p, &v, sizeof v); }
WS_INLINE V8 Min(V8 a, V8 b) { return a < b ? a : b; }
WS_INLINE V8 Max(V8 a, V8 b) { return a > b ? a : b; }
// Lane i of the result is lane i - 1 of the pair (before, here).
WS_INLINE V8 ShiftUp(V8 before, V8 here) {
  return __builtin_shuffle(before, here, V8{7, 8, 9, 10, 11, 12, 13, 14});
}
// Lane i of the result is lane i + 1 of the pair (here, after).
WS_INLINE V8 ShiftDown(V8 here, V8 after) {
  return __builtin_shuffle(here, after, V8{1, 2, 3, 4, 5, 6, 7, 8});
}

// One scan over the anti-diagonals 3..2n-1 of K vectors each (the corners,
// anti-diagonals 2 and 2n, are border cells). Forward: the cell in row r of
// anti-diagonal d has its upper neighbour in row r-1 and its left one in row
// r of anti-diagonal d-1; backward: its lower neighbour in row r+1 and its
// right one in row r of anti-diagonal d+1. Returns whether a level changed.
template <int K, bool Forward>
WS_INLINE bool Scan(const int32_t* __restrict height, int32_t* __restrict level, int32_t n) {
  constexpr int32_t kStride = 8 * K;
  const V8 outside = V8{} + INT32_MAX;
  const int32_t step = Forward ? 1 : -1;
  V8 before[K];
  const int32_t* start = level + (Forward ? 2 : 2 * n) * kStride;
  for (int j = 0; j < K; ++j) before[j] = Load(start + 8 * j);
  V8 changed = {};
  for (int32_t d = Forward ? 3 : 2 * n - 1; d >= 3 && d <= 2 * n - 1; d += step) {
    int32_t* row = level + d * kStride;
    const int32_t* h = height + d * kStride;
    V8 done[K];
    for (int j = 0; j < K; ++j) {
      const V8 old = Load(row + 8 * j);
      const V8 along = Forward ? ShiftUp(j == 0 ? outside : before[j - 1], before[j])
                               : ShiftDown(before[j], j == K - 1 ? outside : before[j + 1]);
      const V8 v = Max(Load(h + 8 * j), Min(old, Min(along, before[j])));
      changed |= v ^ old;
      Store(row + 8 * j, v);
      done[j] = v;
    }
    for (int j = 0; j < K; ++j) before[j] = done[j];
  }
  int32_t any = 0;
  for (int i = 0; i < 8; ++i) any |= changed[i];
  return any != 0;
}

// Alternating scans until one after the first changes nothing; the number of
// scans taken, or 0 when maxScans were not enough.
template <int K>
WS_INLINE int Scans(const int32_t* height, int32_t* level, int32_t n, int maxScans) {
  Scan<K, true>(height, level, n);
  for (int scan = 2; scan <= maxScans; ++scan) {
    const bool changed =
        scan % 2 == 0 ? Scan<K, false>(height, level, n) : Scan<K, true>(height, level, n);
    if (!changed) return scan;
  }
  return 0;
}

__attribute__((target_clones("avx2", "sse4.1", "default"))) int RasterScans(
    const int32_t* height, const int32_t* fill, int32_t* level, int32_t n, int32_t lanes,
    int maxScans) {
  for (int32_t i = 0; i < lanes; i += 8) Store(level + i, Max(Load(height + i), Load(fill + i)));
  switch ((n + 8) / 8) {
    case 1: return Scans<1>(height, level, n, maxScans);
    case 2: return Scans<2>(height, level, n, maxScans);
    case 3: return Scans<3>(height, level, n, maxScans);
    case 4: return Scans<4>(height, level, n, maxScans);
    case 5: return Scans<5>(height, level, n, maxScans);
    case 6: return Scans<6>(height, level, n, maxScans);
    case 7: return Scans<7>(height, level, n, maxScans);
    case 8: return Scans<8>(height, level, n, maxScans);
    case 9: return Scans<9>(height, level, n, maxScans);
    case 10: return Scans<10>(height, level, n, maxScans);
    case 11: return Scans<11>(height, level, n, maxScans);
    case 12: return Scans<12>(height, level, n, maxScans);
  }
  return 0;
}

}  // namespace

void RasterLevels::Prepare(int32_t n) {
  n_ = n;
  // At least one lane beyond row n, so that row r + 1 of the last row reads
  // outside the square.
  stride_ = 8 * ((n + 8) / 8);
  const size_t lanes = static_cast<size_t>(2 * n + 2) * static_cast<size_t>(stride_);
  height_.assign(lanes, INT32_MAX);
  level_.assign(lanes, INT32_MAX);
  fill_.assign(lanes, INT32_MAX);
  for (int32_t r = 1; r <= n; ++r) {
    for (int32_t c = 1; c <= n; ++c) {
      const bool interior = r > 1 && r < n && c > 1 && c < n;
      fill_[static_cast<size_t>((r + c) * stride_ + r - 1)] = interior ? INT32_MAX : INT32_MIN;
    }
  }
  start_ = fill_;
}

void RasterLevels::Scatter(const int32_t* cells) {
  const int32_t n = n_;
  const int32_t stride = stride_;
  int32_t* height = height_.data();
  for (int32_t r = 1; r <= n; ++r) {
    const int32_t* row = cells + (r - 1) * n;
    int32_t* lane = height + r * stride + r - 1;  // column 0 of row r
    for (int32_t c = 1; c <= n; ++c) lane[c * stride] = row[c];
  }
}

bool RasterLevels::Settle(const int32_t* start, int32_t* level, int maxScans) {
  const int32_t n = n_;
  const int32_t stride = stride_;
  const int scans = RasterScans(height_.data(), start, level_.data(), n,
                                static_cast<int32_t>(level_.size()), maxScans);
  if (scans == 0) return false;
  lastScans_ = scans;
  const int32_t* settled = level_.data();
  for (int32_t r = 1; r <= n; ++r) {
    int32_t* row = level + (r - 1) * n;
    const int32_t* lane = settled + r * stride + r - 1;
    for (int32_t c = 1; c <= n; ++c) row[c] = lane[c * stride];
  }
  return true;
}

bool RasterLevels::ComputeLevels(const int32_t* cells, int32_t* level, int maxScans) {
  Scatter(cells);
  return Settle(fill_.data(), level, maxScans);
}

bool RasterLevels::ComputeLevelsBelow(const int32_t* cells, const int32_t* bound, int32_t* level,
                                      int maxScans) {
  Scatter(cells);
  const int32_t n = n_;
  const int32_t stride = stride_;
  int32_t* start = start_.data();
  for (int32_t r = 2; r < n; ++r) {
    const int32_t* row = bound + (r - 1) * n;
    int32_t* lane = start + r * stride + r - 1;
    for (int32_t c = 2; c < n; ++c) lane[c * stride] = row[c];
  }
  return Settle(start, level, maxScans);
}

}  // namespace retention
