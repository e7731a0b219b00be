/*
 * Writes a histogram data file piece by piece and reads it back: parameters, average, classes of
 * water retention with their square counts, then the run's totals. ParseHistogramData checks the
 * parameters and classes and takes just the lake and census marks from what follows; ReadRunTotals
 * reads the totals in full for merging. Writer and reader share HistogramClassWidth, so the width
 * is not stored but worked out again from the order and the number range. The writers take the
 * separator S, while the readers expect commas.
 */
#include "formats/data_file.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "formats/squares_file.h"
#include "formats/text_fields.h"
#include "runtime/file_channels.h"
#include "runtime/numbers.h"

namespace formats {
namespace {

// The class width is chosen so that the largest possible retention spans fewer than this many
// widths.
constexpr int64_t kClassTarget = 10000;

// "A..B" with 0 <= A <= B.
std::optional<std::pair<int64_t, int64_t>> SquareNumbers(std::string_view text) {
  const size_t dots = text.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  // "1..500" gives 1 and 500. A single square is "7..7"; a descending pair is refused.
  const auto first = WholeNumber(text.substr(0, dots)), last = WholeNumber(text.substr(dots + 2));
  if (!first || !last || *first < 0 || *last < *first) return std::nullopt;
  return std::make_pair(*first, *last);
}

std::string LineText(size_t at) { return "line " + std::to_string(at + 1); }

}  // namespace

std::optional<std::string> ReadRunTotals(const std::vector<std::string_view>& lines, size_t start,
                                         RunTotals& totals) {
  // Names that may stand once. Piece is left out because a merged run has one such line for each
  // of its ranges.
  static const std::set<std::string, std::less<>> kOnce = {"Squares", "Total", "Minimum", "Maximum",
                                                           "Lake",    "Range", "Seed"};
  // The totals start at index `start` and run to the last line, so an empty line among them is a
  // fault. Pass in `totals` with no pieces: Piece lines are appended, and pieces already there
  // would clash with a Range. After a fault it may be partly filled. The returned text begins with
  // its own space or punctuation, ready to follow a file's name.
  std::set<std::string, std::less<>> seen;
  std::optional<std::pair<int64_t, int64_t>> range;
  std::optional<uint64_t> seed;
  for (size_t at = start; at < lines.size(); ++at) {
    const std::string_view line = lines[at];
    const size_t comma = line.find(',');
    const std::string_view name = line.substr(0, comma);
    const std::string_view value =
        comma == std::string::npos ? std::string_view() : line.substr(comma + 1);
    // Tested before the name and completeness checks, so that a census gets this explanation
    // instead of a complaint about an unexpected line.
    if (name == "Census")
      return " is a census of all squares of its kind (" + std::string(value) +
             "), complete in itself: it cannot be merged with surveys or other censuses";
    const bool once = kOnce.contains(name);
    // emplace runs only for the names of kOnce, and reports false when the name was there already;
    // that is how a second "Total" line is caught.
    if ((once && !seen.emplace(name).second) || (!once && name != "Piece") ||
        comma == std::string::npos)
      return ", " + LineText(at) + ": unexpected '" + std::string(line.substr(0, 40)) +
             "' among the totals";
    bool ok = true;
    if (name == "Squares") {
      const auto count = WholeNumber(value);
      ok = count && *count >= 0;
      if (ok) totals.Squares = *count;
    } else if (name == "Total") {
      const auto total = ExactTotal::FromText(value);
      ok = total.has_value();
      if (ok) totals.Total = *total;
    } else if (name == "Minimum" || name == "Maximum") {
      const auto retention = WholeNumber(value);
      // -1 is accepted here, anything lower is not; FirstListedClass and LastListedClass add 1 to
      // a retention before dividing.
      ok = retention && *retention >= -1;
      if (ok) (name == "Minimum" ? totals.Minimum : totals.Maximum) = *retention;
    } else if (name == "Lake") {
      ok = value == "0" || value == "1";
      totals.Lake = value == "1";
    } else if (name == "Range") {
      range = SquareNumbers(value);
      ok = range.has_value();
    } else if (name == "Seed") {
      seed = SeedNumber(value);
      ok = seed.has_value();
    } else {  // Piece,SEED,A..B
      // "Piece,7,1..500" arrives as "7,1..500" and is split at its first comma into seed 7 and
      // squares 1 to 500.
      const size_t split = value.find(',');
      const auto pieceSeed =
          split == std::string_view::npos ? std::nullopt : SeedNumber(value.substr(0, split));
      const auto numbers =
          split == std::string_view::npos ? std::nullopt : SquareNumbers(value.substr(split + 1));
      ok = pieceSeed && numbers;
      if (ok) totals.Pieces.push_back({*pieceSeed, numbers->first, numbers->second});
    }
    if (!ok)
      return ", " + LineText(at) + ": a bad value in '" + std::string(line.substr(0, 60)) + "'";
  }
  // Range, Seed and Piece are not required here; how they may be combined is checked next.
  for (const char* name : {"Squares", "Total", "Minimum", "Maximum", "Lake"})
    if (!seen.contains(name))
      return " has no totals (Squares, Total, Minimum, Maximum, Lake after its classes); only data "
             "files written with them can be merged";
  // Range and Seed come both or not at all, and never beside Piece lines, so that it stays clear
  // which seed belongs to which squares.
  if (range.has_value() != seed.has_value() || (range && !totals.Pieces.empty()))
    return ": its squares are named by Range and Seed together, or by Piece lines";
  // A single range is kept as a piece too, so callers find it in one place. OneRange remembers the
  // form, and WriteRunTotals then writes Range and Seed again.
  if (range) totals.Pieces.push_back({*seed, range->first, range->second});
  totals.OneRange = range.has_value();
  return std::nullopt;
}

std::string HistogramData::KindText() const {
  // Builds a line such as "5x5, distinct numbers from 1 to 25, magic rows, columns and diagonals,
  // with a lake". The order of the modes must match the NumberMode values that ParseHistogramData
  // assigns; the clamp keeps the index inside the array.
  static constexpr const char* kModes[] = {"random", "distinct", "consecutive"};
  const std::string n = rt::IntText(Order);
  std::string text = n + "x" + n + ", " + kModes[std::clamp(NumberMode, 0, 2)] + " numbers from " +
                     rt::IntText(LowNumber) + " to " + rt::IntText(HighNumber);
  std::vector<const char*> magic;
  if (MagicLines & 1) magic.push_back("rows");
  if (MagicLines & 2) magic.push_back("columns");
  if (MagicLines & 4) magic.push_back("diagonals");
  for (size_t i = 0; i < magic.size(); ++i) {
    // The last of several names gets " and ": two give "rows and columns", three "rows, columns
    // and diagonals".
    text += i == 0 ? ", magic " : i + 1 == magic.size() ? " and " : ", ";
    text += magic[i];
  }
  if (Lake) text += ", with a lake";
  if (!Census.empty())
    text += Census == "associative" ? ", associative, all squares" : ", all squares";
  return text;
}

int64_t HistogramData::SquareCount() const {
  int64_t total = 0;
  // -1 tells of an overflow. It cannot be mistaken for a sum of parsed classes, as the parser
  // refuses negative counts.
  for (const HistogramClass& c : Classes)
    if (__builtin_add_overflow(total, c.Count, &total)) return -1;
  return total;
}

// Gives 1 or a number of the form 2, 5 or 10 times a power of ten. Both the labels' spacing and
// the top label are checked against it on reading, so a change of this rule makes files written
// with the former widths unreadable.
int64_t HistogramClassWidth(int32_t order, int64_t low, int64_t high) {
  const int64_t inner = order - 2;
  // The most water a square can hold: each inner cell filled from the lowest to the highest
  // number. Order 5 with 1 to 25 gives 24 * 9 = 216, hence width 1.
  const int64_t bound = (high - low) * inner * inner;
  if (bound <= kClassTarget) return 1;
  const int64_t quotient = bound / kClassTarget;
  const int64_t remainder = bound % kClassTarget;
  int64_t m = quotient;
  // Divides to the nearest whole number, a half going to the even side: 65000 gives 6, 75000 gives
  // 8.
  if (remainder > kClassTarget / 2 || (remainder == kClassTarget / 2 && (quotient & 1))) ++m;
  // Puts the width above bound / kClassTarget even where the division rounded down. Order 10 with
  // 0 to 1000 has bound 64000, so 6 becomes 7 and the width 10.
  m += 1;
  for (int64_t decade = 1;; decade *= 10) {
    // The steps rise within a decade and from one decade to the next, so the first that fits is
    // the smallest.
    for (const int64_t step : {2, 5, 10}) {
      if (step * decade >= m) return step * decade;
    }
  }
}

int64_t FirstListedClass(int64_t minRetention, int64_t classWidth) {
  // Starts one class early where there is one: a least retention of 47 with width 10 gives 48 / 10
  // - 1 = 3. Small values would give -1 and are held at 0.
  return std::max<int64_t>((minRetention + 1) / classWidth - 1, 0);
}

int64_t LastListedClass(int64_t maxRetention, int64_t classWidth) {
  // A greatest retention of 95 with width 10 gives 96 / 10 = 9.
  return (maxRetention + 1) / classWidth;
}

bool WriteDataHead(rt::Runtime& rt, int channel, const core::SquareState& square,
                   const std::string& S, double average) {
  // The chain stops at the first write that fails. The closing empty line is required by
  // ParseHistogramData before the classes.
  return WriteParameterBlock(rt, channel, square, S) &&
         rt.WriteText(channel, "Water" + S + "Squares" + S + "Average" + S) &&
         rt.WriteNumberLine(channel, average) && rt.WriteLine(channel);
}

bool WriteDataClass(rt::Runtime& rt, int channel, int64_t label, int64_t count,
                    const std::string& S) {
  // The count goes out as integer text because a double holds whole numbers exactly only up to
  // 2^53. The label is written as a real number, which is why the parser reads it with
  // WholeRealNumber.
  return rt.WriteNumber(channel, static_cast<double>(label)) && rt.WriteText(channel, S) &&
         rt.WriteLine(channel, rt::IntText(count));
}

bool WriteRunTotals(rt::Runtime& rt, int channel, const RunTotals& totals, const std::string& S,
                    int32_t order) {
  // The empty line written first ends the classes for ParseHistogramData; without it, "Squares"
  // would be read as a bad class.
  bool ok = rt.WriteLine(channel) &&
            rt.WriteLine(channel, "Squares" + S + rt::IntText(totals.Squares)) &&
            rt.WriteLine(channel, "Total" + S + totals.Total.Text()) &&
            rt.WriteLine(channel, "Minimum" + S + rt::IntText(totals.Minimum)) &&
            rt.WriteLine(channel, "Maximum" + S + rt::IntText(totals.Maximum)) &&
            rt.WriteLine(channel, "Lake" + S + (totals.Lake ? "1" : "0"));
  if (ok && totals.OneRange && !totals.Pieces.empty()) {
    const SquareRange& range = totals.Pieces.front();
    ok = rt.WriteLine(channel,
                      "Range" + S + rt::IntText(range.First) + ".." + rt::IntText(range.Last)) &&
         rt.WriteLine(channel, "Seed" + S + std::to_string(range.Seed));
  } else {
    // Also reached after a failed write, but then `ok` keeps each further line from being written.
    for (const SquareRange& piece : totals.Pieces)
      ok = ok &&
           rt.WriteLine(channel, "Piece" + S + std::to_string(piece.Seed) + S +
                                     rt::IntText(piece.First) + ".." + rt::IntText(piece.Last));
  }
  // Comes after the other totals. A file with this line can still be read as a histogram, but
  // ReadRunTotals refuses it.
  if (ok && !totals.Census.empty()) {
    const std::string n = rt::IntText(order);
    ok =
        rt.WriteLine(channel, "Census" + S + totals.Census + S + n + "x" + n + S + "all squares") &&
        rt.WriteLine(channel,
                     "Up to rotation and reflection" + S + rt::IntText(totals.CensusClasses));
  }
  return ok;
}

// Walks the lines with one cursor, `at`, which moves on only after a line was accepted, so that a
// fault names the line it was found on. Gives nothing and sets `error` at the first fault.
std::optional<HistogramData> ParseHistogramData(std::string_view text, std::string& error) {
  const std::vector<std::string_view> lines = FileLines(text);
  size_t at = 0;  // index of the line being read; reported from 1
  auto fail = [&](std::string_view expected) {
    error = "line " + std::to_string(at + 1) + ": expected " + std::string(expected);
    return std::nullopt;
  };
  auto line = [&]() -> std::string_view {
    // Past the end this gives an empty text instead of reading outside the vector. The places that
    // need a real empty line therefore test `at` against the size as well.
    return at < lines.size() ? lines[at] : std::string_view();
  };

  HistogramData data;
  auto integerLine = [&](std::string_view name, int64_t low,
                         int64_t high) -> std::optional<int64_t> {
    const std::optional<std::string_view> field = NamedField(line(), name);
    if (!field) return std::nullopt;
    const std::optional<int64_t> value = WholeNumber(*field);
    if (!value || *value < low || *value > high) return std::nullopt;
    ++at;
    return value;
  };

  const std::optional<int64_t> order = integerLine("Order", 3, 250);
  if (!order) return fail("Order, and a whole number from 3 to 250");
  data.Order = static_cast<int32_t>(*order);

  static constexpr std::string_view kModes[] = {"random", "distinct", "consecutive"};
  const std::optional<std::string_view> mode = NamedField(line(), "Numbers");
  const auto* found =
      mode ? std::find(std::begin(kModes), std::end(kModes), *mode) : std::end(kModes);
  if (found == std::end(kModes)) return fail("Numbers, and random, distinct or consecutive");
  // The place in the list is the mode: random 0, distinct 1, consecutive 2.
  data.NumberMode = static_cast<int32_t>(found - std::begin(kModes));
  ++at;

  const std::optional<int64_t> low = integerLine("From", 0, INT32_MAX);
  if (!low) return fail("From, and a whole number from 0 to 2147483647");
  // From is the lower limit here, so high - low is never negative further down.
  const std::optional<int64_t> high = integerLine("To", *low, INT32_MAX);
  if (!high) return fail("To, and a whole number not below From");
  data.LowNumber = *low;
  data.HighNumber = *high;
  // Consecutive numbers fill the cells exactly, distinct ones need as many.
  const int64_t numbers = *high - *low + 1, cells = *order * *order;
  if (data.NumberMode == 2 && numbers != cells) {
    // integerLine has already moved past To, so the cursor steps back to report that line. With
    // order 5 and From 1, consecutive numbers need To to be 1 + 24 = 25.
    --at;
    return fail("To, and From + " + std::to_string(cells - 1) + " for consecutive numbers");
  }
  if (data.NumberMode == 1 && numbers < cells) {
    --at;
    return fail("To, and at least From + " + std::to_string(cells - 1) + " for distinct numbers");
  }

  static constexpr std::pair<std::string_view, int32_t> kMagic[] = {
      {"Rows", 1}, {"Columns", 2}, {"Diagonals", 4}};
  // Takes as many Magic lines as there are, in whatever order; Rows and Diagonals give 1 | 4 = 5,
  // and a repeated kind changes nothing.
  while (const std::optional<std::string_view> kind = NamedField(line(), "Magic")) {
    const auto* magic = std::find_if(std::begin(kMagic), std::end(kMagic),
                                     [&](const auto& m) { return m.first == *kind; });
    if (magic == std::end(kMagic)) return fail("Magic, and Rows, Columns or Diagonals");
    data.MagicLines |= magic->second;
    ++at;
  }
  if (at >= lines.size() || !line().empty()) return fail("an empty line after the parameters");
  ++at;

  const std::optional<std::string_view> average = NamedField(line(), "Water,Squares,Average");
  const std::optional<double> averageValue = average ? rt::TextValue(*average) : std::nullopt;
  if (!averageValue) return fail("Water,Squares,Average, and a number");
  data.Average = *averageValue;
  ++at;
  if (at >= lines.size() || !line().empty()) return fail("an empty line after the average");
  ++at;

  // The classes run to the end of the file or to an empty line; of what
  // follows (the run's totals) only the lake line is read here.
  data.ClassWidth = HistogramClassWidth(data.Order, data.LowNumber, data.HighNumber);
  const int64_t inner = data.Order - 2;
  // One class above the one that holds the largest possible retention: for bound 64000 and width
  // 10 this is (6400 + 1) * 10 = 64010.
  const int64_t topLabel =
      ((data.HighNumber - data.LowNumber) * inner * inner / data.ClassWidth + 1) * data.ClassWidth;
  for (; at < lines.size() && !line().empty(); ++at) {
    const std::string_view entry = line();
    const size_t comma = entry.find(',');
    const std::optional<int64_t> label =
        comma == std::string_view::npos ? std::nullopt : WholeRealNumber(entry.substr(0, comma));
    const std::optional<int64_t> count =
        comma == std::string_view::npos ? std::nullopt : WholeNumber(entry.substr(comma + 1));
    if (!label || !count || *count < 0) {
      return fail("a class: its label and its count of squares, two whole numbers");
    }
    // The first class may start at a multiple of the width of its own choosing, but each later one
    // must follow directly: with width 10, 30 is followed by 40. A class without squares in
    // between thus needs its line with count 0.
    const int64_t expected =
        data.Classes.empty() ? *label : data.Classes.back().Label + data.ClassWidth;
    if (*label != expected || *label < 0 || *label % data.ClassWidth != 0) {
      return fail("the class label " + rt::IntText(expected < 0 ? 0 : expected) +
                  " (classes of width " + rt::IntText(data.ClassWidth) + " in order)");
    }
    if (*label > topLabel) {
      return fail("a class label up to " + rt::IntText(topLabel) +
                  ", the most water squares of this kind hold");
    }
    data.Classes.push_back({*label, *count});
  }
  // Lines with other names are passed over, so files without totals are read as well.
  for (; at < lines.size(); ++at) {
    if (NamedField(line(), "Lake") == std::optional<std::string_view>("1")) data.Lake = true;
    // Keeps the kind up to the first comma: "associative,5x5,all squares" gives "associative", the
    // word KindText compares with.
    if (const auto census = NamedField(line(), "Census"))
      data.Census = std::string(census->substr(0, census->find(',')));
  }
  return data;
}

std::optional<HistogramData> ReadHistogramData(const std::string& path, std::string& error) {
  // The size limit bounds what is taken into memory. The parsed data own their text, so nothing in
  // the result points into `text` once it is gone.
  const std::optional<std::string> text = rt::ReadWholeFile(path, kMaxDataFileBytes, error);
  if (!text) return std::nullopt;
  return ParseHistogramData(*text, error);
}

}  // namespace formats
