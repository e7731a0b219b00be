/*
 * Converts recorded drawing operations into QPainter calls and measures their extent, with PixelOf
 * as the one rounding rule for both.
 */
#include "runtime/qt/drawing_painter.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace rt::qt {

QColor ToQColor(Colour c) { return QColor(ColourRed(c), ColourGreen(c), ColourBlue(c)); }

int PixelOf(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); }

void PaintDrawing(QPainter& painter, const std::vector<DrawOp>& drawing, const QRect& area,
                  QPoint offset) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.translate(offset);
  for (const DrawOp& op : drawing) {
    const QPoint a(PixelOf(op.x1), PixelOf(op.y1));
    const QPoint b(PixelOf(op.x2), PixelOf(op.y2));
    const QRect bounds = QRect(a, b).normalized();
    // The test uses drawing coordinates, before the offset. An area covering x 0 to 99 is widened
    // to -1 to 100, so a vertical line at 100 is still painted and one at 101 is skipped.
    if (!bounds.intersects(area.adjusted(-1, -1, 1, 1))) continue;
    if (op.kind == DrawOp::Kind::Box) {
      painter.fillRect(bounds, ToQColor(op.colour));
    } else {
      // A pen of width 0 is cosmetic: it stays one pixel wide under any scaling of the painter.
      painter.setPen(QPen(ToQColor(op.colour), 0));
      painter.drawLine(a, b);
    }
  }
  painter.restore();
}

QRect DrawingBounds(const std::vector<DrawOp>& drawing) {
  QRect bounds;
  for (const DrawOp& op : drawing) {
    // Uniting a null rectangle with another gives the other, so the origin is not drawn into the
    // bounds.
    bounds |= QRect(QPoint(PixelOf(op.x1), PixelOf(op.y1)), QPoint(PixelOf(op.x2), PixelOf(op.y2)))
                  .normalized();
  }
  return bounds;
}

}  // namespace rt::qt
