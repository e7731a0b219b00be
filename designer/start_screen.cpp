// The start screen with the order prompt, and the listing of the solutions
// that the search found.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "designer/pondwright.h"

namespace designer {

namespace {
constexpr int32_t kMinOrder = 3;
constexpr int32_t kMaxOrder = 150;
constexpr int kPromptRow = 6;
}  // namespace

void Pondwright::StartScreen() {
  Rt.ClearScreen();
  Rt.NewLine();
  Rt.PrintLine(" 1. Enter the Order n of the Square. (n = 3, 4, ... 100)");
  Rt.PrintLine(" 2. Use mouse clicks to add or delete diagonal lines.");
  Rt.PrintLine("    Intersection of diagonals will produce invalid data.");
  Rt.NewLine();
  Rt.Locate(1, 7);
  Rt.NewLine();
  Rt.PrintLine(" The borders of the lake have to consist of the greatest numbers.");
  Rt.PrintLine(
      " Next highest numbers are in the borders of the ponds with the greatest ratio = area / "
      "border.");
  Rt.PrintLine(" The water area consists of the lowest numbers in random order.");
  Rt.NewLine();
  Rt.ProcessEvents();

  const double order = ReadOrder();
  if (order == 0) {
    Lake.Order = 0;
    return;
  }
  // Every other value is brought into 3..150 (clamped as a real, so that any
  // typed magnitude converts safely).
  Lake.Order = static_cast<int32_t>(std::clamp<double>(order, kMinOrder, kMaxOrder));
  Display.Record = 0;
  Search.SearchBestLines();
  ListSolutions();
}

double Pondwright::ReadOrder() {
  for (;;) {
    Rt.Locate(1, kPromptRow);
    Rt.PrintText(" n = ");
    const std::optional<double> value = Rt.ReadValue(-1);
    if (value && std::isfinite(*value) && *value == std::trunc(*value)) return *value;
    // Without a window nothing can be typed any more.
    if (!Rt.WindowIsOpen()) Rt.EndProgram();
    // No whole number: blank out what was typed and ask again.
    Rt.Locate(1, kPromptRow);
    Rt.PrintText(std::string(Rt.Screen().RowText(kPromptRow).size(), ' '));
  }
}

void Pondwright::ListSolutions() {
  const int32_t count = Search.SolutionCount;
  for (int32_t i = 1; i <= count; ++i) {
    Rt.ProcessEvents();
    for (int corner = 1; corner <= kCornerCount; ++corner) {
      for (int position = 1; position <= kLinePositions; ++position) {
        Lake.CornerLines[corner][position] = Search.Solutions[i][corner][position];
      }
    }
    Lake.EvaluateLines();
    Display.ShowSquare();
    if (i < count) {
      const std::string title = " Solution " + rt::IntText(i) + " of " + rt::IntText(count);
      // Cancel ends the listing here: the solution shown stays for editing.
      if (Rt.MessageBox("Continue?", title, 1) != 1) return;
    }
  }
}

}  // namespace designer
