#pragma once
// The squares file, writer and reader: the parameter block that opens it
// and the grid of one square with the water depth of every cell. Fields are
// joined by the separator; each writer returns false at the first line that
// could not be written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/square_state.h"
#include "runtime/runtime.h"
#include "formats/wet_square.h"

namespace formats {

// The largest squares file of any kind: four grids of 250 rows of 250
// numbers of up to eleven characters, and their separators. Readers refuse
// anything larger.
inline constexpr size_t kMaxSquaresFileBytes = size_t{16} << 20;

// "Order", "Numbers", "From", "To", one "Magic" line per kind of magic line
// (and "Magic,<kindLine>" when one is given: Brimhold's "Associative"), then
// an empty line.
bool WriteParameterBlock(rt::Runtime& rt, int channel, const core::SquareState& square,
                         const std::string& separator, std::string_view kindLine = {});

// ---- reading ------------------------------------------------------------------

// One "min" or "max" block (its name `name`) from lines[at]: the retention
// line, the square's rows, an empty line, "water", the depths' rows and an
// empty line; cells and levels (cell + depth) 1..n*n. False, with `at` at the
// line that is not as it should be, when the block is not whole.
bool ReadSquareBlock(const std::vector<std::string_view>& lines, size_t& at, std::string_view name, int n,
                     int64_t& retention, std::vector<int32_t>& cells, std::vector<int32_t>& levels);

class SquareGridWriter {
 public:
  // The n rows of values and an empty line, "water", the n rows of depths and
  // an empty line; every row starts with an empty field. Processes events
  // after each grid.
  bool Write(rt::Runtime& rt, int channel, const WetSquare& square, const std::string& separator);

 private:
  std::string lineText_;
};

}  // namespace formats
