/*
 * Turns settings fields into command-line options and the texts given for them back into numbers.
 * A field's words decide how its option reads: a plain number, one word of a list, or several
 * words added up as bits. The results are paired with the field's position, which the batch load
 * uses as an index into the file's values. A text that does not fit becomes a usage error and ends
 * the reading.
 */
#include "dialog/settings_options.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/numbers.h"

namespace dialog {
namespace {

// Splits at '|'; an empty text gives an empty list, which callers take to mean that the option
// wants a number.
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
    const std::optional<double> value = rt::TextValue(text);
    // Written as >= and <= so that NaN, for which both are false, is refused.
    if (value && (!field.whole || *value == std::floor(*value)) && *value >= field.lo && *value <= field.hi)
      return value;
    fault = std::string("expects ") + (field.whole ? "a whole number" : "a number") + " from " +
            rt::RealText(field.lo) + " to " + rt::RealText(field.hi);
    return std::nullopt;
  }
  std::string list;
  // Joins the words for the message: "random, distinct or consecutive".
  for (size_t i = 0; i < words.size(); ++i)
    list += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
  if (!field.bits) {
    const auto at = std::find(words.begin(), words.end(), text);
    // The word's place counts from lo: with lo 1, "distinct" at place 1 of
    // "random|distinct|consecutive" gives 2. The result is not held against hi, so a field must
    // list no more words than its range has values.
    if (at != words.end()) return field.lo + static_cast<double>(at - words.begin());
    fault = "expects " + list;
    return std::nullopt;
  }
  if (text == "none") return 0.0;
  double sum = 0;
  // Without this a repeated word would add up to another one's value: "rows,rows" would be 1 + 1 =
  // 2, which is columns.
  std::vector<bool> taken(words.size(), false);
  // Takes one word per round, in whatever order they come: "rows,diagonals" gives 1 + 4 = 5. A
  // trailing comma leaves an empty last word, which is not in the list and so is a fault.
  for (std::string_view rest = text;;) {
    const size_t comma = rest.find(',');
    const auto at = std::find(words.begin(), words.end(), rest.substr(0, comma));
    const size_t bit = static_cast<size_t>(at - words.begin());
    // The end test has to come first, since for an unknown word `bit` lies one past the end of
    // `taken`.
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


void AddSettingsOptions(cli::CommandLine& line, std::span<const SettingsField> fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const SettingsField& field = fields[i];
    if (field.option.empty()) continue;
    // The help counts lines from 1, while ReadSettingsOptions pairs its values with positions from
    // 0.
    line.Value(std::string(field.option), SettingsOptionArgument(field),
               "with --batch: " + std::string(field.what) + ", in place of line " +
                   std::to_string(i + 1) + " of the settings file");
  }
  line.Flag("print-settings", "with --batch: write the settings in effect (a settings file) and stop");
}

std::optional<std::vector<std::pair<size_t, double>>> ReadSettingsOptions(
    const cli::CommandLine& line, std::span<const SettingsField> fields, std::ostream& err) {
  // An empty list means that no settings option was given; nullopt means that a fault was told.
  std::vector<std::pair<size_t, double>> values;
  for (size_t i = 0; i < fields.size(); ++i) {
    const SettingsField& field = fields[i];
    if (field.option.empty()) continue;
    const std::optional<std::string> text = line.Text(field.option);
    if (!text) continue;
    std::string fault;
    const std::optional<double> value = SettingsOptionValue(field, *text, fault);
    if (!value) {
      line.UsageError("option '--" + std::string(field.option) + "' " + fault + ", not '" + *text + "'", err);
      return std::nullopt;
    }
    values.emplace_back(i, *value);
  }
  return values;
}

std::optional<std::string> GivenSettingsOption(const cli::CommandLine& line,
                                               std::span<const SettingsField> fields) {
  // Goes by the fields' order, not by the order in which the options were typed.
  for (const SettingsField& field : fields)
    if (!field.option.empty() && line.Has(field.option)) return std::string(field.option);
  if (line.Has("print-settings")) return "print-settings";
  return std::nullopt;
}

}  // namespace dialog
