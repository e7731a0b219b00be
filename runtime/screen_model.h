#pragma once
// The text screen of a program window: rows of character cells with their
// colours, a text cursor, and the list of drawing operations (lines and filled
// boxes). Both runtime implementations print into it; the Qt window paints it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Colours are packed red in the lowest byte, then green, then blue:
// 0xC83200 is red 0, green 50, blue 200.
using Colour = uint32_t;
constexpr int ColourRed(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int ColourGreen(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColourBlue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr Colour MakeColour(int red, int green, int blue) {
  return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) |
         (static_cast<Colour>(blue) << 16);
}

struct DrawOp {
  enum class Kind { Line, Box };
  Kind kind;
  double x1, y1, x2, y2;  // pixels of the drawing area, y growing downward
  Colour colour;
};

class ScreenModel {
 public:
  // ClearScreen: no text, no drawing, cursor at column 1 of row 1. The colour stays.
  void Clear();
  // Columns and rows count from 1.
  void Locate(int column, int row);
  void SetColour(Colour colour) { colour_ = colour; }
  Colour CurrentColour() const { return colour_; }

  // Writes text at the cursor in the current colour, overwriting what stands
  // there, and moves the cursor behind it. Rows have no right edge: text that
  // runs past the window's width stays in the row and the window scrolls.
  void Print(std::string_view text);
  // Cursor to column 1 of the next row.
  void NewLine();

  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }

  // Rows that hold any text (the highest row written, from 1).
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Text of a row from 1; an unwritten row is empty. Blanks printed stay.
  std::string_view RowText(int row) const;
  // Colour of the character at (column, row); black (0) where nothing was printed.
  Colour ColourAt(int column, int row) const;
  // Characters in the longest row.
  int Width() const { return width_; }

  void AddLine(double x1, double y1, double x2, double y2);  // current colour
  void AddBox(double x1, double y1, double x2, double y2);   // current colour
  const std::vector<DrawOp>& Drawing() const { return drawing_; }

  // Grows with every change, so that a window repaints only when needed.
  uint64_t Version() const { return version_; }

 private:
  struct Row {
    std::string text;
    std::vector<Colour> colours;
  };
  Row& RowAt(int row);  // creates the rows up to `row`

  std::vector<Row> rows_;
  // Rows emptied by Clear, kept with their storage so that printing after a
  // ClearScreen allocates nothing.
  std::vector<Row> spare_;
  std::vector<DrawOp> drawing_;
  Colour colour_ = 0;
  int column_ = 1;
  int row_ = 1;
  int width_ = 0;
  uint64_t version_ = 0;
};

}  // namespace rt
