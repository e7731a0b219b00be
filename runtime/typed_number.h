#pragma once
// A number being typed at the cursor of the window, key by key, as ReadValue(-1)
// reads it in every runtime: digits (at most kMaxDigits), a leading minus and
// decimal points are echoed, Backspace erases the last one (leaving a blank),
// Enter ends the entry once a digit was typed. Every other key is ignored; Esc
// is for the caller to hand to the key handler. Decimal points are kept so
// that "5.5" reads as 5.5, which a program asking for a whole number can
// refuse, instead of silently becoming 55.
#include <cstddef>
#include <optional>
#include <string>

#include "runtime/screen_model.h"

namespace rt {

class TypedNumber {
 public:
  // So many digits stay exact in a double.
  static constexpr size_t kMaxDigits = 15;

  explicit TypedNumber(ScreenModel& screen) : screen_(screen) {}

  // Takes one key code; true when it was Enter ending the entry.
  bool Key(int key);
  // Ends the entry: the cursor goes to the next row, and the text typed is
  // read as a number (no value when it is not one, such as "1.2.3" or "-").
  std::optional<double> Finish();

 private:
  void Echo(char c);
  void Erase();

  ScreenModel& screen_;
  std::string typed_;
  size_t digits_ = 0;
};

}  // namespace rt
