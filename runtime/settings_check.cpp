#include "runtime/settings_check.h"

#include <cmath>

#include "runtime/numbers.h"

namespace rt {
namespace {

// The line that the channel's reason quotes, its unprintable bytes (a binary
// file's) shown as '?', after " in ", or nothing when no line is quoted.
std::string QuotedLine(std::string_view reason) {
  const size_t open = reason.find('"');
  if (open == std::string_view::npos) return {};
  std::string text = " in \"";
  for (const char c : reason.substr(open + 1)) text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  if (!text.ends_with('"')) text.push_back('"');
  return text;
}

}  // namespace

std::optional<std::string> ReadCheckedSettings(FileChannels& files, int channel,
                                               std::span<const SettingsField> fields,
                                               std::span<double> values) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const SettingsField& field = fields[i];
    const std::string expected = "line " + IntText(static_cast<int64_t>(i + 1)) + ": expected " +
                                 std::string(field.what) + ", " +
                                 (field.whole ? "a whole number" : "a number") + " from " +
                                 RealText(field.lo) + " to " + RealText(field.hi) + ", found ";
    const std::optional<double> value = files.ReadValue(channel);
    if (!value) {
      const std::string reason = files.LastError(channel);
      if (reason == "end of file") return expected + "the end of the file";
      return expected + "no number" + QuotedLine(reason);
    }
    if ((field.whole && *value != std::floor(*value)) || *value < field.lo || *value > field.hi)
      return expected + RealText(*value);
    values[i] = *value;
  }
  return std::nullopt;
}

}  // namespace rt
