#pragma once
// Events that the widgets record while Qt dispatches its own events. The
// runtime hands them to the program's handlers later, from ProcessEvents,
// WaitEvent or WaitDialogEvent, so program code never runs inside Qt's
// event dispatch.
#include <deque>

namespace rt::qt {

struct WindowEvent {
  enum class Kind { Key, Click, Close, Resize };
  Kind kind;
  int key = 0;            // Key: the program's key code
  double x = 0, y = 0;    // Click: position on the canvas
};

struct DialogEvent {
  int message;  // 273: a command
  int command;  // button identifier, 2 for cancel, or the identifier of the control
};

struct EventQueue {
  std::deque<WindowEvent> window;
  std::deque<DialogEvent> dialog;
};

}  // namespace rt::qt
