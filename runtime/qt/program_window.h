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
  // While a box or dialog is open, keys and clicks in this window are not
  // recorded but bring the box to the front; the close button still records
  // its close request. Boxes do not use Qt's modality for this, since a
  // window that Qt blocks never hears its close button. Calls nest.
  void BlockInput(bool on) { blocked_ += on ? 1 : -1; }
  bool InputBlocked() const { return blocked_ > 0; }
  // Height of the visible part of the canvas when no horizontal scroll bar
  // takes room from it, so that it does not change when one comes or goes.
  int DrawingAreaHeight() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Records a resize event when the drawing area's height changed.
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RaiseOpenBox();

  EventQueue& events_;
  int reportedHeight_ = -1;
  int blocked_ = 0;
  QScrollArea* scroll_;
  TextCanvas* canvas_;
};

}  // namespace rt::qt
