#pragma once
// Texts that tell the kind of square of a run: the two header lines of the
// programs' screens and the tag at the front of their file names.
#include <string>

#include "core/square_state.h"
#include "runtime/runtime.h"

namespace core {

// " Order 15 , consecutive numbers from 1 to 225    -   [Esc] = stop", then the
// line end; nothing for a number mode outside 0..2.
void PrintNumbersLine(rt::Runtime& rt, const SquareState& square);
// " Magic lines:" and " rows", " columns", " diagonals" or " none", without the
// line end (Tarnquist adds the lake to it).
void PrintMagicLines(rt::Runtime& rt, const SquareState& square);
// "RN-", "DN-" or "CN-" by number mode, then "R", "C" and "D" for the magic
// lines, or "N" for none: "CN-RCD".
std::string FileTag(const SquareState& square);

}  // namespace core
