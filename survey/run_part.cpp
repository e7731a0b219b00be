#include "survey/run_part.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "runtime/numbers.h"

namespace survey {
namespace {

std::optional<std::string> ReadText(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::optional<int64_t> WholeNumber(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value of the line "name,value", if the lines hold one.
std::optional<std::string> NamedValue(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines)
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ',')
      return line.substr(name.size() + 1);
  return std::nullopt;
}

// Reads one grid of n rows " ,v1,v2,...,vn" from lines[at...] into values[1..n*n].
bool ReadGrid(const std::vector<std::string>& lines, size_t& at, int n, std::vector<int32_t>& values) {
  values.assign(static_cast<size_t>(n) * n + 1, 0);
  for (int r = 1; r <= n; ++r, ++at) {
    if (at >= lines.size()) return false;
    std::string_view row = lines[at];
    if (!row.starts_with(' ')) return false;
    row.remove_prefix(1);
    for (int c = 1; c <= n; ++c) {
      if (!row.starts_with(',')) return false;
      row.remove_prefix(1);
      const size_t end = std::min(row.find(','), row.size());
      const std::optional<int64_t> value = WholeNumber(row.substr(0, end));
      if (!value) return false;
      values[static_cast<size_t>((r - 1) * n + c)] = static_cast<int32_t>(*value);
      row.remove_prefix(end);
    }
    if (!row.empty()) return false;
  }
  return true;
}

// One "min" or "max" block: its retention, the square and its depths.
bool ReadBlock(const std::vector<std::string>& lines, size_t& at, std::string_view name, int n,
               int64_t& retention, std::vector<int32_t>& cells, std::vector<int32_t>& levels) {
  if (at + 1 >= lines.size() || lines[at] != name) return false;
  const std::optional<int64_t> value = WholeNumber(lines[at + 1]);
  if (!value) return false;
  retention = *value;
  at += 2;
  std::vector<int32_t> depths;
  if (!ReadGrid(lines, at, n, cells) || at >= lines.size() || !lines[at].empty()) return false;
  ++at;
  if (at >= lines.size() || lines[at] != "water") return false;
  ++at;
  if (!ReadGrid(lines, at, n, depths) || at >= lines.size() || !lines[at].empty()) return false;
  ++at;
  levels.resize(cells.size());
  for (size_t p = 1; p < cells.size(); ++p) levels[p] = cells[p] + depths[p];
  return true;
}

bool ReadSquares(RunPart& part, std::string& error) {
  const std::optional<std::string> text = ReadText(part.SquaresFile, error);
  if (!text) return false;
  const std::vector<std::string> lines = Lines(*text);
  const HistogramData& h = part.Histogram;
  // The parameter block must be the data file's.
  size_t at = 0;
  const std::optional<std::string> data = ReadText(part.DataFile, error);
  if (!data) return false;
  const std::vector<std::string> dataLines = Lines(*data);
  while (at < dataLines.size() && at < lines.size() && lines[at] == dataLines[at] &&
         !lines[at].empty())
    ++at;
  if (at >= lines.size() || at >= dataLines.size() || !lines[at].empty() || !dataLines[at].empty()) {
    error = part.SquaresFile + ": its parameters are not those of " + part.DataFile;
    return false;
  }
  ++at;
  if (part.Squares == 0) return true;
  int64_t retention = -1;
  if (part.MinRetention < part.MaxRetention &&
      (!ReadBlock(lines, at, "min", h.Order, retention, part.MinCells, part.MinLevels) ||
       retention != part.MinRetention)) {
    error = part.SquaresFile + ": expected the minimum square of retention " +
            rt::IntText(part.MinRetention) + " after line " + std::to_string(at);
    return false;
  }
  if (!ReadBlock(lines, at, "max", h.Order, retention, part.MaxCells, part.MaxLevels) ||
      retention != part.MaxRetention) {
    error = part.SquaresFile + ": expected the maximum square of retention " +
            rt::IntText(part.MaxRetention) + " after line " + std::to_string(at);
    return false;
  }
  if (part.MinRetention == part.MaxRetention) {
    part.MinCells = part.MaxCells;
    part.MinLevels = part.MaxLevels;
  }
  return true;
}

}  // namespace

std::string RunPart::KindText() const {
  return Histogram.KindText() + (Lake ? ", with a lake" : "");
}

bool RunPart::SameKind(const RunPart& other) const {
  const HistogramData &a = Histogram, &b = other.Histogram;
  return a.Order == b.Order && a.NumberMode == b.NumberMode && a.LowNumber == b.LowNumber &&
         a.HighNumber == b.HighNumber && a.MagicLines == b.MagicLines && Lake == other.Lake;
}

std::optional<RunPart> ReadRunPart(const std::string& dataFile, const std::string& squaresFile,
                                   std::string& error) {
  RunPart part;
  part.DataFile = dataFile;
  part.SquaresFile = squaresFile;
  const std::optional<std::string> text = ReadText(dataFile, error);
  if (!text) return std::nullopt;
  std::string fault;
  std::optional<HistogramData> histogram = ParseHistogramData(*text, fault);
  if (!histogram) {
    error = dataFile + ", " + fault;
    return std::nullopt;
  }
  part.Histogram = std::move(*histogram);

  const std::vector<std::string> lines = Lines(*text);
  // A census holds every square of its kind: merged with anything it would
  // count squares twice.
  if (const auto census = NamedValue(lines, "Census")) {
    error = dataFile + " is a census of all squares of its kind (" + *census +
            "), complete in itself: it cannot be merged with surveys or other censuses";
    return std::nullopt;
  }
  const auto squares = NamedValue(lines, "Squares"), total = NamedValue(lines, "Total"),
             minimum = NamedValue(lines, "Minimum"), maximum = NamedValue(lines, "Maximum"),
             lake = NamedValue(lines, "Lake");
  const std::optional<int64_t> count = squares ? WholeNumber(*squares) : std::nullopt;
  const std::optional<ExactTotal> sum = total ? ExactTotal::FromText(*total) : std::nullopt;
  const std::optional<int64_t> low = minimum ? WholeNumber(*minimum) : std::nullopt;
  const std::optional<int64_t> high = maximum ? WholeNumber(*maximum) : std::nullopt;
  if (!count || !sum || !low || !high || !lake || (*lake != "0" && *lake != "1") || *count < 0) {
    error = dataFile + " has no totals (Squares, Total, Minimum, Maximum, Lake after its classes); "
            "only data files written with them can be merged";
    return std::nullopt;
  }
  part.Squares = *count;
  part.Total = *sum;
  part.MinRetention = *low;
  part.MaxRetention = *high;
  part.Lake = *lake == "1" ? 1 : 0;
  if (part.Histogram.SquareCount() != part.Squares) {
    error = dataFile + ": its classes count " + rt::IntText(part.Histogram.SquareCount()) +
            " squares, its totals " + rt::IntText(part.Squares);
    return std::nullopt;
  }
  if (const auto range = NamedValue(lines, "Range")) {
    const size_t dots = range->find("..");
    const auto first = dots == std::string::npos ? std::nullopt : WholeNumber(range->substr(0, dots));
    const auto last = dots == std::string::npos ? std::nullopt : WholeNumber(range->substr(dots + 2));
    const auto seed = NamedValue(lines, "Seed");
    uint64_t seedValue = 0;
    const bool seedOk = seed && std::from_chars(seed->data(), seed->data() + seed->size(), seedValue)
                                        .ptr == seed->data() + seed->size() && !seed->empty();
    if (!first || !last || *last - *first + 1 != part.Squares || !seedOk) {
      error = dataFile + ": expected Range,A..B over its " + rt::IntText(part.Squares) +
              " squares and Seed,N";
      return std::nullopt;
    }
    part.RangeKnown = true;
    part.FirstSquare = *first;
    part.LastSquare = *last;
    part.Seed = seedValue;
  }
  if (!squaresFile.empty() && !ReadSquares(part, error)) return std::nullopt;
  return part;
}

}  // namespace survey
