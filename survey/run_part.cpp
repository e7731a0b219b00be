#include "survey/run_part.h"

#include <algorithm>

#include "formats/text_fields.h"
#include "retention/water_levels.h"
#include "runtime/file_channels.h"
#include "runtime/numbers.h"

namespace survey {
namespace {

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

std::optional<std::string> ReadText(const std::string& path, size_t maxBytes, std::string& error) {
  std::string reason;
  std::optional<std::string> text = rt::ReadWholeFile(path, maxBytes, reason);
  if (!text) error = "cannot read " + path + ": " + reason;
  return text;
}

std::string LineText(size_t at) { return "line " + std::to_string(at + 1); }

// What is wrong with a kept square of the run, if anything: numbers outside
// the run's range or repeated where they must be distinct, lines of the kind
// off their common sum, water levels that are not the square's.
std::optional<std::string> SquareFault(const HistogramData& kind, const std::vector<int32_t>& cells,
                                       const std::vector<int32_t>& levels, int64_t retention) {
  const int n = kind.Order;
  const auto cell = [&](int r, int c) { return int64_t{cells[static_cast<size_t>(r * n + c + 1)]}; };
  int64_t total = 0;
  for (size_t p = 1; p < cells.size(); ++p) {
    if (cells[p] < kind.LowNumber || cells[p] > kind.HighNumber)
      return "the number " + rt::IntText(cells[p]) + " is outside " + rt::IntText(kind.LowNumber) +
             ".." + rt::IntText(kind.HighNumber);
    total += cells[p];
  }
  if (kind.NumberMode >= 1) {
    std::vector<int32_t> sorted(cells.begin() + 1, cells.end());
    std::sort(sorted.begin(), sorted.end());
    const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    if (twice != sorted.end()) return "the number " + rt::IntText(*twice) + " is in it twice";
  }
  if (kind.MagicLines != 0) {
    const int64_t sum = total / n;
    bool magic = total % n == 0;
    int64_t diagonal = 0, anti = 0;
    for (int i = 0; i < n; ++i) {
      int64_t row = 0, column = 0;
      for (int j = 0; j < n; ++j) row += cell(i, j), column += cell(j, i);
      if ((kind.MagicLines & 1) && row != sum) magic = false;
      if ((kind.MagicLines & 2) && column != sum) magic = false;
      diagonal += cell(i, i), anti += cell(i, n - 1 - i);
    }
    if ((kind.MagicLines & 4) && (diagonal != sum || anti != sum)) magic = false;
    if (!magic) return std::string("its lines are not magic as the run's are");
  }
  retention::WaterLevels water;
  water.Prepare(n, static_cast<int32_t>(kind.LowNumber), static_cast<int32_t>(kind.HighNumber));
  water.ComputeWaterLevels(cells.data());
  if (!std::equal(levels.begin() + 1, levels.end(), water.WaterLevel.begin() + 1) ||
      water.SquareRetention(cells.data()) != retention)
    return "its water is not what the square holds (" + rt::IntText(water.SquareRetention(cells.data())) +
           ")";
  return std::nullopt;
}

bool ReadSquares(RunPart& part, std::string& error) {
  const std::optional<std::string> text = ReadText(part.SquaresFile, formats::kMaxSquaresFileBytes, error);
  if (!text) return false;
  const std::vector<std::string_view> lines = formats::FileLines(*text);
  const HistogramData& h = part.Histogram;
  // The parameter block must be the data file's.
  size_t at = 0;
  const std::optional<std::string> data = ReadText(part.DataFile, formats::kMaxDataFileBytes, error);
  if (!data) return false;
  const std::vector<std::string_view> dataLines = formats::FileLines(*data);
  while (at < dataLines.size() && at < lines.size() && lines[at] == dataLines[at] &&
         !lines[at].empty())
    ++at;
  if (at >= lines.size() || at >= dataLines.size() || !lines[at].empty() || !dataLines[at].empty()) {
    error = part.SquaresFile + ": its parameters are not those of " + part.DataFile;
    return false;
  }
  ++at;
  if (part.Squares > 0) {
    int64_t retention = -1;
    const size_t minAt = at;
    if (part.MinRetention < part.MaxRetention &&
        (!formats::ReadSquareBlock(lines, at, "min", h.Order, retention, part.MinCells, part.MinLevels) ||
         retention != part.MinRetention)) {
      error = part.SquaresFile + ": expected the minimum square of retention " +
              rt::IntText(part.MinRetention) + " after line " + std::to_string(at);
      return false;
    }
    const size_t maxAt = at;
    if (!formats::ReadSquareBlock(lines, at, "max", h.Order, retention, part.MaxCells, part.MaxLevels) ||
        retention != part.MaxRetention) {
      error = part.SquaresFile + ": expected the maximum square of retention " +
              rt::IntText(part.MaxRetention) + " after line " + std::to_string(at);
      return false;
    }
    if (part.MinRetention == part.MaxRetention) {
      part.MinCells = part.MaxCells;
      part.MinLevels = part.MaxLevels;
    } else if (const auto fault = SquareFault(h, part.MinCells, part.MinLevels, part.MinRetention)) {
      error = part.SquaresFile + ", the minimum square from " + LineText(minAt) + ": " + *fault;
      return false;
    }
    if (const auto fault = SquareFault(h, part.MaxCells, part.MaxLevels, part.MaxRetention)) {
      error = part.SquaresFile + ", the maximum square from " + LineText(maxAt) + ": " + *fault;
      return false;
    }
  }
  for (; at < lines.size(); ++at) {
    if (lines[at].empty()) continue;
    error = part.SquaresFile + ", " + LineText(at) + ": nothing may follow the squares";
    return false;
  }
  return true;
}

// The totals against the classes: the count, the extremes in the first and
// last class that holds squares, the exact total within what those classes
// allow, the ranges' squares.
std::optional<std::string> TotalsFault(const RunPart& part) {
  const HistogramData& h = part.Histogram;
  const int64_t counted = h.SquareCount();
  if (counted < 0) return std::string("its classes count more squares than a count holds");
  if (counted != part.Squares)
    return "its classes count " + rt::IntText(counted) + " squares, its totals " + rt::IntText(part.Squares);
  const int64_t w = h.ClassWidth;
  if (part.Squares == 0) {
    if (part.MinRetention != -1 || part.MaxRetention != -1 || !(part.Total == formats::ExactTotal()))
      return std::string("it has no squares, but a minimum, maximum or total");
    return std::nullopt;
  }
  const auto classOf = [&](int64_t retention) {
    return w == 1 ? retention : retention == 0 ? 0 : (retention + 1) / w;
  };
  const HistogramClass* first = nullptr;
  const HistogramClass* last = nullptr;
  Int128 low = 0, high = 0;
  for (const HistogramClass& c : h.Classes) {
    if (c.Count == 0) continue;
    if (!first) first = &c;
    last = &c;
    const int64_t k = c.Label / w;
    low += static_cast<Int128>(c.Count) * (w == 1 ? k : k == 0 ? 0 : k * w - 1);
    high += static_cast<Int128>(c.Count) * (w == 1 ? k : (k + 1) * w - 2);
  }
  if (part.MinRetention < 0 || part.MaxRetention < part.MinRetention ||
      classOf(part.MinRetention) * w != first->Label || classOf(part.MaxRetention) * w != last->Label)
    return "its minimum " + rt::IntText(part.MinRetention) + " and maximum " +
           rt::IntText(part.MaxRetention) + " are not in its first and last class that hold squares (" +
           rt::IntText(first->Label) + " and " + rt::IntText(last->Label) + ")";
  const Int128 total = static_cast<Int128>(static_cast<UInt128>(part.Total.HighWord()) << 64 |
                                           part.Total.LowWord());
  if (total < low || total > high)
    return "its total " + part.Total.Text() + " is not what its classes can add up to";
  int64_t inRanges = 0;
  for (const formats::SquareRange& piece : part.Pieces)
    if (__builtin_add_overflow(inRanges, piece.Last - piece.First + 1, &inRanges)) inRanges = -1;
  if (!part.Pieces.empty() && inRanges != part.Squares)
    return "its ranges hold " + rt::IntText(inRanges) + " squares, its totals " + rt::IntText(part.Squares);
  return std::nullopt;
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
  const std::optional<std::string> text = ReadText(dataFile, formats::kMaxDataFileBytes, error);
  if (!text) return std::nullopt;
  std::string fault;
  std::optional<HistogramData> histogram = formats::ParseHistogramData(*text, fault);
  if (!histogram) {
    error = dataFile + ", " + fault;
    return std::nullopt;
  }
  part.Histogram = std::move(*histogram);

  // The totals follow the third empty line: after the parameters, the
  // average and the classes.
  const std::vector<std::string_view> lines = formats::FileLines(*text);
  size_t start = 0;
  for (int empties = 0; start < lines.size() && empties < 3; ++start)
    if (lines[start].empty()) ++empties;
  formats::RunTotals totals;
  if (const auto unreadable = formats::ReadRunTotals(lines, start, totals)) {
    error = dataFile + *unreadable;
    return std::nullopt;
  }
  part.Squares = totals.Squares;
  part.Total = totals.Total;
  part.MinRetention = totals.Minimum;
  part.MaxRetention = totals.Maximum;
  part.Lake = totals.Lake ? 1 : 0;
  part.Pieces = std::move(totals.Pieces);
  if (const auto mismatch = TotalsFault(part)) {
    error = dataFile + ": " + *mismatch;
    return std::nullopt;
  }
  if (!squaresFile.empty() && !ReadSquares(part, error)) return std::nullopt;
  return part;
}

}  // namespace survey
