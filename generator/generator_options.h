#pragma once
// Morvane's options: the working values of the options dialog (as the dialog
// shows them and "Morvane.ini" stores them, before any correction) and the
// table that declares each of them once.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/square_options.h"
#include "dialog/options_table.h"
#include "dialog/shared_rows.h"

namespace generator {

inline constexpr int32_t kMinOrder = 3, kMaxOrder = 1000;

struct OptionEntries {
  int32_t NumbersChoice = 3;    // 1 random, 2 distinct, 3 consecutive
  int32_t MagicChoice = 7;      // bits: 1 rows, 2 columns, 4 diagonals
  double OrderEntry = 25;
  double LowEntry = 1;
  double HighEntry = 625;
  double CountEntry = 100;
  int32_t SeparatorChoice = 2;  // 1 comma, 2 semicolon
  int32_t SaveChoice = 0;       // 1: "Save options?" ticked (never stored)
  int32_t ButtonChoice = 1;     // 1 Ok, 2 Cancel
};

// What the options give a run: the square's options, the squares to write and
// the separator of the square file.
struct DerivedRun {
  core::SquareOptions Square;
  int64_t SquareCount = 0;
  std::string Separator = ";";
};

inline constexpr dialog::OptionRow<OptionEntries> kOptionRows[] = {
    dialog::NumbersRow<OptionEntries>(),
    dialog::MagicLinesRow<OptionEntries>(),
    dialog::OrderRow<OptionEntries>(kMinOrder, kMaxOrder),
    dialog::LowestNumberRow<OptionEntries>(),
    dialog::HighestNumberRow<OptionEntries>(),
    dialog::SquareCountRow<OptionEntries>(),
    dialog::OptionGroup("Separator?|, (colon)|; (semicolon)", &OptionEntries::SeparatorChoice,
                        {"the separator (1 comma, 2 semicolon)", 1, 2, true, "separator", "comma|semicolon"}),
    dialog::SaveRow<OptionEntries>(),
    dialog::ButtonsRow<OptionEntries>(),
};

// Halves round away from zero (an entered 2.5 gives 3).
inline constexpr dialog::OptionsTable<OptionEntries> kOptionsTable{
    .title = "Square Generator Options", .settingsFile = "Morvane.ini", .rows = kOptionRows,
    .rounding = dialog::Rounding::HalfAwayFromZero, .alertButton = "  OK  "};

}  // namespace generator
