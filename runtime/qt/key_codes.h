#pragma once
// The key codes the programs see: Esc 27, Enter 13, Backspace 8, Tab 9, and the
// character code of every key that types a character. Keys that type nothing
// (Shift, the arrows, function keys) have no code.
#include <optional>

class QKeyEvent;

namespace rt::qt {

std::optional<int> KeyCode(const QKeyEvent& event);

}  // namespace rt::qt
