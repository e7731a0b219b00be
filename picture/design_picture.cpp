/*
 * Paints a screen's drawing operations on a white image below a centred caption. The image takes
 * its size from the drawing's bounds, the caption's width and fixed margins.
 */
#include "picture/design_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "picture/offscreen_painting.h"
#include "picture/png_file.h"
#include "runtime/qt/drawing_painter.h"

namespace picture {

QImage DrawDesign(const rt::ScreenModel& screen, const std::string& caption) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(16);
  font.setBold(true);
  const QString text = QString::fromStdString(caption);
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);

  const QRect square = rt::qt::DrawingBounds(screen.Drawing());
  // An empty drawing counts as 0 by 0, which leaves an image of the caption and margins, 60 pixels
  // high.
  const int squareWidth = square.isEmpty() ? 0 : square.width();
  const int squareHeight = square.isEmpty() ? 0 : square.height();
  const int width = std::max(squareWidth, textWidth) + 2 * kDesignMargin;
  const int height = kCaptionHeight + squareHeight + kDesignMargin;

  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, width, kCaptionHeight), Qt::AlignCenter, text);
  // Subtracting left and top cancels the drawing's own position: with width 440, squareWidth 300
  // and left 10 the shift is 60, so column 10 lands on 70, centred.
  const QPoint offset((width - squareWidth) / 2 - square.left(), kCaptionHeight - square.top());
  rt::qt::PaintDrawing(painter, screen.Drawing(), square, offset);
  return image;
}

bool WriteDesignPicture(const rt::ScreenModel& screen, const std::string& caption,
                        const std::string& path, std::string& reason, std::string* written) {
  // A named object, so that it lives until the image is drawn and written.
  const OffscreenPainting painting;
  return WritePng(DrawDesign(screen, caption), path, reason, written);
}

}  // namespace picture
