#pragma once
// Window 1 of a program: a scroll area around the text canvas. Its close
// button only records a close event: the program's close handler decides.
#include <QMainWindow>

#include "runtime/qt/event_queue.h"
#include "runtime/qt/text_canvas.h"
#include "runtime/screen_model.h"

class QScrollArea;

namespace rt::qt {

class ProgramWindow : public QMainWindow {
 public:
  ProgramWindow(const ScreenModel& screen, EventQueue& events);

  TextCanvas& Canvas() { return *canvas_; }
  // Height of the visible part of the canvas when no horizontal scroll bar
  // takes room from it, so that it does not change when one comes or goes.
  int DrawingAreaHeight() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Records a resize event when the drawing area's height changed.
  void resizeEvent(QResizeEvent* event) override;

 private:
  EventQueue& events_;
  int reportedHeight_ = -1;
  QScrollArea* scroll_;
  TextCanvas* canvas_;
};

}  // namespace rt::qt
