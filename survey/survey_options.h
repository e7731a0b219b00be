#pragma once
// Tarnquist's options: the working values of the options dialog (what the
// dialog shows and edits and what "Retention.ini" stores, before any
// correction) and the table that declares each of them once.
#include <cstdint>
#include <string_view>

#include "dialog/options_table.h"
#include "dialog/shared_rows.h"

namespace survey {

inline constexpr std::string_view kSettingsFileName = "Retention.ini";
inline constexpr int kSettingsChannel = 3;
inline constexpr int32_t kMinOrder = 3, kMaxOrder = 250;

struct SurveyOptions {
  int32_t NumbersChoice = 3;  // 1 random, 2 distinct, 3 consecutive
  int32_t MagicChoice = 0;    // bit set: 1 rows, 2 columns, 4 diagonals
  int32_t LakeChoice = 0;     // 1: lake ring
  double OrderEntry = 15;
  double LowEntry = 1;
  double HighEntry = 225;
  double CountEntry = 10000;
  int32_t ShowChoice = 2;     // bit set: 1 minima, 2 maxima
  int32_t FilesChoice = 0;    // bit set: 1 squares file, 2 retention data file
  int32_t SaveChoice = 0;     // never stored
  int32_t ButtonChoice = 1;   // 1 Ok, 2 Cancel; never stored
};

inline constexpr dialog::OptionRow<SurveyOptions> kOptionRows[] = {
    dialog::NumbersRow<SurveyOptions>(),
    dialog::MagicLinesRow<SurveyOptions>(),
    dialog::CheckGroup("Lake?", &SurveyOptions::LakeChoice,
                       {"the lake choice (0 no, 1 yes)", 0, 1, true, "lake", "no|yes"}),
    dialog::OrderRow<SurveyOptions>(kMinOrder, kMaxOrder),
    dialog::LowestNumberRow<SurveyOptions>(),
    dialog::HighestNumberRow<SurveyOptions>(),
    dialog::SquareCountRow<SurveyOptions>(),
    dialog::CheckGroup("Show squares?|minima|maxima", &SurveyOptions::ShowChoice,
                       {"the squares to show (0 none, 1 minima, 2 maxima, 3 both)", 0, 3, true, "show",
                        "none|minima|maxima|both"}),
    dialog::CheckGroup("Create files?|squares (min, max)|retention data", &SurveyOptions::FilesChoice,
                       {"the files to create (0 none, 1 squares, 2 retention data, 3 both)", 0, 3, true,
                        "files", "none|squares|data|both"}),
    dialog::SaveRow<SurveyOptions>(),
    dialog::ButtonsRow<SurveyOptions>(),
};

// Halves round to the even neighbour (an entered 2.5 gives 2); the runtime
// runs its event routine 100 times after the dialog closes.
inline constexpr dialog::OptionsTable<SurveyOptions> kOptionsTable{
    .title = "Water Retention Options", .settingsFile = kSettingsFileName, .rows = kOptionRows,
    .rounding = dialog::Rounding::HalfToEven, .afterCloseRounds = 100, .settingsChannel = kSettingsChannel};

// Nearest integer of an entered real by the table's rounding, limited to lo..hi.
inline int64_t RoundClamped(double value, int64_t lo, int64_t hi) {
  return dialog::RoundClamped(value, lo, hi, kOptionsTable.rounding);
}

}  // namespace survey
