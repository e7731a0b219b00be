// brimhold --merge: the squares files of many searches (Brimhold's, or
// Tarnquist's of magic kinds) checked square by square and reduced to the
// best square of each order and kind, written as a search writes it. Nothing
// in a file is taken on trust: every square must be a square of 1..n*n of
// its kind whose water is what the file says.
#include <algorithm>
#include <map>

#include "formats/text_fields.h"
#include "optimizer/brimhold.h"
#include "runtime/console/console_runtime.h"
#include "runtime/file_channels.h"
#include "runtime/numbers.h"

namespace optimizer {
namespace {

struct Candidate {
  std::string file;
  int64_t retention = -1;
  std::vector<int32_t> cells;  // 1..n*n
  std::optional<uint64_t> seed;
};

// The parameter block of a squares file of 1..n*n: its order and kind; the
// fault otherwise.
std::optional<std::string> ReadParameters(const std::vector<std::string_view>& lines, size_t& at, int32_t& order,
                                          MagicKind& kind) {
  int magic = 0;
  std::optional<int64_t> n, from, to;
  bool consecutive = false;
  for (; at < lines.size() && !lines[at].empty(); ++at) {
    const std::string_view line = lines[at];
    const size_t comma = line.find(',');
    const std::string_view name = line.substr(0, comma),
                           value = comma == std::string::npos ? "" : line.substr(comma + 1);
    if (name == "Order") n = formats::PaddedWholeNumber(value);
    else if (name == "Numbers") consecutive = value == "consecutive";
    else if (name == "From") from = formats::PaddedWholeNumber(value);
    else if (name == "To") to = formats::PaddedWholeNumber(value);
    else if (line == "Magic,Rows") magic |= 1;
    else if (line == "Magic,Columns") magic |= 2;
    else if (line == "Magic,Diagonals") magic |= 4;
    else if (line == "Magic,Associative") magic |= 8;
    else return "line " + std::to_string(at + 1) + ": unexpected '" + std::string(line.substr(0, 40)) + "' among the parameters";
  }
  if (!n || *n < kMinOrder || *n > kMaxOrder)
    return std::string("its order is not one of Brimhold's, 4 to 30");
  if (!consecutive || from != 1 || to != *n * *n)
    return "its numbers are not the consecutive numbers 1 to " + rt::IntText(*n * *n);
  if (magic != 7 && magic != 3 && magic != 15)
    return std::string("its squares are neither magic, semi-magic nor associative");
  order = static_cast<int32_t>(*n);
  kind = magic == 15 ? MagicKind::Associative : magic == 7 ? MagicKind::Magic : MagicKind::Semi;
  if (!KindExists(kind, order)) return "there are no associative squares of order " + rt::IntText(order);
  ++at;
  return std::nullopt;
}

}  // namespace

int Brimhold::MergeFiles(const std::string& outFolder, const std::vector<std::string>& files,
                         rt::ConsoleRuntime& console) {
  // The best square of each order and kind; of equal ones the first given.
  std::map<std::pair<int32_t, int>, Candidate> best;
  for (const std::string& file : files) {
    std::string reason;
    const std::optional<std::string> text = rt::ReadWholeFile(file, formats::kMaxSquaresFileBytes, reason);
    if (!text) {
      console.Complain("cannot read " + file + ": " + reason);
      return rt::kStatusRefused;
    }
    const std::vector<std::string_view> lines = formats::FileLines(*text);
    size_t at = 0;
    int32_t n = 0;
    MagicKind kind = MagicKind::Magic;
    if (const auto fault = ReadParameters(lines, at, n, kind)) {
      console.Complain(file + ": " + *fault);
      return rt::kStatusRefused;
    }
    std::vector<Candidate> squares;
    std::optional<uint64_t> seed;
    for (; at < lines.size(); ++at) {
      const std::string_view line = lines[at];
      if (line.empty()) continue;
      if (const auto seedText = formats::NamedField(line, "Seed")) {
        seed = formats::SeedNumber(*seedText);
        continue;
      }
      Candidate square{file, -1, {}, std::nullopt};
      std::vector<int32_t> levels;
      const size_t start = at;
      if ((line != "min" && line != "max") ||
          !formats::ReadSquareBlock(lines, at, line, n, square.retention, square.cells, levels)) {
        console.Complain(file + ", line " + std::to_string(start + 1) + ": expected a whole min or max block");
        return rt::kStatusRefused;
      }
      --at;  // the block's empty line ends it; the loop steps past it
      // The square must be of its kind, and hold the water the file says.
      retention::WaterLevels water;
      water.Prepare(n, 1, n * n);
      water.ComputeWaterLevels(square.cells.data());
      std::string fault;
      if (!IsExactlyMagic(square.cells.data(), n, kind))
        fault = "it is not a " + std::string(KindWords(kind)) +
                " square of 1 to " + rt::IntText(int64_t{n} * n);
      else if (water.SquareRetention(square.cells.data()) != square.retention ||
               !std::equal(levels.begin() + 1, levels.end(), water.WaterLevel.begin() + 1))
        fault = "its water is not what the square holds (" + rt::IntText(water.SquareRetention(square.cells.data())) + ")";
      if (!fault.empty()) {
        console.Complain(file + ", the square from line " + std::to_string(start + 1) + ": " + fault);
        return rt::kStatusRefused;
      }
      squares.push_back(std::move(square));
    }
    if (squares.empty()) {
      console.Complain(file + " holds no square");
      return rt::kStatusRefused;
    }
    for (Candidate& square : squares) {
      square.seed = seed;
      Candidate& kept = best[{n, static_cast<int>(kind)}];
      if (square.retention > kept.retention) kept = std::move(square);
    }
  }

  if (!outFolder.empty() && !console.EnterFolder(outFolder)) return rt::kStatusFileFailure;
  for (const auto& [group, square] : best) {
    const int32_t n = group.first;
    Params.Order = n;
    Params.Kind = static_cast<MagicKind>(group.second);
    Params.Seed = square.seed.value_or(0);
    SeedKnown = square.seed.has_value();
    Square.UseConsecutiveNumbers(n);
    Square.MagicLines = MagicLinesOf(Params.Kind);
    shownCells_ = square.cells;
    shownWater_.Prepare(n, 1, n * n);
    shownWater_.ComputeWaterLevels(shownCells_.data());
    shownRetention_ = square.retention;
    Rt.SetDateSeparator('-');
    SquaresFileName = "Brimhold " + rt::IntText(n) + " " + std::string(KindName(Params.Kind)) + " " +
                      Rt.DateText().substr(0, 10) + "-" + rt::ReplaceAll(Rt.TimeText(), ":", "-") +
                      " squares.csv";
    Batch = true;
    batchProgress_ = [&console](std::string_view text) { console.Complain(text); };
    FileWritten = WriteSquaresFile();
    if (!FileWritten) return rt::kStatusFileFailure;
    WriteSquarePicture();
    console.Say(" Order " + rt::IntText(n) + ", " + std::string(KindName(Params.Kind)) + ": best " +
                rt::IntText(square.retention) + " from " + square.file + " -> " + SquaresFileName);
  }
  return console.ExitStatus();
}

}  // namespace optimizer
