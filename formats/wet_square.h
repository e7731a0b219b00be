#pragma once
// One square with its water levels, as the display and the squares file read it.
#include <cstdint>

namespace formats {

struct WetSquare {
  int32_t Order = 0;
  // Field width of a value: the digit count of the highest number.
  int Width = 1;
  // Heights and water levels, 1..Order * Order row by row.
  const int32_t* Cells = nullptr;
  const int32_t* Levels = nullptr;
  // Added to every shown or written cell value (not to the depths): squares
  // searched on 0..N-1 are shown as LowNumber..HighNumber.
  int64_t Offset = 0;
};

}  // namespace formats
