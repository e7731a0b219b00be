#include "runtime/settings_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

std::vector<std::string_view> Words(std::string_view words) {
  std::vector<std::string_view> list;
  while (!words.empty()) {
    const size_t bar = words.find('|');
    list.push_back(words.substr(0, bar));
    words = bar == std::string_view::npos ? std::string_view() : words.substr(bar + 1);
  }
  return list;
}

}  // namespace

std::optional<double> SettingsOptionValue(const SettingsField& field, std::string_view text,
                                          std::string& fault) {
  const std::vector<std::string_view> words = Words(field.words);
  if (words.empty()) {
    const std::optional<double> value = TextValue(text);
    if (value && (!field.whole || *value == std::floor(*value)) && *value >= field.lo && *value <= field.hi)
      return value;
    fault = std::string("expects ") + (field.whole ? "a whole number" : "a number") + " from " +
            RealText(field.lo) + " to " + RealText(field.hi);
    return std::nullopt;
  }
  std::string list;
  for (size_t i = 0; i < words.size(); ++i)
    list += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
  if (!field.bits) {
    const auto at = std::find(words.begin(), words.end(), text);
    if (at != words.end()) return field.lo + static_cast<double>(at - words.begin());
    fault = "expects " + list;
    return std::nullopt;
  }
  if (text == "none") return 0.0;
  double sum = 0;
  std::vector<bool> taken(words.size(), false);
  for (std::string_view rest = text;;) {
    const size_t comma = rest.find(',');
    const auto at = std::find(words.begin(), words.end(), rest.substr(0, comma));
    const size_t bit = static_cast<size_t>(at - words.begin());
    if (at == words.end() || taken[bit]) {
      fault = "expects none or some of " + list + " joined by commas";
      return std::nullopt;
    }
    taken[bit] = true;
    sum += std::ldexp(1.0, static_cast<int>(bit));
    if (comma == std::string_view::npos) return sum;
    rest = rest.substr(comma + 1);
  }
}

std::string SettingsOptionArgument(const SettingsField& field) {
  if (field.words.empty()) return "N";
  if (!field.bits) return std::string(field.words);
  std::string text(field.words);
  std::replace(text.begin(), text.end(), '|', ',');
  return text + "|none";
}

std::string SettingsText(std::span<const double> values) {
  std::string text;
  for (const double value : values) text += RealText(value) + std::string(FileChannels::kLineEnd);
  return text;
}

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
