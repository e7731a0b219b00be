#pragma once
// Reading pictures back: the bars of a histogram found by their colour, and
// the column of the average line.
#include <QColor>
#include <QImage>
#include <vector>

namespace picture_test {

inline const QColor kBar(0, 50, 200);
inline const QColor kAverage(200, 0, 0);

struct FoundBar {
  int left, right;  // pixel columns, both included
  int height;       // pixels of bar colour above the bars' common bottom row
};

// Bars stand on one bottom row: the lowest row holding the bar colour. A bar
// is a run of bar-coloured pixels in that row (the average line stops above
// it); its height is measured in a column the average line does not cross.
inline std::vector<FoundBar> FindBars(const QImage& image) {
  const QRgb bar = kBar.rgb(), average = kAverage.rgb();
  int bottom = -1;
  for (int y = image.height() - 1; y >= 0 && bottom < 0; --y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == bar) {
        bottom = y;
        break;
      }
  std::vector<FoundBar> bars;
  if (bottom < 0) return bars;
  for (int x = 0; x < image.width();) {
    if (image.pixel(x, bottom) != bar) {
      ++x;
      continue;
    }
    int end = x;
    while (end + 1 < image.width() && image.pixel(end + 1, bottom) == bar) ++end;
    int column = x;
    while (column < end && image.pixel(column, image.height() / 2) == average) ++column;
    int top = bottom;
    while (top > 0 && image.pixel(column, top - 1) == bar) --top;
    bars.push_back({x, end, bottom - top + 1});
    x = end + 1;
  }
  return bars;
}

// Columns holding the average colour in the given row.
inline std::vector<int> AverageColumns(const QImage& image, int row) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixel(x, row) == kAverage.rgb()) columns.push_back(x);
  return columns;
}

}  // namespace picture_test
