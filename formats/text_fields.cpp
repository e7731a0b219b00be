/*
 * Splits file text into lines and comma fields and turns single fields into numbers. The splitters
 * copy no characters: their results are views into the caller's text. The number readers give
 * nothing unless the whole field fits, so a caller never gets a partly read value.
 */
#include "formats/text_fields.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "runtime/numbers.h"

namespace formats {
namespace {

// The whole text read by std::from_chars, or nothing.
template <typename Number>
std::optional<Number> AllDigits(std::string_view text) {
  Number value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops without an error at the first character it cannot use, so "12a" yields 12 and
  // only the comparison with end refuses it. A number too large for the type is reported in ec.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string_view> FileLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> TrimmedFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(
        Trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    // Empty fields are kept: "a,,b" gives three, and an empty line gives one.
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

std::optional<std::string_view> NamedField(std::string_view line, std::string_view name) {
  // The size test also makes line[name.size()] a valid index. "Order," gives an empty value,
  // "Order" alone gives nothing.
  if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ',')
    return std::nullopt;
  return line.substr(name.size() + 1);
}

std::optional<int64_t> WholeNumber(std::string_view text) { return AllDigits<int64_t>(text); }

std::optional<int64_t> PaddedWholeNumber(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  return WholeNumber(text);
}

std::optional<uint64_t> SeedNumber(std::string_view text) { return AllDigits<uint64_t>(text); }

std::optional<int64_t> WholeRealNumber(std::string_view text) {
  const std::optional<double> value = rt::TextValue(text);
  constexpr double kExact = 9007199254740992.0;  // 2^53
  // "1e+06" passes as 1000000 and "2.5" fails the floor test. Above 2^53 a double skips whole
  // numbers, so the result could differ from the text; the bound also keeps the cast in range.
  if (!value || *value != std::floor(*value) || std::fabs(*value) > kExact) return std::nullopt;
  return static_cast<int64_t>(*value);
}

}  // namespace formats
