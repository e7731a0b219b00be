#pragma once
// Corner lines as text, for the command line: the four corners in order 1..4
// (top-left, bottom-left, bottom-right, top-right) separated by "/", each
// corner's line lengths separated by ",", "0" (or nothing) for a corner
// without lines: "4,2/3/0/1". The best designs are printed in this form and
// read back in it.
#include <optional>
#include <string>
#include <string_view>

#include "designer/lake_design.h"

namespace designer {

std::string CornerLinesText(const LakeDesign& lake);

// Sets lake.CornerLines from the text for lake.Order (3..150), clearing them
// first; the lengths of a corner may come in any order. Without a value the
// lines are left cleared and the message says what is wrong. A corner takes
// the lines a click in its quarter of the square can draw: lengths 1 up to
// the quarter's reach, at most seven of them, each once.
std::optional<std::string> ReadCornerLines(std::string_view text, LakeDesign& lake);

// The longest line a click in the corner's quarter gives at this order.
int32_t LongestLine(int corner, int32_t order);

}  // namespace designer
