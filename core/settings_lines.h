#pragma once
// The lines that Tarnquist's and Morvane's settings files share, each with its
// range and the batch option that sets it: the kind of numbers, the magic
// lines, the lowest and highest number, and the number of squares.
#include "runtime/settings_check.h"

namespace core {

inline constexpr rt::SettingsField kNumbersLine{
    "the kind of numbers (1 random, 2 distinct, 3 consecutive)", 1, 3, true, "numbers",
    "random|distinct|consecutive"};
inline constexpr rt::SettingsField kMagicLinesLine{
    "the magic lines (0 none, or 1 rows + 2 columns + 4 diagonals)", 0, 7, true, "magic",
    "rows|columns|diagonals", true};
inline constexpr rt::SettingsField kLowestNumberLine{"the lowest number", 0, 2147483647.0, true, "from"};
inline constexpr rt::SettingsField kHighestNumberLine{"the highest number", 0, 2147483647.0, true, "to"};
// Up to a block inside int64, so that the last block of a run ends inside it.
inline constexpr rt::SettingsField kSquareCountLine{"the number of squares", 1, 9223372036854774784.0,
                                                    true, "count"};

}  // namespace core
