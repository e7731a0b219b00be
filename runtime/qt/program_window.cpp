#include "runtime/qt/program_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>

#include "runtime/qt/key_codes.h"

namespace rt::qt {

ProgramWindow::ProgramWindow(const ScreenModel& screen, EventQueue& events)
    : events_(events), scroll_(new QScrollArea(this)), canvas_(new TextCanvas(screen, events)) {
  setObjectName(QStringLiteral("window1"));
  // The canvas fills the visible area and grows beyond it (its minimum size is
  // the content's extent), so the scroll bars appear exactly when needed.
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(canvas_);
  scroll_->setFrameShape(QFrame::NoFrame);
  setCentralWidget(scroll_);

  QSize size(1000, 800);
  if (const QScreen* display = QGuiApplication::primaryScreen()) {
    // Leave room for the title bar and the desktop's panels.
    const QSize room = display->availableGeometry().size() - QSize(20, 60);
    size = size.boundedTo(room).expandedTo(QSize(320, 240));
  }
  resize(size);
}

int ProgramWindow::DrawingAreaHeight() const { return scroll_->maximumViewportSize().height(); }

void ProgramWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const int height = DrawingAreaHeight();
  if (height == reportedHeight_) return;
  reportedHeight_ = height;
  // The size the window opens with is no change the program must hear of.
  if (!isVisible()) return;
  // One queued resize stands for all until the program takes it.
  for (const WindowEvent& queued : events_.window) {
    if (queued.kind == WindowEvent::Kind::Resize) return;
  }
  events_.window.push_back({WindowEvent::Kind::Resize});
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  events_.window.push_back({WindowEvent::Kind::Close});
}

void ProgramWindow::keyPressEvent(QKeyEvent* event) {
  // Keys arrive here when the canvas does not have the focus.
  if (const std::optional<int> code = KeyCode(*event)) {
    events_.window.push_back({WindowEvent::Kind::Key, *code});
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace rt::qt
