#include "squareview/squares_file.h"

namespace squareview {

bool WriteParameterBlock(rt::Runtime& rt, int channel, const core::SquareState& s,
                         const std::string& S) {
  const char* numbers = s.NumberMode == 0 ? "random" : s.NumberMode == 1 ? "distinct" : "consecutive";
  bool ok = rt.WriteLine(channel, "Order" + S + rt::IntText(s.Order)) &&
            rt.WriteLine(channel, "Numbers" + S + numbers) &&
            rt.WriteLine(channel, "From" + S + rt::IntText(s.LowNumber)) &&
            rt.WriteLine(channel, "To" + S + rt::IntText(s.HighNumber));
  if (ok && (s.MagicLines & 1)) ok = rt.WriteLine(channel, "Magic" + S + "Rows");
  if (ok && (s.MagicLines & 2)) ok = rt.WriteLine(channel, "Magic" + S + "Columns");
  if (ok && (s.MagicLines & 4)) ok = rt.WriteLine(channel, "Magic" + S + "Diagonals");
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
  if (!writeRows([&](int p) { return int64_t{cells[p]} + square.Offset; })) return false;
  rt.ProcessEvents();
  if (!rt.WriteLine(channel, "water")) return false;
  if (!writeRows([&](int p) { return int64_t{level[p]} - cells[p]; })) return false;
  rt.ProcessEvents();
  return true;
}

}  // namespace squareview
