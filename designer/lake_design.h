#pragma once
// Pondwright's line table and its evaluation. Diagonal lines across the four
// corners divide the interior of an n-by-n square into the lake and its ponds;
// EvaluateLines counts the border and the area of each region, ranks them by
// area / border and computes the water the square holds when it is numbered by
// the designer's rule: the border of the region ranked first gets the greatest
// numbers, each following region's border the next ones down, and the water
// area the lowest numbers. Every figure follows from closed formulas; no square
// is filled.
//
// Corners: 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right. Cells are
// (column, row), both 1..n, row 1 at the top. Arrays keep the indices the
// formulas use: corners and positions from 1, regions from 0 (region 0 is the
// lake, 1..PondCount the ponds).
#include <cstdint>

namespace designer {

inline constexpr int kCornerCount = 4;
// Seven lines per corner and the ending 0 at position 8.
inline constexpr int kLinePositions = 8;
inline constexpr int kMaxLines = kLinePositions - 1;
// The lake and at most 4 * 7 = 28 ponds fit in 33 region slots.
inline constexpr int kRegionSlots = 33;

// Corner coordinates of a cell: counted from the corner's own cell. The mirror
// is its own inverse, so the same functions convert both ways.
constexpr int32_t CornerColumn(int corner, int32_t order, int32_t column) {
  return corner >= 3 ? order + 1 - column : column;
}
constexpr int32_t CornerRow(int corner, int32_t order, int32_t row) {
  return (corner == 2 || corner == 3) ? order + 1 - row : row;
}

struct LakeDesign {
  int32_t Order = 0;
  // CornerLines[corner][position]: strictly decreasing line lengths from
  // position 1, ended by the first 0. Index 0 of both dimensions is unused.
  int32_t CornerLines[kCornerCount + 1][kLinePositions + 1] = {};

  // Results of EvaluateLines.
  int32_t PondCount = 0;
  int32_t RegionBorder[kRegionSlots] = {};
  int32_t RegionArea[kRegionSlots] = {};
  // Ratio area / border of region i; after the ranking, element k holds the
  // ratio of the region in place k.
  double RegionRatio[kRegionSlots] = {};
  int32_t RankedRegion[kRegionSlots] = {};  // region in place k; place 0 highest
  int32_t RegionWater[kRegionSlots] = {};   // level * area of region i
  int32_t TotalBorder = 0;
  int32_t TotalArea = 0;
  int32_t TotalWater = 0;
  int32_t LakeWater = 0;  // the lake alone, its cells holding 1..RegionArea[0]

  void ClearLines();
  // Adds the line through the interior cell (column, row) at the corner of the
  // cell's quarter, or deletes it when the corner already has that length.
  // Edge cells and cells outside the square change nothing; so does a new
  // line at a corner that already holds seven.
  void ToggleLine(int32_t column, int32_t row);
  // Reads Order and CornerLines; writes every result above. Allocates nothing.
  void EvaluateLines();
};

}  // namespace designer
