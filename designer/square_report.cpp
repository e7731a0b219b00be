// The text half of ShowSquare: totals and record, the lines of each corner,
// the lake, and the ponds in ranking order.
#include <string>

#include "designer/square_display.h"

namespace designer {

void SquareDisplay::SetColours() {
  WaterColor = 0xFFFA5A;    // red 90, green 250, blue 255: light blue
  BorderColor = 0x286EFF;   // red 255, green 110, blue 40: orange
  FreeColor = 0xC8FFFF;     // red 255, green 255, blue 200: pale yellow
  TextColor = 0;            // black
  HeadingColor = 0xDC0000;  // red 0, green 0, blue 220: blue
}

void SquareDisplay::ShowSquare() {
  PrintReport();
  DrawSquare();
}

void SquareDisplay::PrintReport() {
  rt::Runtime& rt = Rt;
  const LakeDesign& lake = Lake;
  auto heading = [&](std::string_view text) {
    rt.SetTextColor(HeadingColor);
    rt.PrintLine(text);
    rt.SetTextColor(TextColor);
  };

  rt.ClearScreen();
  rt.NewLine();
  heading(" Square ...");
  rt.PrintText("  Order:");
  rt.PrintNumberLine(lake.Order);
  rt.PrintText(" Border:");
  rt.PrintNumberLine(lake.TotalBorder);
  rt.PrintText("   Area:");
  rt.PrintNumberLine(lake.TotalArea);
  rt.PrintText("  Water:");
  rt.PrintNumberLine(lake.TotalWater);
  if (lake.TotalWater > Record) Record = lake.TotalWater;
  rt.PrintText(" Record:");
  rt.PrintNumberLine(Record);

  rt.NewLine();
  heading(" Diagonals ...");
  for (int corner = 1; corner <= kCornerCount; ++corner) PrintCornerLines(corner);

  rt.NewLine();
  heading(" Lake ...");
  rt.PrintText(" Border:");
  rt.PrintNumberLine(lake.RegionBorder[0]);
  rt.PrintText("   Area:");
  rt.PrintNumberLine(lake.RegionArea[0]);
  rt.PrintText("  Water:");
  rt.PrintNumberLine(lake.LakeWater);

  rt.NewLine();
  heading(" Ponds ...");
  rt.PrintLine(" Border   Area   Ratio");
  // Place 0 is not listed: it holds the lake whenever the lake ranks first,
  // and the lake has its own section.
  for (int k = 1; k <= lake.PondCount; ++k) {
    const int t = lake.RankedRegion[k];
    rt.PrintText(rt::PadNumber(lake.RegionBorder[t], 7));
    rt.PrintText(rt::PadNumber(lake.RegionArea[t], 7));
    rt.PrintLine(rt::FixedNumber(lake.RegionRatio[k], 8, 2));
  }
}

void SquareDisplay::PrintCornerLines(int corner) {
  rt::Runtime& rt = Rt;
  rt.PrintText(" Corner " + rt::IntText(corner) + ":");
  const int indent = rt.Screen().CursorColumn() - 1;
  // Columns that end left of the square in the window's font.
  const int columns = static_cast<int>(kSquareLeft / rt.TextCellWidth());
  const int32_t* line = Lake.CornerLines[corner];
  for (int j = 1; j <= kMaxLines && line[j] != 0; ++j) {
    const std::string number = rt::PrintNumberText(int64_t{line[j]});
    const int used = rt.Screen().CursorColumn() - 1;
    if (used > indent && used + static_cast<int>(number.size()) > columns) {
      rt.NewLine();
      rt.PrintText(std::string(static_cast<size_t>(indent), ' '));
    }
    rt.PrintText(number);
  }
  rt.NewLine();
}

}  // namespace designer
