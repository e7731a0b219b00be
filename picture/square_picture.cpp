#include "picture/square_picture.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <ostream>

#include "formats/last_square.h"
#include "picture/offscreen_painting.h"
#include "picture/png_file.h"
#include "retention/water_levels.h"
#include "runtime/file_channels.h"
#include "runtime/numbers.h"
#include "squareview/coloured_square.h"
#include "formats/squares_file.h"

namespace picture {
namespace {

constexpr int kMargin = 20;
constexpr int kCaptionHeight = 44;

QColor FromPacked(rt::Colour colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// "magic" (rows, columns and diagonals), "associative" (Brimhold's files say
// so), "semi-magic" (rows and columns), or the lines the parameter block names.
std::string KindOf(const std::string& text) {
  const bool rows = text.find("\nMagic,Rows") != std::string::npos;
  const bool columns = text.find("\nMagic,Columns") != std::string::npos;
  const bool diagonals = text.find("\nMagic,Diagonals") != std::string::npos;
  if (rows && columns && diagonals)
    return text.find("\nMagic,Associative") != std::string::npos ? "associative" : "magic";
  if (rows && columns) return "semi-magic";
  if (!rows && !columns && !diagonals) return "not magic";
  return std::string("magic ") + (rows ? "rows" : columns ? "columns" : "diagonals");
}

}  // namespace

QImage DrawSquare(const formats::WetSquare& square, const std::string& caption) {
  const int n = square.Order;
  // Cells large enough for their numbers, the square at most about 1200 pixels.
  const int digits = std::max(square.Width, 1);
  const int cell = std::clamp(1200 / std::max(n, 1), 12, 14 + 10 * digits);
  QFont numbers(QStringLiteral("Arial"));
  numbers.setPixelSize(std::max(7, std::min(cell / 2, cell * 2 / (digits + 1))));
  QFont title(QStringLiteral("Arial"));
  title.setPixelSize(18);
  title.setBold(true);
  const QString text = QString::fromStdString(caption);
  const int side = n * cell;
  const int width = std::max(side, QFontMetrics(title).horizontalAdvance(text)) + 2 * kMargin;
  const int height = kCaptionHeight + side + kMargin;

  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(title);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, width, kCaptionHeight), Qt::AlignCenter, text);

  int32_t deepest = 1;
  for (int p = 1; p <= n * n; ++p) deepest = std::max(deepest, square.Levels[p] - square.Cells[p]);
  const auto wet = [&](int p) { return square.Cells[p] < square.Levels[p]; };
  const int left = (width - side) / 2;
  painter.setFont(numbers);
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      const int p = (r - 1) * n + c;
      const QRect box(left + (c - 1) * cell, kCaptionHeight + (r - 1) * cell, cell, cell);
      rt::Colour colour = squareview::kLandColour;
      if (wet(p)) {
        colour = squareview::kWaterColour;
        // Shallow water pale blue, the deepest a full blue.
        const double depth = static_cast<double>(square.Levels[p] - square.Cells[p]) / deepest;
        painter.fillRect(box, QColor::fromHsvF(0.6, 0.15 + 0.55 * depth, 1.0 - 0.25 * depth));
      } else if ((c > 1 && wet(p - 1)) || (r > 1 && wet(p - n)) || (c < n && wet(p + 1)) ||
                 (r < n && wet(p + n))) {
        colour = squareview::kShoreColour;
      }
      painter.setPen(QColor(210, 210, 210));
      painter.drawRect(box.adjusted(0, 0, -1, -1));
      painter.setPen(wet(p) ? Qt::white : FromPacked(colour));
      painter.drawText(box, Qt::AlignCenter,
                       QString::number(static_cast<qlonglong>(int64_t{square.Cells[p]} + square.Offset)));
    }
  }
  return image;
}

bool WriteSquarePicture(const formats::WetSquare& square, const std::string& caption,
                        const std::string& path, std::string& reason, std::string* written) {
  const OffscreenPainting painting;
  return WritePng(DrawSquare(square, caption), path, reason, written);
}

int DrawSquaresFileCommand(const std::string& program, const std::string& path,
                           const std::string& squaresFile, std::ostream& out, std::ostream& err) {
  std::string reason;
  const std::optional<std::string> text =
      rt::ReadWholeFile(squaresFile, formats::kMaxSquaresFileBytes, reason);
  if (!text) {
    err << program << ": cannot read " << squaresFile << ": " << reason << "\n";
    return 2;
  }
  const std::optional<formats::LastSquare> square = formats::ParseLastSquare(*text);
  if (!square) {
    err << program << ": " << squaresFile << " holds no complete square\n";
    return 2;
  }
  const int32_t n = square->Order;
  int32_t low = square->Cells[1], high = square->Cells[1];
  for (size_t p = 1; p < square->Cells.size(); ++p)
    low = std::min(low, square->Cells[p]), high = std::max(high, square->Cells[p]);
  retention::WaterLevels water;
  water.Prepare(n, low, high);
  water.ComputeWaterLevels(square->Cells.data());
  const int64_t retention = water.SquareRetention(square->Cells.data());
  const std::string caption = "Order " + rt::IntText(n) + ", " + KindOf(*text) + ", water retention " +
                              rt::IntText(retention);
  std::string written;
  if (!WriteSquarePicture({n, rt::DigitCount(high), square->Cells.data(), water.WaterLevel.data(), 0},
                          caption, path, reason, &written)) {
    err << program << ": " << path << ": " << reason << "\n";
    return 1;
  }
  out << written << "\n";
  return 0;
}

}  // namespace picture
