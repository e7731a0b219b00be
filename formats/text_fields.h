#pragma once
// The text helpers every file reader uses: lines, comma fields and the
// number forms the files hold. Each reader says which form a field takes;
// none reads a number in its own way.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace formats {

// The lines of a text, ended by "\r\n" or "\n"; views into `text`, which must
// outlive them. A last line without its end is a line; a text that ends with
// a line end has no empty line after it.
std::vector<std::string_view> FileLines(std::string_view text);
// The text without the blanks and carriage returns around it.
std::string_view Trim(std::string_view text);
// The fields of one line, separated by "," and trimmed.
std::vector<std::string_view> TrimmedFields(std::string_view line);
// "Name,value": the value when the line starts with the name and a comma.
std::optional<std::string_view> NamedField(std::string_view line, std::string_view name);

// A whole number as the programs write one: an optional minus and decimal
// digits, nothing else (no blank, no plus, no point).
std::optional<int64_t> WholeNumber(std::string_view text);
// A whole number right-aligned in a column: blanks in front of WholeNumber.
std::optional<int64_t> PaddedWholeNumber(std::string_view text);
// A seed: decimal digits of an unsigned 64-bit number.
std::optional<uint64_t> SeedNumber(std::string_view text);
// A number written as a real ("95", or in exponent form, "1e+06", as older
// writers gave large class labels) whose value is whole and held exactly by
// a double (at most 2^53).
std::optional<int64_t> WholeRealNumber(std::string_view text);

}  // namespace formats
