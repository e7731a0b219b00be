/*
 * Turns a ProgressCount and the elapsed seconds into text, holding no state between calls.
 * ProgressBarText and ProgressLineText build their own layouts but share Percent for the share
 * done and RateAndTimeLeft for the speed and remaining time, which in turn formats its estimate
 * with DurationText.
 */
#include "runtime/console/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/numbers.h"

namespace rt {
namespace {

int Percent(ProgressCount count) {
  // An empty job counts as complete, which also avoids dividing by zero.
  if (count.total <= 0) return 100;
  const double share = static_cast<double>(count.done) / static_cast<double>(count.total);
  // The cast cuts the fraction off: 9999 of 10000 gives 99, not 100.
  return static_cast<int>(std::clamp(share, 0.0, 1.0) * 100.0);
}

// ", 1234 squares/s, 0:05 left" (the words as given), empty before any time
// has passed or any square is done.
std::string RateAndTimeLeft(ProgressCount count, double seconds, const char* rateUnit,
                            const char* separator) {
  // Both divisions below rely on this: the rate divides by seconds, the time left by the rate.
  if (seconds <= 0 || count.done <= 0) return {};
  const double rate = static_cast<double>(count.done) / seconds;
  // A count that has passed its total leaves 0, not a negative time.
  const int64_t left = std::max<int64_t>(count.total - count.done, 0);
  std::string text(separator);
  // Below one per second a whole number would read 0: two digits of the rate then.
  if (rate >= 1) {
    text += IntText(static_cast<int64_t>(std::llround(rate)));
  } else {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2g", rate);
    text += digits;
  }
  text += rateUnit;
  text += separator;
  text += DurationText(static_cast<double>(left) / rate);
  text += " left";
  return text;
}

}  // namespace

std::string DurationText(double seconds) {
  // Rounded up, so a remaining fraction of a second doesn't read as 0:00; 59.2 becomes 60 and
  // prints as "1:00".
  const int64_t whole = seconds > 0 ? static_cast<int64_t>(std::ceil(seconds)) : 0;
  char text[48];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
  }
  return text;
}

std::string ProgressBarText(ProgressCount count, double seconds, int barWidth) {
  const int percent = Percent(count);
  // Percent stays within 0 to 100, so neither run of characters gets a negative length: 35 at
  // width 20 gives 7 '#' and 13 dots.
  const int filled = percent * barWidth / 100;
  std::string text(1, '[');
  text.append(static_cast<size_t>(filled), '#');
  text.append(static_cast<size_t>(barWidth - filled), '.');
  text += "] ";
  char share[8];
  std::snprintf(share, sizeof share, "%3d%%", percent);
  text += share;
  text += "  ";
  text += IntText(count.done);
  text += '/';
  text += IntText(count.total);
  text += ' ';
  text += count.unit;
  text += RateAndTimeLeft(count, seconds, "/s", "  ");
  if (count.squares >= 0) {
    text += "  ";
    text += IntText(count.squares);
    text += " squares";
  }
  return text;
}

std::string ProgressLineText(ProgressCount count, double seconds) {
  std::string text = IntText(count.done);
  text += " of ";
  text += IntText(count.total);
  text += ' ';
  text += count.unit;
  text += " (";
  text += IntText(Percent(count));
  text += "%)";
  // The line form repeats the unit in its rate, as in " pieces/s".
  std::string rateUnit = " ";
  rateUnit += count.unit;
  rateUnit += "/s";
  text += RateAndTimeLeft(count, seconds, rateUnit.c_str(), ", ");
  if (count.squares >= 0) {
    text += ", ";
    text += IntText(count.squares);
    text += " squares so far";
  }
  return text;
}

}  // namespace rt
