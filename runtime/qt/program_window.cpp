#include "runtime/qt/program_window.h"

#include <QCloseEvent>
#include <QDialog>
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
  canvas_->installEventFilter(this);
  installEventFilter(this);

  // Large enough for the programs' usual screens (an order-15 square with its
  // minimum below it, a start line of 94 characters, a designed square beside
  // its report); a smaller screen gets all of its available area.
  const QSize wanted(1280, 900);
  const QScreen* display = QGuiApplication::primaryScreen();
  const QRect room = display ? display->availableGeometry() : QRect(QPoint(0, 0), wanted);
  if (room.width() >= wanted.width() && room.height() >= wanted.height()) {
    resize(wanted);
    move(room.center() - rect().center());
  } else {
    resize(wanted.boundedTo(room.size()));
    move(room.topLeft());
    setWindowState(Qt::WindowMaximized);
  }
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

bool ProgramWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!InputBlocked()) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
      RaiseOpenBox();
      return true;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return true;
    default:
      return QMainWindow::eventFilter(watched, event);
  }
}

void ProgramWindow::RaiseOpenBox() {
  QDialog* box = nullptr;
  for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
    if (dialog->isVisible()) box = dialog;
  }
  if (box == nullptr) return;
  box->raise();
  box->activateWindow();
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
