#include "squareview/coloured_square.h"

namespace squareview {

void ColouredSquare::Show(rt::Runtime& rt, const formats::WetSquare& square) {
  const int n = square.Order;
  const int w = square.Width;
  const int32_t* cells = square.Cells;
  const int32_t* level = square.Levels;
  auto wet = [&](int p) { return cells[p] < level[p]; };

  // Each row is printed in runs of one colour; the text and colours are those
  // of printing every field on its own after setting its colour.
  rowText_.reserve(static_cast<size_t>(n) * (w + 1) + 1);
  for (int r = 1; r <= n; ++r) {
    rt::Colour runColour = rt.Screen().CurrentColour();
    rowText_.assign(1, ' ');
    for (int c = 1; c <= n; ++c) {
      const int p = (r - 1) * n + c;
      rt::Colour colour = kLandColour;
      if (wet(p)) {
        colour = kWaterColour;
      } else if ((c > 1 && wet(p - 1)) || (r > 1 && wet(p - n)) || (c < n && wet(p + 1)) ||
                 (r < n && wet(p + n))) {
        colour = kShoreColour;
      }
      if (colour != runColour) {
        if (!rowText_.empty()) rt.PrintText(rowText_);
        rowText_.clear();
        runColour = colour;
        rt.SetTextColor(colour);
      }
      rowText_.push_back(' ');
      rt::AppendPadded(rowText_, int64_t{cells[p]} + square.Offset, w);
    }
    rt.PrintText(rowText_);
    rt.NewLine();
  }
  rt.ProcessEvents();
  rt.SetTextColor(0);
}

}  // namespace squareview
