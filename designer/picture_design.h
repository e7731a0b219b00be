#pragma once
// pondwright --picture: one design of an order, the given corner lines or the
// best design the search finds, evaluated and drawn by the window's own
// display into the runtime's screen, for a picture to be painted from it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "designer/best_line_search.h"
#include "designer/lake_design.h"
#include "designer/square_display.h"
#include "runtime/runtime.h"

namespace designer {

// The drawing height that gives cells of 20 pixels for small orders and keeps
// the square near 1200 pixels for large ones (at least 4 pixels a cell).
int32_t PictureDrawingHeight(int32_t order);

class PictureDesign {
 public:
  explicit PictureDesign(rt::Runtime& runtime);

  // order within 3..150; lines in the form of CornerLinesText, or none for the
  // best design (the first found). Draws the square with the runtime's window
  // height. Without a value the design is drawn; else the message says what
  // is wrong and nothing is drawn.
  std::optional<std::string> Draw(int32_t order, std::optional<std::string_view> lines);

  // "Order 8, corner lines 4,2/0/0/0, water 867".
  std::string Caption() const;
  const LakeDesign& Lake() const { return *lake_; }

 private:
  rt::Runtime& rt_;
  // The search's store of solutions is large; these live on the heap.
  std::unique_ptr<LakeDesign> lake_;
  std::unique_ptr<BestLineSearch> search_;
  std::unique_ptr<SquareDisplay> display_;
};

}  // namespace designer
