#include "formats/last_square.h"

#include "formats/squares_file.h"
#include "formats/text_fields.h"
#include "runtime/file_channels.h"

namespace formats {

std::optional<LastSquare> ParseLastSquare(std::string_view text) {
  // Lines and fields are trimmed: a square edited by hand may carry blanks
  // around its numbers.
  std::vector<std::string_view> lines = FileLines(text);
  for (std::string_view& line : lines) line = Trim(line);
  if (lines.empty()) return std::nullopt;
  const std::vector<std::string_view> head = TrimmedFields(lines[0]);
  if (head.size() != 2 || head[0] != "Order") return std::nullopt;
  const std::optional<int64_t> order = WholeNumber(head[1]);
  if (!order || *order < 3 || *order > 1000) return std::nullopt;
  const int32_t n = static_cast<int32_t>(*order);

  // The last block: its name line, its retention, then n rows of an empty
  // field and n numbers.
  size_t block = lines.size();
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i] == "max" || lines[i] == "min") {
      block = i;
      break;
    }
  }
  if (block + 2 + static_cast<size_t>(n) > lines.size()) return std::nullopt;
  LastSquare square;
  square.Order = n;
  square.Cells.assign(static_cast<size_t>(n) * n + 1, 0);
  for (int32_t r = 1; r <= n; ++r) {
    const std::vector<std::string_view> fields =
        TrimmedFields(lines[block + 1 + static_cast<size_t>(r)]);
    if (fields.size() != static_cast<size_t>(n) + 1 || !fields[0].empty()) return std::nullopt;
    for (int32_t c = 1; c <= n; ++c) {
      const std::optional<int64_t> value = WholeNumber(fields[static_cast<size_t>(c)]);
      if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
      square.Cells[static_cast<size_t>((r - 1) * n + c)] = static_cast<int32_t>(*value);
    }
  }
  return square;
}

std::optional<LastSquare> ReadLastSquare(const std::string& path) {
  // A regular file only, read with a bound: a FIFO or device is refused at once.
  std::string reason;
  const std::optional<std::string> text = rt::ReadWholeFile(path, kMaxSquaresFileBytes, reason);
  if (!text) return std::nullopt;
  return ParseLastSquare(*text);
}

}  // namespace formats
