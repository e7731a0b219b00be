/*
 * Reads and writes settings files of one number per line, leniently for a window program and
 * strictly for a batch run. The lenient reader hands back as many good values as it got, and the
 * caller's defaults stand for the rest. The strict reader holds each line against its field and
 * stops at the first fault, which the batch wrapper prints. A save counts only once its channel
 * has closed without error.
 */
#include "dialog/settings_file.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "runtime/numbers.h"

namespace dialog {
namespace {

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

std::vector<double> ReadSettingsValues(rt::Runtime& rt, int channel, std::string_view path,
                                       size_t count) {
  std::vector<double> values;
  if (!rt.FileExists(path)) return values;
  if (rt.OpenFile(channel, rt::FileMode::Reading, path)) {
    while (values.size() < count) {
      const std::optional<double> value = rt.ReadValue(channel);
      // NaN must end the reading too: passed on, SetStoredValues would turn it into 0 for a choice
      // instead of leaving the default.
      if (!value || std::isnan(*value)) break;
      values.push_back(*value);
    }
  }
  rt.CloseFile(channel);
  return values;
}

std::optional<std::string> ReadCheckedSettings(rt::FileChannels& files, int channel,
                                               std::span<const SettingsField> fields,
                                               std::span<double> values) {
  // `values` needs at least as many places as there are fields. Lines after the last field are not
  // looked at, and values read before a fault stay overwritten.
  for (size_t i = 0; i < fields.size(); ++i) {
    const SettingsField& field = fields[i];
    const std::string expected = "line " + rt::IntText(static_cast<int64_t>(i + 1)) + ": expected " +
                                 std::string(field.what) + ", " +
                                 (field.whole ? "a whole number" : "a number") + " from " +
                                 rt::RealText(field.lo) + " to " + rt::RealText(field.hi) + ", found ";
    const std::optional<double> value = files.ReadValue(channel);
    if (!value) {
      const std::string reason = files.LastError(channel);
      if (reason == "end of file") return expected + "the end of the file";
      return expected + "no number" + QuotedLine(reason);
    }
    // Both ends of the range are allowed. A whole field refuses 2.5 because its floor is 2.
    if ((field.whole && *value != std::floor(*value)) || *value < field.lo || *value > field.hi)
      return expected + rt::RealText(*value);
    values[i] = *value;
  }
  return std::nullopt;
}

bool ReadBatchSettings(rt::ConsoleRuntime& console, const std::string& path, int channel,
                       std::span<const SettingsField> fields, std::span<double> values) {
  if (!console.FileExists(path) || !console.OpenFile(channel, rt::FileMode::Reading, path)) {
    // The error_code overload keeps exists() from throwing while the reason is being worked out.
    std::error_code ignored;
    const std::string reason = console.FileExists(path)                   ? console.Files().LastError(channel)
                               : std::filesystem::exists(path, ignored) ? "not a regular file"
                                                                         : "no such file";
    // Closed only after LastError was asked, and also when the opening failed.
    console.CloseFile(channel);
    console.Complain("cannot read the settings file " + path + ": " + reason);
    return false;
  }
  const std::optional<std::string> fault = ReadCheckedSettings(console.Files(), channel, fields, values);
  console.CloseFile(channel);
  if (!fault) return true;
  console.Complain("bad settings file " + path + ", " + *fault);
  return false;
}

std::optional<std::string> SaveSettingsValues(rt::FileChannels& files, int channel,
                                              std::string_view path,
                                              std::span<const double> values) {
  bool ok = files.Open(channel, rt::FileMode::WritingWhole, path);
  for (size_t i = 0; ok && i < values.size(); ++i) ok = files.WriteNumberLine(channel, values[i]);
  // Closing is part of the save: if it fails, the reason is reported and the file discarded just
  // as after a failed write.
  if (ok && files.Close(channel)) return std::nullopt;
  std::string reason = files.LastError(channel);
  files.Discard(channel);
  if (reason.empty()) reason = "unknown error";
  return reason;
}

std::string SettingsText(std::span<const double> values) {
  std::string text;
  // Uses the file channels' own line end, so that printed settings match a saved file.
  for (const double value : values) text += rt::RealText(value) + std::string(rt::FileChannels::kLineEnd);
  return text;
}

}  // namespace dialog
