// Pondwright's main sequence, window and event handlers.
#include "designer/pondwright.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace designer {

Pondwright::Pondwright(rt::Runtime& runtime)
    : Rt(runtime), Search(runtime, Lake), Display(runtime, Lake) {}

void Pondwright::Main() {
  SetupWindow();
  // The line table, the solution store and the region arrays are members,
  // created with every element 0.
  Search.BestWater = 0;
  Search.SolutionCount = 0;
  Display.SetColours();
  ClickPending = false;
  NewSquarePending = false;
  for (;;) {
    StartScreen();
    if (Lake.Order == 0) Rt.EndProgram();
    NewSquarePending = false;
    EditSquare();
  }
}

void Pondwright::SetupWindow() {
  Rt.OpenWindow("Pondwright - Press [Esc] for new square", "Courier new", 14, true);
  Rt.SetHandlers({
      .Close = [this] { Win_1_Close(); },
      .KeyPress = [this](int key) { Win_1_KeyPress(key); },
      .Click = [this] { Win_1_Click(); },
      .Resize = [this] { Win_1_Resize(); },
  });
}

void Pondwright::EditSquare() {
  for (;;) {
    Rt.ProcessEvents();
    const bool redraw = ClickPending || ResizePending;
    ResizePending = false;
    if (ClickPending) {
      ClickPending = false;
      Lake.ToggleLine(ClickColumn, ClickRow);
      Lake.EvaluateLines();
    }
    if (redraw) Display.ShowSquare();
    if (NewSquarePending) return;
    // Nothing to act on: sleep until the next event instead of spinning.
    if (!ClickPending && !ResizePending) Rt.WaitEvent();
  }
}

void Pondwright::Win_1_Click() {
  const int64_t size = Display.CellSize;
  if (size == 0) return;
  const int64_t x = std::llround(Rt.MouseX());
  const int64_t y = std::llround(Rt.MouseY());
  // Truncating division: left of or above the square gives 0 or less, which
  // ToggleLine ignores like every other cell outside the interior.
  auto cell = [size](int64_t pixel, int64_t origin) {
    const int64_t index = (pixel - origin + size) / size;
    return static_cast<int32_t>(std::clamp<int64_t>(index, INT32_MIN, INT32_MAX));
  };
  ClickColumn = cell(x, Display.GridLeft);
  ClickRow = cell(y, Display.GridTop);
  ClickPending = true;
}

void Pondwright::Win_1_KeyPress(int keyCode) {
  if (keyCode == rt::kEscKey) NewSquarePending = true;
}

void Pondwright::Win_1_Resize() { ResizePending = true; }

void Pondwright::Win_1_Close() {
  Rt.CloseWindow(1);
  Rt.EndProgram();
}

}  // namespace designer
