#pragma once
// The working values of Tarnquist's options dialog: what the dialog shows and
// edits and what "Retention.ini" stores, before any correction.
#include <cstdint>
#include <string_view>

namespace survey {

inline constexpr std::string_view kSettingsFileName = "Retention.ini";
inline constexpr int kSettingsChannel = 3;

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

// Nearest integer of a real (a half to the even neighbour), limited to
// lo..hi before the conversion so that no value (1e300, -inf) converts out of
// range. NaN counts as 0, the value of a text that is no number.
int64_t RoundClamped(double value, int64_t lo, int64_t hi);

}  // namespace survey
