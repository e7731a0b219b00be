#include "runtime/settings_save.h"

namespace rt {

std::optional<std::string> SaveSettingsValues(FileChannels& files, int channel,
                                              std::string_view path,
                                              std::span<const double> values) {
  bool ok = files.Open(channel, FileMode::WritingWhole, path);
  for (size_t i = 0; ok && i < values.size(); ++i) ok = files.WriteNumberLine(channel, values[i]);
  if (ok && files.Close(channel)) return std::nullopt;
  std::string reason = files.LastError(channel);
  files.Discard(channel);
  if (reason.empty()) reason = "unknown error";
  return reason;
}

}  // namespace rt
