#pragma once
// A program's settings file, reader beside writer: one number per line, in
// the order of the program's options table. The window programs read it
// leniently (the values before the first bad line count, the rest keep their
// defaults) and save it whole; runs that cannot ask read it strictly: every
// value must be present, a number, whole where a choice or count is meant,
// and in its range, and the first fault is told as "line N: expected ...,
// found ...".
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/settings_field.h"
#include "runtime/console/console_runtime.h"
#include "runtime/file_channels.h"
#include "runtime/runtime.h"

namespace dialog {

// The window's reading: up to `count` values from the file, ending silently
// at the first line that is missing, no number or NaN. No file: no values.
std::vector<double> ReadSettingsValues(rt::Runtime& rt, int channel, std::string_view path,
                                       size_t count);

// Reads one value per line from the open channel into values[i] for each
// field. Returns the fault of the first bad line, or nothing when all are good.
std::optional<std::string> ReadCheckedSettings(rt::FileChannels& files, int channel,
                                               std::span<const SettingsField> fields,
                                               std::span<double> values);
// The batch run's reading of the file at `path`: false after a missing or
// bad file was told ("bad settings file F, line N: ...").
bool ReadBatchSettings(rt::ConsoleRuntime& console, const std::string& path, int channel,
                       std::span<const SettingsField> fields, std::span<double> values);

// Saves the values as a whole file, one per line in the number text that
// reads back exactly: the file then holds every value or stays as it was,
// and a folder, FIFO or device in its place is refused at once instead of
// blocking. Nothing when saved, else the system's reason ("No space left on
// device").
std::optional<std::string> SaveSettingsValues(rt::FileChannels& files, int channel,
                                              std::string_view path,
                                              std::span<const double> values);
// A settings file of these values, as the window programs save it.
std::string SettingsText(std::span<const double> values);

}  // namespace dialog
