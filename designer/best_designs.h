#pragma once
// pondwright --best: the best-line search over a range of orders, as a table
// (or CSV) of each order's best water, its number of best designs, and each
// design's corner lines in the form that --picture reads.
#include <cstdint>
#include <iosfwd>

#include "runtime/runtime.h"

namespace designer {

inline constexpr int32_t kFirstOrder = 3;
inline constexpr int32_t kLastOrder = 150;

// One row per best design, orders first..last (within 3..150) in turn. The
// runtime only processes events during the searches.
void WriteBestDesigns(rt::Runtime& runtime, int32_t firstOrder, int32_t lastOrder, bool csv,
                      std::ostream& out);

}  // namespace designer
