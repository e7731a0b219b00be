#include "runtime/system_info.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <ctime>

namespace rt {

namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

double FreeBytesOfCurrentFolder() {
  struct statvfs info{};
  if (statvfs(".", &info) != 0) return 0;
  return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
}

std::string LocalDateText(char separator) {
  const std::tm t = LocalNow();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", t.tm_year + 1900, separator, t.tm_mon + 1,
                separator, t.tm_mday);
  return text;
}

std::string LocalTimeText() {
  const std::tm t = LocalNow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

}  // namespace rt
