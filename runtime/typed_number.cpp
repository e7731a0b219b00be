#include "runtime/typed_number.h"

#include <string_view>

#include "runtime/numbers.h"

namespace rt {

namespace {
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
}  // namespace

bool TypedNumber::Key(int key) {
  if (key >= '0' && key <= '9') {
    if (digits_ < kMaxDigits) {
      Echo(static_cast<char>(key));
      ++digits_;
    }
  } else if ((key == '-' && typed_.empty()) || key == '.') {
    Echo(static_cast<char>(key));
  } else if (key == kBackspace && !typed_.empty()) {
    Erase();
  } else if (key == kEnter && digits_ > 0) {
    return true;
  }
  return false;
}

std::optional<double> TypedNumber::Finish() {
  screen_.NewLine();
  return TextValue(typed_);
}

void TypedNumber::Echo(char c) {
  typed_.push_back(c);
  screen_.Print(std::string_view(&c, 1));
}

void TypedNumber::Erase() {
  if (typed_.back() >= '0' && typed_.back() <= '9') --digits_;
  typed_.pop_back();
  const int column = screen_.CursorColumn() - 1;
  const int row = screen_.CursorRow();
  screen_.Locate(column, row);
  screen_.Print(" ");
  screen_.Locate(column, row);
}

}  // namespace rt
