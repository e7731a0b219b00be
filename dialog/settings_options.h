#pragma once
// The batch options that set a settings file's values one by one: one option
// per line of the file ("--order 250" for its line of the order), made from
// the program's options table, so that the file, the options and --help say
// the same.
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "dialog/settings_file.h"

namespace dialog {

// One option per field that names one, and --print-settings.
void AddSettingsOptions(cli::CommandLine& line, std::span<const SettingsField> fields);
// The values the given options set, by line (from 0); none after the usage
// fault was told.
std::optional<std::vector<std::pair<size_t, double>>> ReadSettingsOptions(
    const cli::CommandLine& line, std::span<const SettingsField> fields, std::ostream& err);
// The first settings option (or --print-settings) given, without "--".
std::optional<std::string> GivenSettingsOption(const cli::CommandLine& line,
                                               std::span<const SettingsField> fields);

// The value that an option's text gives the field; none, with the fault
// ("expects random, distinct or consecutive"), when it gives none.
std::optional<double> SettingsOptionValue(const SettingsField& field, std::string_view text,
                                          std::string& fault);
// What the option takes, for its usage: "random|distinct|consecutive",
// "rows,columns,diagonals|none", or "N".
std::string SettingsOptionArgument(const SettingsField& field);

}  // namespace dialog
