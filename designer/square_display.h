#pragma once
// Pondwright's window content for the evaluated design: a text report on the
// left (totals, the record, each corner's lines, the lake, the ranked ponds)
// and on the right the square drawn cell by cell in the colours of the cells'
// roles: border cells orange, water light blue, free cells pale yellow.
#include <cstdint>

#include "designer/lake_design.h"
#include "runtime/runtime.h"

namespace designer {

// Top-left corner of the drawn square in the drawing area; the report's text
// stays left of it.
inline constexpr int32_t kSquareLeft = 320;
inline constexpr int32_t kSquareTop = 30;
// Cells are as large as the drawing area's height less this margin allows,
// and at most kMaxCellSize pixels.
inline constexpr int32_t kMarginHeight = 60;
inline constexpr int32_t kMaxCellSize = 20;

struct SquareDisplay {
  SquareDisplay(rt::Runtime& runtime, const LakeDesign& lake) : Rt(runtime), Lake(lake) {}

  rt::Runtime& Rt;
  const LakeDesign& Lake;

  int32_t Record = 0;    // greatest TotalWater shown since the order was entered
  int32_t CellSize = 0;  // pixels per cell of the last drawing; 0 before the first
  int32_t GridLeft = 0;
  int32_t GridTop = 0;
  int32_t CurrentCorner = 1;  // whose corner coordinates the cell painters use

  rt::Colour WaterColor = 0;
  rt::Colour BorderColor = 0;
  rt::Colour FreeColor = 0;
  rt::Colour TextColor = 0;
  rt::Colour HeadingColor = 0;

  // Gives the five colours their values.
  void SetColours();
  // Clears the window, prints the report and draws the square. Must follow
  // EvaluateLines.
  void ShowSquare();
  // The line of length d at the corner: the two edge cells beyond its ends as
  // free cells, then its own cells as border cells. Lengths outside 1..n-3
  // are not drawn.
  void DrawCornerLine(int32_t corner, int32_t d);
  // Fill the cell at corner coordinates (c', r') of CurrentCorner, one pixel
  // inside its grid lines (a cell of one pixel, which has none, whole).
  void PaintFreeCell(int32_t cornerColumn, int32_t cornerRow);
  void PaintBorderCell(int32_t cornerColumn, int32_t cornerRow);

 private:
  void PrintReport();
  // " Corner k:" and the corner's line lengths, continued on further rows
  // (aligned under the first length) where a row would reach the square.
  void PrintCornerLines(int corner);
  void DrawSquare();
  void PaintCell(rt::Colour colour, int32_t cornerColumn, int32_t cornerRow);
};

}  // namespace designer
