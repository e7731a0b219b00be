#pragma once
// A square printed at the cursor with every cell coloured as water (it holds
// water), shore (dry, beside a wet cell across a side) or land (any other).
#include <string>

#include "runtime/runtime.h"
#include "formats/wet_square.h"

namespace squareview {

// Packed red in the lowest byte.
constexpr rt::Colour kWaterColour = 0xC83200;  // red 0, green 50, blue 200
constexpr rt::Colour kShoreColour = 0x0000C8;  // red 200
constexpr rt::Colour kLandColour = 0x00C864;   // red 100, green 200

class ColouredSquare {
 public:
  // One screen row per square row: a blank, then per cell a blank and the
  // value right-aligned in Width columns. Processes events afterwards and
  // leaves the text colour black.
  void Show(rt::Runtime& rt, const formats::WetSquare& square);

 private:
  // The row text, built in place so that showing a large square again
  // allocates nothing.
  std::string rowText_;
};

}  // namespace squareview
