#pragma once
// One line of a program's settings file as its options table declares it:
// what it holds, its range, and the batch option that sets it.
#include <string_view>

namespace dialog {

// One line of a settings file, as a run that cannot ask checks it.
struct SettingsField {
  std::string_view what;  // "the order"
  double lo, hi;
  bool whole;
  // The batch option that sets the value in place of the file's line
  // ("order"), and the words it takes: one for each of lo, lo + 1, ...
  // ("random|distinct|consecutive"), or with `bits` one for each bit 1, 2,
  // 4, ... of a sum, joined by commas ("rows|columns|diagonals"; "none" for
  // 0). Without words the option takes a number.
  std::string_view option = {};
  std::string_view words = {};
  bool bits = false;
};

}  // namespace dialog
