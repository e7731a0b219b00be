#pragma once
// For tests on the Qt runtime: the box or dialog on the screen. The runtime
// shows them without Qt's modality (so that the program window still hears
// its close button), so they are found among the shown windows instead.
#include <QApplication>
#include <QWidget>

namespace test_support {

// The window of type W shown last, or null.
template <class W>
W* ShownWindow() {
  W* found = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<W*>(widget); window != nullptr && window->isVisible()) {
      found = window;
    }
  }
  return found;
}

}  // namespace test_support
