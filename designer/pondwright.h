#pragma once
// Pondwright, the lake designer: the start screen reads the order, the search
// finds the best simple designs and lists them, and the editing loop lets the
// user add and delete corner lines with mouse clicks until Esc asks for a new
// square. An order of 0 or closing the window ends the program.
#include <cstdint>

#include "designer/best_line_search.h"
#include "designer/lake_design.h"
#include "designer/square_display.h"
#include "runtime/runtime.h"

namespace designer {

class Pondwright {
 public:
  explicit Pondwright(rt::Runtime& runtime);
  Pondwright(const Pondwright&) = delete;
  Pondwright& operator=(const Pondwright&) = delete;

  // Runs until the order 0 is entered or the window is closed; both end the
  // program through the runtime's EndProgram.
  void Main();

  void SetupWindow();
  // Shows the start screen and reads Order; for an order other than 0 also
  // runs the search and lists its solutions.
  void StartScreen();
  void ListSolutions();
  // Acts on clicks until Esc asks for a new square; redraws the square
  // for the new height when the window is resized.
  void EditSquare();

  // Window 1's handlers: they only record what happened (Close ends the program).
  void Win_1_Click();
  void Win_1_KeyPress(int keyCode);
  void Win_1_Close();
  void Win_1_Resize();

  rt::Runtime& Rt;
  LakeDesign Lake;
  BestLineSearch Search;
  SquareDisplay Display;

  int32_t ClickColumn = 0;  // cell under the mouse at the last click; may lie outside 1..n
  int32_t ClickRow = 0;
  bool ClickPending = false;
  bool NewSquarePending = false;
  bool ResizePending = false;  // the window changed size: the editing loop redraws

 private:
  // Reads a whole number typed after " n = " on row 6, asking again until one
  // is entered.
  double ReadOrder();
};

}  // namespace designer
