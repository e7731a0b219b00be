#pragma once
// Water levels of small squares by repeated raster scans.
//
// Interior levels start above every height. A forward scan lowers each
// interior cell, in row-major order, to max(height, min(level, upper level,
// left level)); a backward scan does the same in reverse order with the lower
// and right neighbours. After a forward scan every cell agrees with its upper
// and left neighbours, after a backward one with its lower and right ones, so
// the first scan after the first that changes nothing leaves the exact levels.
//
// A cell's update in a forward scan depends only on cells of the anti-diagonal
// before it (r + c one less), so the scans run anti-diagonal by anti-diagonal,
// eight cells per vector, with the previous anti-diagonal held in registers:
// the squares are stored by anti-diagonal, and a scan costs well under a
// nanosecond per cell with no data-dependent branch. The number of scans grows
// with how far the drainage paths wind (about 7 at order 15, 10 at order 25
// and 31 at order 100 on random squares), so the caller caps them and floods
// the square instead when the cap is reached.
#include <cstdint>
#include <vector>

namespace retention {

class RasterLevels {
 public:
  // Orders up to this keep a whole anti-diagonal in at most twelve vectors
  // (spilled to the stack beyond four, which still forwards well). Beyond it
  // the scans needed outgrow the cost of a flood (measured: 8 against 12 ns
  // per cell at order 95, 14.6 against 12.3 at 130).
  static constexpr int32_t kMaxOrder = 95;
  static constexpr int32_t kMinOrder = 4;

  // The cap on scans for order n. Random squares take about 0.3 n + 2 scans
  // and one in a thousand more than 0.6 n + 3 (measured up to order 100); at
  // the cap the scans have cost one to three floods of the square.
  static int ScanCap(int32_t n) { return n + 8; }

  // Sizes the scratch for squares of order n, kMinOrder <= n <= kMaxOrder.
  void Prepare(int32_t n);

  // cells[1..n*n] row by row. Writes level[1..n*n] and returns true when the
  // scans settle within maxScans; returns false, leaving level untouched,
  // when they do not.
  bool ComputeLevels(const int32_t* cells, int32_t* level, int maxScans);
  // The same, with the interior levels starting from bound[1..n*n] instead
  // of above every height: each bound must be at least the cell's level
  // (the levels of a square before heights fell, or before rises whose
  // reach the caller bounded). Where few levels change, few scans settle
  // them. `bound` may be `level`.
  bool ComputeLevelsBelow(const int32_t* cells, const int32_t* bound, int32_t* level,
                          int maxScans);

  // Scans the last successful ComputeLevels took (for tests).
  int LastScans() const { return lastScans_; }

 private:
  int32_t n_ = 0;
  int32_t stride_ = 0;  // lanes per anti-diagonal, a multiple of 8
  int lastScans_ = 0;
  // Copies cells into height_ by anti-diagonal.
  void Scatter(const int32_t* cells);
  // Runs the scans from max(height, start) and writes the levels back.
  bool Settle(const int32_t* start, int32_t* level, int maxScans);
  // Anti-diagonal d = r + c at element d * stride_ + r - 1; lanes outside the
  // square hold INT32_MAX, which no update ever lowers.
  std::vector<int32_t> height_, level_;
  // INT32_MAX on interior cells, INT32_MIN elsewhere: max(height, fill) is
  // the starting level of every lane.
  std::vector<int32_t> fill_;
  // fill_ with the bounds of ComputeLevelsBelow on the interior lanes.
  std::vector<int32_t> start_;
};

}  // namespace retention
