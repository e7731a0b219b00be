#pragma once
// The texts of a batch run's progress on standard error: a bar redrawn in
// place when standard error is a terminal, a plain line every few seconds
// when it is a file or a pipe.
#include <cstdint>
#include <string>

namespace rt {

struct ProgressCount {
  int64_t done = 0;
  int64_t total = 0;
  const char* unit = "squares";  // what done and total count
  int64_t squares = -1;          // not -1: the squares found so far, told after the rest
};

// "[#######.............]  35%  3500/10000 squares  1234/s  0:05 left", the
// bar `barWidth` characters wide; rate and time left once time has passed.
// With another unit: "3500/10000 pieces  1234/s  0:05 left  56789 squares".
std::string ProgressBarText(ProgressCount count, double seconds, int barWidth);
// "3500 of 10000 squares (35%), 1234 squares/s, 0:05 left"; with another
// unit: "3500 of 10000 pieces (35%), 1234 pieces/s, 0:05 left, 56789 squares so far".
std::string ProgressLineText(ProgressCount count, double seconds);
// Seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string DurationText(double seconds);

}  // namespace rt
