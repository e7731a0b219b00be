#pragma once
// The options rows that the programs' tables share, for an options value with
// the members of these names: the kind of numbers, the magic lines, the
// order, the lowest and highest number and the number of squares (Tarnquist
// and Morvane), the "Save options?" box and the buttons (every program).
#include <cstdint>

#include "dialog/options_table.h"

namespace dialog {

template <class O>
constexpr OptionRow<O> NumbersRow() {
  return OptionGroup("Numbers?|random|distinct|consecutive", &O::NumbersChoice,
                     {"the kind of numbers (1 random, 2 distinct, 3 consecutive)", 1, 3, true, "numbers",
                      "random|distinct|consecutive"});
}
template <class O>
constexpr OptionRow<O> MagicLinesRow() {
  return CheckGroup("Magic?|rows|columns|diagonals", &O::MagicChoice,
                    {"the magic lines (0 none, or 1 rows + 2 columns + 4 diagonals)", 0, 7, true, "magic",
                     "rows|columns|diagonals", true});
}
template <class O>
constexpr OptionRow<O> OrderRow(int32_t lo, int32_t hi) {
  return NumberField("Order:", &O::OrderEntry, {"the order", double(lo), double(hi), true, "order"});
}
// The lowest and the highest number lie in int32's positive range; the count
// of squares up to a block inside int64, so that a run's last block ends
// inside it.
template <class O>
constexpr OptionRow<O> LowestNumberRow() {
  return NumberField("Lowest number:", &O::LowEntry, {"the lowest number", 0, 2147483647.0, true, "from"});
}
template <class O>
constexpr OptionRow<O> HighestNumberRow() {
  return NumberField("Highest number:", &O::HighEntry, {"the highest number", 0, 2147483647.0, true, "to"});
}
template <class O>
constexpr OptionRow<O> SquareCountRow() {
  return NumberField("How many squares?", &O::CountEntry,
                     {"the number of squares", 1, 9223372036854774784.0, true, "count"});
}
// Never stored: unticked at every start.
template <class O>
constexpr OptionRow<O> SaveRow() {
  return CheckGroup("Save options?", &O::SaveChoice);
}
template <class O>
constexpr OptionRow<O> ButtonsRow() {
  return {.item = Item::Buttons, .description = "Ok|Cancel", .choice = &O::ButtonChoice};
}

}  // namespace dialog
