#pragma once
// Saving a program's options: one value per line, in the number text that
// reads back exactly, as a whole file. The file then holds every value or
// stays as it was; a folder, FIFO or device in its place is refused at once
// instead of blocking.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/file_channels.h"

namespace rt {

// Nothing when saved, else the system's reason ("No space left on device").
std::optional<std::string> SaveSettingsValues(FileChannels& files, int channel,
                                              std::string_view path,
                                              std::span<const double> values);

}  // namespace rt
