/*
 * Produces a single finished picture without an editing loop. Draw sets the order, fills the
 * corner lines from the text or the search, evaluates them and then shows the square. Search and
 * display work on the same lake, which Caption reads afterwards.
 */
#include "designer/picture_design.h"

#include <algorithm>

#include "designer/best_designs.h"
#include "designer/line_text.h"
#include "runtime/numbers.h"

namespace designer {

namespace {
constexpr int32_t kPictureSquare = 1200;
}  // namespace

int32_t PictureDrawingHeight(int32_t order) {
  // Order 50 gives 24, cut to 20, so the height is 60 + 1000 = 1060; order 100 gives 12 and 1260.
  const int32_t cell = std::clamp(kPictureSquare / std::max(order, 1), 4, kMaxCellSize);
  return kMarginHeight + cell * order;
}

// The lake is declared first and so exists before the other two bind to it.
PictureDesign::PictureDesign(rt::Runtime& runtime)
    : rt_(runtime),
      lake_(std::make_unique<LakeDesign>()),
      search_(std::make_unique<BestLineSearch>(runtime, *lake_)),
      display_(std::make_unique<SquareDisplay>(runtime, *lake_)) {}

std::optional<std::string> PictureDesign::Draw(int32_t order, std::optional<std::string_view> lines) {
  if (order < kFirstOrder || order > kLastOrder) {
    return "the order must be a whole number from " + rt::IntText(kFirstOrder) + " to " +
           rt::IntText(kLastOrder);
  }
  LakeDesign& lake = *lake_;
  lake.Order = order;
  if (lines) {
    if (std::optional<std::string> fault = ReadCornerLines(*lines, lake)) return fault;
  } else {
    search_->SearchBestLines();
    for (int corner = 1; corner <= kCornerCount; ++corner) {
      lake.CornerLines[corner][1] = search_->Solutions[1][corner][1];
    }
  }
  lake.EvaluateLines();
  display_->SetColours();
  // From 0, the report's record becomes this design's own water.
  display_->Record = 0;
  display_->ShowSquare();
  return std::nullopt;
}

std::string PictureDesign::Caption() const {
  return "Order " + rt::IntText(lake_->Order) + ", corner lines " + CornerLinesText(*lake_) +
         ", water " + rt::IntText(lake_->TotalWater);
}

}  // namespace designer
