/*
 * Searches one order after another and writes a row for each best design found. The search works
 * on its own LakeDesign, while a second one takes each stored solution in turn so that its lines
 * can be put into text. Rows go out before the next order, whose search overwrites the solutions.
 */
#include "designer/best_designs.h"

#include <memory>
#include <ostream>
#include <string>

#include "designer/best_line_search.h"
#include "designer/lake_design.h"
#include "designer/line_text.h"
#include "runtime/numbers.h"

namespace designer {

namespace {

constexpr const char* kColumns[] = {"Order", "Water", "Designs", "Corner lines"};
constexpr int kWidths[] = {5, 11, 8};  // right-aligned; the lines follow after two blanks

void WriteRow(std::ostream& out, bool csv, const std::string (&fields)[4]) {
  if (csv) {
    out << fields[0] << ',' << fields[1] << ',' << fields[2] << ',' << fields[3] << '\n';
    return;
  }
  for (int i = 0; i < 3; ++i) {
    const size_t width = static_cast<size_t>(kWidths[i]);
    const size_t size = fields[i].size();
    // A field of "15" in width 5 gets three blanks; one wider than its column gets none and shifts
    // the rest of the row.
    out << std::string(width > size ? width - size : 0, ' ') << fields[i] << (i < 2 ? " " : "  ");
  }
  out << fields[3] << '\n';
}

}  // namespace

void WriteBestDesigns(rt::Runtime& runtime, int32_t firstOrder, int32_t lastOrder, bool csv,
                      std::ostream& out) {
  // The search's store of solutions is large; it lives on the heap.
  auto lake = std::make_unique<LakeDesign>();
  // The search keeps a reference to the design, so setting lake->Order below steers it, and the
  // design must outlive it.
  auto search = std::make_unique<BestLineSearch>(runtime, *lake);
  WriteRow(out, csv, {kColumns[0], kColumns[1], kColumns[2], kColumns[3]});
  LakeDesign shown;
  // The range is cut to the supported orders; an empty one leaves the header alone.
  for (int32_t n = std::max(firstOrder, kFirstOrder); n <= std::min(lastOrder, kLastOrder); ++n) {
    lake->Order = n;
    search->SearchBestLines();
    shown.Order = n;
    for (int i = 1; i <= search->SolutionCount; ++i) {
      shown.ClearLines();
      // The search fills position 1 only; the 0 that ClearLines left at position 2 ends each
      // corner's list.
      for (int corner = 1; corner <= kCornerCount; ++corner) {
        shown.CornerLines[corner][1] = search->Solutions[i][corner][1];
      }
      WriteRow(out, csv,
               {rt::IntText(n), rt::IntText(search->BestWater), rt::IntText(search->SolutionCount),
                CornerLinesText(shown)});
    }
  }
}

}  // namespace designer
