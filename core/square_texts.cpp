/*
 * Turns the options of a square into screen text and a file name tag, reading the number mode as a
 * table index and the magic lines as a bit set.
 */
#include "core/square_texts.h"

namespace core {

void PrintNumbersLine(rt::Runtime& rt, const SquareState& square) {
  static constexpr const char* kModeTexts[] = {", random numbers from", ", distinct numbers from",
                                               ", consecutive numbers from"};
  // Checked before the first print, so that a mode without a table entry leaves no half-written
  // line.
  if (square.NumberMode < 0 || square.NumberMode > 2) return;
  rt.PrintText(" Order");
  rt.PrintNumber(square.Order);
  rt.PrintText(kModeTexts[square.NumberMode]);
  rt.PrintNumber(square.LowNumber);
  rt.PrintText("to");
  rt.PrintNumber(square.HighNumber);
  rt.PrintLine("   -   [Esc] = stop");
}

void PrintMagicLines(rt::Runtime& rt, const SquareState& square) {
  rt.PrintText(" Magic lines:");
  // The bits are tested one by one, so 5 prints rows and diagonals.
  if (square.MagicLines & 1) rt.PrintText(" rows");
  if (square.MagicLines & 2) rt.PrintText(" columns");
  if (square.MagicLines & 4) rt.PrintText(" diagonals");
  if (square.MagicLines == 0) rt.PrintText(" none");
}

std::string FileTag(const SquareState& square) {
  static constexpr const char* kModeTags[] = {"RN-", "DN-", "CN-"};
  std::string tag = square.NumberMode >= 0 && square.NumberMode <= 2 ? kModeTags[square.NumberMode] : "";
  if (square.MagicLines & 1) tag += "R";
  if (square.MagicLines & 2) tag += "C";
  if (square.MagicLines & 4) tag += "D";
  if (square.MagicLines == 0) tag += "N";
  return tag;
}

}  // namespace core
