/*
 * Stores the screen as rows of characters with one colour per character beside them, and the
 * drawing as a list in the order it was made. Print finds its row through RowAt, which adds
 * missing rows and takes emptied ones from the spare list first. RowText and ColourAt only read,
 * and answer a position outside the stored rows with an empty text or colour 0.
 */
#include "runtime/screen_model.h"

#include <algorithm>

namespace rt {

void ScreenModel::Clear() {
  // Keep the rows' storage for the next screen: a program that clears and
  // redraws the screen for every new result then allocates nothing.
  for (Row& row : rows_) {
    row.text.clear();
    row.colours.clear();
    spare_.push_back(std::move(row));
  }
  rows_.clear();
  drawing_.clear();
  column_ = 1;
  row_ = 1;
  width_ = 0;
  ++version_;
}

void ScreenModel::Locate(int column, int row) {
  column_ = std::max(column, 1);
  row_ = std::max(row, 1);
  ++version_;
}

ScreenModel::Row& ScreenModel::RowAt(int row) {
  // The index below needs row >= 1, which holds because Locate clamps to 1 and NewLine only counts
  // up.
  while (static_cast<int>(rows_.size()) < row) {
    if (spare_.empty()) {
      rows_.emplace_back();
    } else {
      rows_.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
  }
  return rows_[static_cast<size_t>(row - 1)];
}

void ScreenModel::Print(std::string_view text) {
  if (text.empty()) return;
  Row& row = RowAt(row_);
  const size_t start = static_cast<size_t>(column_ - 1);
  const size_t end = start + text.size();
  // Printing "ab" at column 4 of an empty row gives start 3 and end 5, so the row grows to five
  // cells, the first three blank with colour 0. Both containers grow together, which keeps one
  // colour per character.
  if (row.text.size() < end) {
    // Cells between the old end of the row and the text are blanks nobody printed.
    row.text.resize(end, ' ');
    row.colours.resize(end, 0);
  }
  std::copy(text.begin(), text.end(), row.text.begin() + static_cast<std::ptrdiff_t>(start));
  std::fill(row.colours.begin() + static_cast<std::ptrdiff_t>(start),
            row.colours.begin() + static_cast<std::ptrdiff_t>(end), colour_);
  column_ += static_cast<int>(text.size());
  width_ = std::max(width_, static_cast<int>(row.text.size()));
  ++version_;
}

void ScreenModel::NewLine() {
  column_ = 1;
  ++row_;
  ++version_;
}

std::string_view ScreenModel::RowText(int row) const {
  if (row < 1 || row > static_cast<int>(rows_.size())) return {};
  return rows_[static_cast<size_t>(row - 1)].text;
}

Colour ScreenModel::ColourAt(int column, int row) const {
  if (row < 1 || row > static_cast<int>(rows_.size()) || column < 1) return 0;
  const Row& r = rows_[static_cast<size_t>(row - 1)];
  if (static_cast<size_t>(column) > r.colours.size()) return 0;
  return r.colours[static_cast<size_t>(column - 1)];
}

void ScreenModel::AddLine(double x1, double y1, double x2, double y2) {
  drawing_.push_back({DrawOp::Kind::Line, x1, y1, x2, y2, colour_});
  ++version_;
}

void ScreenModel::AddBox(double x1, double y1, double x2, double y2) {
  drawing_.push_back({DrawOp::Kind::Box, x1, y1, x2, y2, colour_});
  ++version_;
}

}  // namespace rt
