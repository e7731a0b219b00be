/*
 * Translates a key event into a program key code, matching the named keys first so that their
 * codes do not depend on the event's text.
 */
#include "runtime/qt/key_codes.h"

#include <QKeyEvent>

namespace rt::qt {

std::optional<int> KeyCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    default: break;
  }
  const QString text = event.text();
  if (text.isEmpty()) return std::nullopt;
  // Only the first UTF-16 unit counts: "A" gives 65.
  return static_cast<int>(text.at(0).unicode());
}

}  // namespace rt::qt
