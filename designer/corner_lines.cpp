// The line table: clearing it and toggling the line through a clicked cell.
#include "designer/lake_design.h"

namespace designer {

void LakeDesign::ClearLines() {
  for (auto& corner : CornerLines) {
    for (int32_t& length : corner) length = 0;
  }
}

void LakeDesign::ToggleLine(int32_t column, int32_t row) {
  const int32_t n = Order;
  if (column >= n || row >= n || column <= 1 || row <= 1) return;

  // For odd n the middle column belongs to the right half, the middle row to
  // the bottom half.
  const int32_t h = n / 2;
  const bool left = column <= h;
  const bool top = row <= h;
  const int corner = left ? (top ? 1 : 2) : (top ? 4 : 3);
  const int32_t d = CornerColumn(corner, n, column) + CornerRow(corner, n, row) - 3;

  int32_t* line = CornerLines[corner];
  for (int j = 1; j <= kLinePositions; ++j) {
    if (line[j] == d) {
      for (int k = j; k < kLinePositions; ++k) line[k] = line[k + 1];
      return;
    }
    if (line[j] < d) {
      // A corner with seven lines keeps them: the ending 0 at position 8
      // must stay.
      if (line[kMaxLines] != 0) return;
      for (int k = kMaxLines; k >= j; --k) line[k + 1] = line[k];
      line[j] = d;
      return;
    }
  }
}

}  // namespace designer
