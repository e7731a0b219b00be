#include "runtime/qt/text_canvas.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "runtime/qt/drawing_painter.h"
#include "runtime/qt/key_codes.h"

namespace rt::qt {

TextCanvas::TextCanvas(const ScreenModel& screen, EventQueue& events, QWidget* parent)
    : QWidget(parent), screen_(screen), events_(events) {
  setObjectName(QStringLiteral("canvas"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette page = palette();
  page.setColor(QPalette::Window, Qt::white);
  setPalette(page);
}

void TextCanvas::SetTextFont(const QFont& font) {
  font_ = font;
  const QFontMetricsF metrics(font_);
  cellWidth_ = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M')));
  lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
  UpdateExtent();
  update();
}

void TextCanvas::Refresh() {
  if (screen_.Version() == shownVersion_) return;
  shownVersion_ = screen_.Version();
  UpdateExtent();
  update();
}

void TextCanvas::PaintTakenOver() {
  if (paintedVersion_ != shownVersion_ && isVisible()) repaint();
}

void TextCanvas::ShowCaret(bool on) {
  caret_ = on;
  update();
}

void TextCanvas::UpdateExtent() {
  int drawingRight = 0, drawingBottom = 0;
  for (const DrawOp& op : screen_.Drawing()) {
    drawingRight = std::max({drawingRight, PixelOf(op.x1) + 1, PixelOf(op.x2) + 1});
    drawingBottom = std::max({drawingBottom, PixelOf(op.y1) + 1, PixelOf(op.y2) + 1});
  }
  // The caret may stand one cell right of the longest row.
  const int textRight = static_cast<int>(std::ceil((screen_.Width() + 1) * cellWidth_));
  const int textBottom = std::max(screen_.RowCount(), screen_.CursorRow()) * lineHeight_;
  const QSize extent(std::max(textRight, drawingRight), std::max(textBottom, drawingBottom));
  if (minimumSize() != extent) setMinimumSize(extent);
}

void TextCanvas::paintEvent(QPaintEvent* event) {
  paintedVersion_ = shownVersion_;
  QPainter painter(this);
  painter.setFont(font_);
  const QRect area = event->rect();

  // Text: only the rows and columns inside the exposed area, one drawText per
  // run of cells of the same colour.
  const int firstRow = std::max(1, area.top() / lineHeight_ + 1);
  const int lastRow = std::min(screen_.RowCount(), area.bottom() / lineHeight_ + 1);
  const int firstColumn = std::max(1, static_cast<int>(area.left() / cellWidth_) + 1);
  const int lastColumn = static_cast<int>(area.right() / cellWidth_) + 1;
  for (int row = firstRow; row <= lastRow; ++row) {
    const std::string_view text = screen_.RowText(row);
    const int end = std::min(static_cast<int>(text.size()), lastColumn);
    const int baseline = (row - 1) * lineHeight_ + ascent_;
    int column = firstColumn;
    while (column <= end) {
      const Colour colour = screen_.ColourAt(column, row);
      int runEnd = column;
      while (runEnd < end && screen_.ColourAt(runEnd + 1, row) == colour) ++runEnd;
      const std::string_view run = text.substr(column - 1, runEnd - column + 1);
      if (run.find_first_not_of(' ') != std::string_view::npos) {
        painter.setPen(ToQColor(colour));
        painter.drawText(QPointF((column - 1) * cellWidth_, baseline),
                         QString::fromLatin1(run.data(), static_cast<qsizetype>(run.size())));
      }
      column = runEnd + 1;
    }
  }

  PaintDrawing(painter, screen_.Drawing(), area);

  if (caret_) {
    const int x = static_cast<int>((screen_.CursorColumn() - 1) * cellWidth_);
    const int y = screen_.CursorRow() * lineHeight_ - 2;
    painter.fillRect(QRect(x, y, std::max(2, static_cast<int>(cellWidth_)), 2),
                     ToQColor(screen_.CurrentColour()));
  }
}

void TextCanvas::keyPressEvent(QKeyEvent* event) {
  const std::optional<int> code = KeyCode(*event);
  if (!code) {
    event->ignore();  // arrows and page keys scroll the area
    return;
  }
  events_.window.push_back({WindowEvent::Kind::Key, *code});
  event->accept();
}

void TextCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  events_.window.push_back({WindowEvent::Kind::Click, 0, at.x(), at.y()});
  event->accept();
}

}  // namespace rt::qt
