// Pondwright's design pictures decoded back: each cell in the colour of its
// role, from the worked example of order 8 with lines 4 and 2 at corner 1, and
// the best design of an order when no lines are given.
#include <QImage>
#include <string>

#include <gtest/gtest.h>

#include "designer/picture_design.h"
#include "picture/design_picture.h"
#include "runtime/script/scripted_runtime.h"

namespace picture_test {
namespace {

const QRgb kWater = qRgb(90, 250, 255);
const QRgb kBorder = qRgb(255, 110, 40);
const QRgb kFree = qRgb(255, 255, 200);

// The square is the bounding box of the pixels below the caption that are not
// white; its cells are found from its width.
struct Grid {
  int left = -1, top = -1, cell = 0;
  QRgb At(const QImage& image, int column, int row) const {
    return image.pixel(left + (column - 1) * cell + cell / 2, top + (row - 1) * cell + cell / 2);
  }
};

Grid FindGrid(const QImage& image, int order) {
  Grid grid;
  int right = -1;
  for (int y = picture::kCaptionHeight; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      if (grid.top < 0) grid.top = y;
      if (grid.left < 0 || x < grid.left) grid.left = x;
      right = std::max(right, x);
    }
  grid.cell = (right - grid.left) / order;
  return grid;
}

QImage Drawn(int order, std::optional<std::string_view> lines, std::string* caption = nullptr) {
  rt::ScriptedRuntime rt;
  rt.SetWindowHeight(designer::PictureDrawingHeight(order));
  designer::PictureDesign design(rt);
  EXPECT_EQ(design.Draw(order, lines), std::nullopt);
  if (caption) *caption = design.Caption();
  rt::ScopedTempFolder folder;
  std::string reason;
  EXPECT_TRUE(picture::WriteDesignPicture(rt.Screen(), design.Caption(), "d.png", reason)) << reason;
  QImage image;
  EXPECT_TRUE(image.load(QStringLiteral("d.png"), "PNG"));
  return image.convertToFormat(QImage::Format_RGB32);
}

TEST(DesignPicture, CellsShowTheirRoles) {
  std::string caption;
  const QImage image = Drawn(8, "4,2", &caption);
  EXPECT_EQ(caption, "Order 8, corner lines 4,2/0/0/0, water 867");
  const Grid grid = FindGrid(image, 8);
  ASSERT_EQ(grid.cell, 20);
  EXPECT_EQ(image.height(), picture::kCaptionHeight + 8 * 20 + 1 + picture::kDesignMargin);

  // Free: the corners and the edge cells beyond each line's ends; border: the
  // lines' cells and the other edge cells; water: the rest of the interior.
  auto role = [](int c, int r) {
    const bool corner = (c == 1 || c == 8) && (r == 1 || r == 8);
    const bool beyond = (c == 1 && (r == 5 || r == 3)) || (r == 1 && (c == 5 || c == 3));
    if (corner || beyond) return kFree;
    const bool edge = c == 1 || r == 1 || c == 8 || r == 8;
    const bool onLine = (c + r == 7 || c + r == 5) && c >= 2 && r >= 2;
    return edge || onLine ? kBorder : kWater;
  };
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(grid.At(image, c, r), role(c, r)) << "cell " << c << "," << r;
  // The grid lines stay black between the cells.
  EXPECT_EQ(image.pixel(grid.left + 20, grid.top + 30), qRgb(0, 0, 0));
}

// Order 7's best design is 2/2/1/1: lines of 2 at corners 1 and 2, of 1 at 3
// and 4. Order 150 keeps the picture near 1200 pixels.
TEST(DesignPicture, BestDesignWhenNoLinesAreGiven) {
  std::string caption;
  const QImage image = Drawn(7, std::nullopt, &caption);
  EXPECT_EQ(caption, "Order 7, corner lines 2/2/1/1, water 488");
  const Grid grid = FindGrid(image, 7);
  EXPECT_EQ(grid.At(image, 2, 3), kBorder);  // corner 1's line of 2
  EXPECT_EQ(grid.At(image, 2, 5), kBorder);  // corner 2's line of 2
  EXPECT_EQ(grid.At(image, 6, 6), kBorder);  // corner 3's line of 1
  EXPECT_EQ(grid.At(image, 6, 2), kBorder);  // corner 4's line of 1
  EXPECT_EQ(grid.At(image, 4, 4), kWater);

  const QImage large = Drawn(150, "");
  EXPECT_EQ(FindGrid(large, 150).cell, 8);
  EXPECT_EQ(large.height(), picture::kCaptionHeight + 150 * 8 + 1 + picture::kDesignMargin);
}

TEST(DesignPicture, RefusedOrderAndLinesDrawNothing) {
  rt::ScriptedRuntime rt;
  designer::PictureDesign design(rt);
  EXPECT_EQ(design.Draw(2, std::nullopt), "the order must be a whole number from 3 to 150");
  EXPECT_EQ(design.Draw(151, std::nullopt), "the order must be a whole number from 3 to 150");
  EXPECT_EQ(design.Draw(8, "9"), "corner 1: a line of 9 is too long (at order 8 at most 5)");
  EXPECT_TRUE(rt.Screen().Drawing().empty());
}

}  // namespace
}  // namespace picture_test
