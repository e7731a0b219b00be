// The picture of a square with its water decoded back: wet cells shaded
// blue, the deeper the darker, dry cells on white; and the command that draws
// the square of a squares file, refusing a file without one.
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/square_picture.h"
#include "retention/water_levels.h"

namespace picture_test {
namespace {

// A basin of 1..4 inside a rim of higher numbers: depths 5, 4, 3 and 2.
const std::vector<int32_t> kBasin = {0, 16, 15, 14, 13, 12, 1, 2, 11, 10, 3, 4, 9, 8, 7, 6, 5};

struct Drawn {
  QImage image;
  int left = -1, top = -1, cell = 0;
  // A pixel near the top left corner of a cell, clear of its number.
  QRgb Corner(int column, int row) const {
    return image.pixel(left + (column - 1) * cell + 3, top + (row - 1) * cell + 3);
  }
};

Drawn Draw(const std::vector<int32_t>& cells, int n) {
  retention::WaterLevels water;
  water.Prepare(n, 1, n * n);
  water.ComputeWaterLevels(cells.data());
  Drawn drawn;
  drawn.image = picture::DrawSquare({n, 2, cells.data(), water.WaterLevel.data(), 0}, "Order 4");
  // The square is the box of pixels that are not white below the caption.
  int right = -1;
  for (int y = 40; y < drawn.image.height(); ++y)
    for (int x = 0; x < drawn.image.width(); ++x) {
      if (drawn.image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      if (drawn.top < 0) drawn.top = y;
      if (drawn.left < 0 || x < drawn.left) drawn.left = x;
      right = std::max(right, x);
    }
  drawn.cell = (right - drawn.left + 1) / n;
  return drawn;
}

TEST(SquarePicture, ShadesTheWaterByDepthAndLeavesTheLandWhite) {
  const Drawn drawn = Draw(kBasin, 4);
  ASSERT_GT(drawn.cell, 10);
  for (const auto& [column, row] : {std::pair{1, 1}, {4, 1}, {1, 4}, {3, 4}})
    EXPECT_EQ(drawn.Corner(column, row), qRgb(255, 255, 255)) << column << "," << row;
  // The four basin cells: blue, and darker where the water stands deeper.
  const QRgb deepest = drawn.Corner(2, 2), shallowest = drawn.Corner(3, 3);
  for (const QRgb wet : {deepest, drawn.Corner(3, 2), drawn.Corner(2, 3), shallowest})
    EXPECT_GT(qBlue(wet), qRed(wet) + 40) << std::hex << wet;
  EXPECT_LT(qGray(deepest), qGray(shallowest));
}

TEST(SquarePicture, TheCommandDrawsTheSquareOfASquaresFileAndRefusesOneWithout) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("square-picture-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ostringstream grid;
  grid << "Order,4\r\nNumbers,consecutive\r\nFrom,1\r\nTo,16\r\n\r\nmax\r\n14\r\n";
  for (int r = 0; r < 4; ++r) {
    for (int c = 1; c <= 4; ++c) grid << " ," << kBasin[static_cast<size_t>(r * 4 + c)];
    grid << "\r\n";
  }
  std::ofstream(folder / "basin squares.csv", std::ios::binary) << grid.str();
  std::ofstream(folder / "empty squares.csv", std::ios::binary) << "Order,4\r\n\r\n";

  std::ostringstream out, err;
  const std::string png = (folder / "basin.png").string();
  EXPECT_EQ(picture::DrawSquaresFileCommand("brimhold", png, (folder / "basin squares.csv").string(), out, err), 0)
      << err.str();
  EXPECT_EQ(out.str(), png + "\n");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png)));
  EXPECT_GT(image.width(), 100);

  std::ostringstream none;
  EXPECT_EQ(picture::DrawSquaresFileCommand("brimhold", (folder / "none.png").string(),
                                            (folder / "empty squares.csv").string(), out, none),
            2);
  EXPECT_NE(none.str().find("holds no complete square"), std::string::npos) << none.str();
  EXPECT_FALSE(std::filesystem::exists(folder / "none.png"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace picture_test
