#pragma once
// The pieces of a squares file: the parameter block that opens it and the
// grid of one square with the water depth of every cell. Fields are joined by
// the separator; each returns false at the first line that could not be
// written.
#include <string>

#include "core/square_state.h"
#include "runtime/runtime.h"
#include "squareview/wet_square.h"

namespace squareview {

// The largest squares file of any kind: four grids of 250 rows of 250
// numbers of up to eleven characters, and their separators. Readers refuse
// anything larger.
inline constexpr size_t kMaxSquaresFileBytes = size_t{16} << 20;

// "Order", "Numbers", "From", "To", one "Magic" line per kind of magic line,
// then an empty line.
bool WriteParameterBlock(rt::Runtime& rt, int channel, const core::SquareState& square,
                         const std::string& separator);

class SquareGridWriter {
 public:
  // The n rows of values and an empty line, "water", the n rows of depths and
  // an empty line; every row starts with an empty field. Processes events
  // after each grid.
  bool Write(rt::Runtime& rt, int channel, const WetSquare& square, const std::string& separator);

 private:
  std::string lineText_;
};

}  // namespace squareview
