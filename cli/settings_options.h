#pragma once
// The batch options that set a settings file's values one by one: one option
// per line of the file ("--order 250" for its line of the order), made from
// the program's table of settings lines, so that the file, the options and
// --help say the same.
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "runtime/settings_check.h"

namespace cli {

// One option per field that names one, and --print-settings.
void AddSettingsOptions(CommandLine& line, std::span<const rt::SettingsField> fields);
// The values the given options set, by line (from 0); none after the usage
// fault was told.
std::optional<std::vector<std::pair<size_t, double>>> ReadSettingsOptions(
    const CommandLine& line, std::span<const rt::SettingsField> fields, std::ostream& err);
// The first settings option (or --print-settings) given, without "--".
std::optional<std::string> GivenSettingsOption(const CommandLine& line,
                                               std::span<const rt::SettingsField> fields);

}  // namespace cli
