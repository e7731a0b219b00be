/*
 * Turns a table of settings fields into command-line options and reads the given ones back as
 * numbers. The same table must be passed at each step, because a value is tied to its field only
 * by the index in that table. Declaring comes first, then CommandLine::Parse, then the two
 * readers.
 */
#include "cli/settings_options.h"

#include <string>

namespace cli {

void AddSettingsOptions(CommandLine& line, std::span<const rt::SettingsField> fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const rt::SettingsField& field = fields[i];
    // A field without an option name is skipped but still counted, so i + 1 remains its line
    // number in the file.
    if (field.option.empty()) continue;
    line.Value(std::string(field.option), rt::SettingsOptionArgument(field),
               "with --batch: " + std::string(field.what) + ", in place of line " +
                   std::to_string(i + 1) + " of the settings file");
  }
  line.Flag("print-settings", "with --batch: write the settings in effect (a settings file) and stop");
}

std::optional<std::vector<std::pair<size_t, double>>> ReadSettingsOptions(
    const CommandLine& line, std::span<const rt::SettingsField> fields, std::ostream& err) {
  std::vector<std::pair<size_t, double>> values;
  for (size_t i = 0; i < fields.size(); ++i) {
    const rt::SettingsField& field = fields[i];
    if (field.option.empty()) continue;
    const std::optional<std::string> text = line.Text(field.option);
    if (!text) continue;
    std::string fault;
    const std::optional<double> value = rt::SettingsOptionValue(field, *text, fault);
    if (!value) {
      line.UsageError("option '--" + std::string(field.option) + "' " + fault + ", not '" + *text + "'", err);
      // One bad value discards those already read; an empty list, by contrast, means that no
      // option was given.
      return std::nullopt;
    }
    values.emplace_back(i, *value);
  }
  return values;
}

std::optional<std::string> GivenSettingsOption(const CommandLine& line,
                                               std::span<const rt::SettingsField> fields) {
  // Table order decides which name is returned, not the order on the command line.
  for (const rt::SettingsField& field : fields)
    if (!field.option.empty() && line.Has(field.option)) return std::string(field.option);
  if (line.Has("print-settings")) return "print-settings";
  return std::nullopt;
}

}  // namespace cli
