#pragma once
// The drawing area of the program window: paints the screen model's text
// cells in the window font, each in its colour, then the drawing operations.
// It is as large as the text and the drawing (at least the visible area), so
// the scroll area around it scrolls. Keys and clicks are only recorded.
#include <QFont>
#include <QWidget>
#include <cstdint>

#include "runtime/qt/event_queue.h"
#include "runtime/screen_model.h"

namespace rt::qt {

class TextCanvas : public QWidget {
 public:
  TextCanvas(const ScreenModel& screen, EventQueue& events, QWidget* parent = nullptr);

  void SetTextFont(const QFont& font);
  const QFont& TextFont() const { return font_; }
  // Takes over the screen model's changes: new extent, repaint. Cheap when the
  // model's version has not changed since the last call.
  void Refresh();
  // Paints what Refresh took over and no paint has shown yet, at once: a
  // platform may hold a requested repaint for its next frame, and the program
  // may compute for seconds before events are processed again.
  void PaintTakenOver();
  // A caret at the text cursor while a typed number is read.
  void ShowCaret(bool on);

  double CellWidth() const { return cellWidth_; }
  int LineHeight() const { return lineHeight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void UpdateExtent();

  const ScreenModel& screen_;
  EventQueue& events_;
  QFont font_;
  double cellWidth_ = 8;
  int lineHeight_ = 16;
  int ascent_ = 12;
  bool caret_ = false;
  uint64_t shownVersion_ = UINT64_MAX;    // taken over by Refresh
  uint64_t paintedVersion_ = UINT64_MAX;  // shown by the last paint
};

}  // namespace rt::qt
