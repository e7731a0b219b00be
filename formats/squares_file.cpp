/*
 * Writes and parses the text form of a square with its water: a grid of cell values, then the word
 * "water" and a grid of depths, each grid closed by an empty line. The file holds depths, not
 * levels: the writer subtracts the cell from the level and the reader adds it back. Parsing moves
 * one line index, shared with the caller, forward through both grids.
 */
#include "formats/squares_file.h"

#include <algorithm>

#include "formats/text_fields.h"

namespace formats {
namespace {

// Reads one grid of n rows " ,v1,v2,...,vn" from lines[at...] into values[1..n*n].
bool ReadGrid(const std::vector<std::string_view>& lines, size_t& at, int n, std::vector<int32_t>& values) {
  // Slot 0 is a filler that keeps the indexes 1-based: n = 3 gives 10 entries, and row 2, column 1
  // lands at (2 - 1) * 3 + 1 = 4.
  values.assign(static_cast<size_t>(n) * n + 1, 0);
  for (int r = 1; r <= n; ++r, ++at) {
    if (at >= lines.size()) return false;
    std::string_view row = lines[at];
    if (!row.starts_with(' ')) return false;
    row.remove_prefix(1);
    for (int c = 1; c <= n; ++c) {
      if (!row.starts_with(',')) return false;
      row.remove_prefix(1);
      // For the last field find returns npos, the largest size_t, so min takes the rest of the
      // row.
      const size_t end = std::min(row.find(','), row.size());
      const std::optional<int64_t> value = PaddedWholeNumber(row.substr(0, end));
      if (!value || *value < INT32_MIN || *value > INT32_MAX) return false;
      values[static_cast<size_t>((r - 1) * n + c)] = static_cast<int32_t>(*value);
      row.remove_prefix(end);
    }
    // Text left after n fields means an extra field or a trailing comma, and the row is refused.
    if (!row.empty()) return false;
  }
  return true;
}

}  // namespace

bool ReadSquareBlock(const std::vector<std::string_view>& lines, size_t& at, std::string_view name, int n,
                     int64_t& retention, std::vector<int32_t>& cells, std::vector<int32_t>& levels) {
  if (at + 1 >= lines.size() || lines[at] != name) return false;
  const std::optional<int64_t> value = PaddedWholeNumber(lines[at + 1]);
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
  // A cell of 7 with a depth of 2 gives level 9. The cells carry the writer's Offset already, so
  // the levels come out on the same shifted scale.
  for (size_t p = 1; p < cells.size(); ++p) levels[p] = static_cast<int32_t>(int64_t{cells[p]} + depths[p]);
  return true;
}

bool WriteParameterBlock(rt::Runtime& rt, int channel, const core::SquareState& s,
                         const std::string& S, std::string_view kindLine) {
  const char* numbers = s.NumberMode == 0 ? "random" : s.NumberMode == 1 ? "distinct" : "consecutive";
  bool ok = rt.WriteLine(channel, "Order" + S + rt::IntText(s.Order)) &&
            rt.WriteLine(channel, "Numbers" + S + numbers) &&
            rt.WriteLine(channel, "From" + S + rt::IntText(s.LowNumber)) &&
            rt.WriteLine(channel, "To" + S + rt::IntText(s.HighNumber));
  // The bits are independent: MagicLines 5 writes a Rows line and a Diagonals line.
  if (ok && (s.MagicLines & 1)) ok = rt.WriteLine(channel, "Magic" + S + "Rows");
  if (ok && (s.MagicLines & 2)) ok = rt.WriteLine(channel, "Magic" + S + "Columns");
  if (ok && (s.MagicLines & 4)) ok = rt.WriteLine(channel, "Magic" + S + "Diagonals");
  if (ok && !kindLine.empty()) ok = rt.WriteLine(channel, "Magic" + S + std::string(kindLine));
  return ok && rt.WriteLine(channel);
}

bool SquareGridWriter::Write(rt::Runtime& rt, int channel, const WetSquare& square,
                             const std::string& S) {
  const int n = square.Order;
  const int w = square.Width;
  const int32_t* cells = square.Cells;
  const int32_t* level = square.Levels;

  // One line per row: a leading blank field, then the n fields.
  auto writeRows = [&](auto fieldValue) {
    for (int r = 1; r <= n; ++r) {
      lineText_.assign(1, ' ');
      for (int c = 1; c <= n; ++c) {
        lineText_ += S;
        rt::AppendPadded(lineText_, fieldValue((r - 1) * n + c), w);
      }
      if (!rt.WriteLine(channel, lineText_)) return false;
    }
    return rt.WriteLine(channel);
  };
  // Offset goes into the values only; a depth is a difference of two unshifted numbers, so the
  // shift would cancel out.
  if (!writeRows([&](int p) { return int64_t{cells[p]} + square.Offset; })) return false;
  rt.ProcessEvents();
  if (!rt.WriteLine(channel, "water")) return false;
  if (!writeRows([&](int p) { return int64_t{level[p]} - cells[p]; })) return false;
  rt.ProcessEvents();
  return true;
}

}  // namespace formats
