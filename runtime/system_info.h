#pragma once
// Facts of the system that the runtime reports: free space, local date and time.
#include <string>

namespace rt {

// Bytes available to this user on the drive of the current folder; 0 when unknown.
double FreeBytesOfCurrentFolder();
// Local date as year, month, day with the separator: "2026-12-18".
std::string LocalDateText(char separator);
// Local 24-hour time "14:05:09".
std::string LocalTimeText();

}  // namespace rt
