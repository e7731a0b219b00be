#pragma once
// Small helpers shared by the designer tests: filling a line table, and
// reading back the colour that the recorded drawing leaves at a pixel.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "designer/lake_design.h"
#include "runtime/screen_model.h"

namespace designer::testing {

// Line lengths of corners 1..4, each longest first.
using Lines = std::array<std::vector<int32_t>, 4>;

inline void SetLines(LakeDesign& lake, int32_t order, const Lines& lines) {
  lake.Order = order;
  lake.ClearLines();
  for (int corner = 1; corner <= 4; ++corner) {
    int position = 1;
    for (int32_t length : lines[corner - 1]) lake.CornerLines[corner][position++] = length;
  }
}

inline Lines GetLines(const LakeDesign& lake) {
  Lines lines;
  for (int corner = 1; corner <= 4; ++corner) {
    for (int position = 1; position <= kLinePositions && lake.CornerLines[corner][position] != 0;
         ++position) {
      lines[corner - 1].push_back(lake.CornerLines[corner][position]);
    }
  }
  return lines;
}

// Colour of the last filled box that covers the pixel (x, y), whichever way
// round its corners were given; no value when no box covers it.
inline std::optional<rt::Colour> BoxColourAt(const std::vector<rt::DrawOp>& drawing, double x,
                                             double y) {
  std::optional<rt::Colour> colour;
  for (const rt::DrawOp& op : drawing) {
    if (op.kind != rt::DrawOp::Kind::Box) continue;
    const double left = op.x1 < op.x2 ? op.x1 : op.x2;
    const double right = op.x1 < op.x2 ? op.x2 : op.x1;
    const double top = op.y1 < op.y2 ? op.y1 : op.y2;
    const double bottom = op.y1 < op.y2 ? op.y2 : op.y1;
    if (x >= left && x <= right && y >= top && y <= bottom) colour = op.colour;
  }
  return colour;
}

}  // namespace designer::testing
