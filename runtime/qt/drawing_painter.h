#pragma once
// Paints the screen model's drawing operations (Pondwright's square): lines
// one pixel wide, boxes filled with both corners included, in the order they
// were drawn. The program window and the pictures paint with it alike.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <vector>

#include "runtime/screen_model.h"

class QPainter;

namespace rt::qt {

QColor ToQColor(Colour colour);
// A drawing coordinate as a pixel; far-off values are held to a size a widget
// or an image can have.
int PixelOf(double v);

// Paints the operations that touch `area` (in drawing coordinates), each moved
// by `offset`.
void PaintDrawing(QPainter& painter, const std::vector<DrawOp>& drawing, const QRect& area,
                  QPoint offset = QPoint(0, 0));
// The smallest rectangle holding every operation; empty without any.
QRect DrawingBounds(const std::vector<DrawOp>& drawing);

}  // namespace rt::qt
