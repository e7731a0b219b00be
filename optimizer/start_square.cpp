/*
 * Turns the text of a squares file into a grid of cells counted from 1. ReadStartSquare loads the
 * file up to a size bound and passes the text to ParseStartSquare, which cuts it into trimmed
 * lines, checks the order line, finds the last block and reads its rows. A misfit on the way gives
 * nullopt, but whether the numbers form a permutation is not checked here.
 */
#include "optimizer/start_square.h"

#include <charconv>

#include "runtime/file_channels.h"
#include "squareview/squares_file.h"

namespace optimizer {
namespace {

// Taking off '\r' lets files with CRLF line ends parse like those with LF. The result is a view
// into the same text, not a copy.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The fields of one line, separated by "," and trimmed.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(Trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so the test of ptr refuses "12x"
  // instead of reading 12.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<StartSquare> ParseStartSquare(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(Trim(text.substr(start, end - start)));
    start = end + 1;
  }
  if (lines.empty()) return std::nullopt;
  const std::vector<std::string_view> head = Fields(lines[0]);
  if (head.size() != 2 || head[0] != "Order") return std::nullopt;
  const std::optional<int64_t> order = Number(head[1]);
  // The upper bound also keeps n * n, at most 1000000, well inside int32_t.
  if (!order || *order < 3 || *order > 1000) return std::nullopt;
  const int32_t n = static_cast<int32_t>(*order);

  // The last block: its name line, its retention, then n rows of an empty
  // field and n numbers.
  size_t block = lines.size();
  // The test comes before the decrement, so the unsigned index reaches 0 and does not wrap.
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i] == "max" || lines[i] == "min") {
      block = i;
      break;
    }
  }
  // Also refuses a text without a block, where block is still lines.size(). With n = 3 and the
  // name at index 10, the rows are 12 to 14, so 15 lines are needed.
  if (block + 2 + static_cast<size_t>(n) > lines.size()) return std::nullopt;
  StartSquare square;
  square.Order = n;
  square.Cells.assign(static_cast<size_t>(n) * n + 1, 0);
  for (int32_t r = 1; r <= n; ++r) {
    const std::vector<std::string_view> fields = Fields(lines[block + 1 + static_cast<size_t>(r)]);
    if (fields.size() != static_cast<size_t>(n) + 1 || !fields[0].empty()) return std::nullopt;
    for (int32_t c = 1; c <= n; ++c) {
      const std::optional<int64_t> value = Number(fields[static_cast<size_t>(c)]);
      if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
      // Row by row from 1: for n = 4, row 2, column 3 goes to index 7. Index 0 stays unused.
      square.Cells[static_cast<size_t>((r - 1) * n + c)] = static_cast<int32_t>(*value);
    }
  }
  return square;
}

std::optional<StartSquare> ReadStartSquare(const std::string& path) {
  // A regular file only, read with a bound: a FIFO or device is refused at once.
  std::string reason;
  const std::optional<std::string> text = rt::ReadWholeFile(path, squareview::kMaxSquaresFileBytes, reason);
  if (!text) return std::nullopt;
  return ParseStartSquare(*text);
}

}  // namespace optimizer
