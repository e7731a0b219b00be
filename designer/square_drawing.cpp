// The drawing half of ShowSquare. The whole square is first filled as border,
// its interior as water; the grid goes on top; then each corner's lines paint
// their free and border cells, longest line first, and the corner cell is
// painted free last. Where lines cross, this painting order decides what shows.
#include <algorithm>

#include "designer/square_display.h"

namespace designer {

void SquareDisplay::DrawSquare() {
  rt::Runtime& rt = Rt;
  const int32_t n = Lake.Order;
  // A window too low for one pixel per cell still gets cells of one pixel; the
  // square then runs past the bottom and the window scrolls. Cells of one pixel
  // get no grid, which would cover them all.
  CellSize = std::clamp((rt.WindowHeight() - kMarginHeight) / n, 1, kMaxCellSize);
  GridLeft = kSquareLeft;
  GridTop = kSquareTop;
  const int32_t size = CellSize;
  const int32_t right = GridLeft + n * size;
  const int32_t bottom = GridTop + n * size;

  rt.SetTextColor(BorderColor);
  rt.FillBox(GridLeft, GridTop, right, bottom);
  rt.SetTextColor(WaterColor);
  rt.FillBox(GridLeft + size, GridTop + size, right - size, bottom - size);

  rt.SetTextColor(TextColor);
  if (size > 1) {
    for (int32_t x = GridLeft; x <= right; x += size) rt.DrawLine(x, GridTop, x, bottom);
    for (int32_t y = GridTop; y <= bottom; y += size) rt.DrawLine(GridLeft, y, right, y);
  }

  for (int corner = 1; corner <= kCornerCount; ++corner) {
    const int32_t* line = Lake.CornerLines[corner];
    for (int j = 1; j <= kMaxLines && line[j] != 0; ++j) DrawCornerLine(corner, line[j]);
    CurrentCorner = corner;
    PaintFreeCell(1, 1);
  }
  rt.SetTextColor(TextColor);
}

void SquareDisplay::DrawCornerLine(int32_t corner, int32_t d) {
  CurrentCorner = corner;
  // Length n - 2 (a click on the centre of an odd order) is evaluated only.
  if (d < 1 || d > Lake.Order - 3) return;
  PaintFreeCell(d + 1, 1);
  PaintFreeCell(1, d + 1);
  for (int32_t k = 2; k <= d + 1; ++k) PaintBorderCell(k, d + 3 - k);
}

void SquareDisplay::PaintFreeCell(int32_t cornerColumn, int32_t cornerRow) {
  PaintCell(FreeColor, cornerColumn, cornerRow);
}

void SquareDisplay::PaintBorderCell(int32_t cornerColumn, int32_t cornerRow) {
  PaintCell(BorderColor, cornerColumn, cornerRow);
}

void SquareDisplay::PaintCell(rt::Colour colour, int32_t cornerColumn, int32_t cornerRow) {
  const int32_t n = Lake.Order;
  const int32_t c = CornerColumn(CurrentCorner, n, cornerColumn);
  const int32_t r = CornerRow(CurrentCorner, n, cornerRow);
  const int32_t size = CellSize;
  // One pixel inside the grid lines, so that they stay visible; a cell of one
  // pixel has no grid lines and is filled whole.
  const int32_t inset = size > 1 ? 1 : 0;
  Rt.SetTextColor(colour);
  Rt.FillBox(GridLeft + (c - 1) * size + inset, GridTop + (r - 1) * size + inset,
             GridLeft + c * size - inset, GridTop + r * size - inset);
}

}  // namespace designer
