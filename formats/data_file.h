#pragma once
// The retention data file of a survey: the parameter block, the average line,
// an empty line and one line per histogram class ("label,count"), then the
// run's totals. Its writer and its reader; the reader checks every value
// against the kind of square and says which line is wrong and why.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/square_state.h"
#include "formats/exact_total.h"
#include "runtime/runtime.h"

namespace formats {

struct HistogramClass {
  int64_t Label = 0;  // k * ClassWidth, the first column of the data file
  int64_t Count = 0;
};

struct HistogramData {
  int32_t Order = 0;
  int32_t NumberMode = 0;  // 0 random, 1 distinct, 2 consecutive
  int64_t LowNumber = 0;
  int64_t HighNumber = 0;
  int32_t MagicLines = 0;  // bits: 1 rows, 2 columns, 4 diagonals
  bool Lake = false;       // squares with a lake ring of the highest numbers
  double Average = 0;      // rounded to 3 decimals, as in the data file
  std::string Census;      // a census's kind ("magic", "semi", "associative"); empty: a survey
  int64_t ClassWidth = 1;
  std::vector<HistogramClass> Classes;  // consecutive classes, lowest first

  // "15x15, random numbers from 1 to 225, magic rows and columns, with a lake";
  // a census adds ", all squares" (", associative, all squares").
  std::string KindText() const;
  // The classes' counts added; -1 when they overflow.
  int64_t SquareCount() const;
};

// Width of the histogram classes of a run: 1 while the greatest possible
// retention, (high - low)(n - 2)^2, is at most 10,000; otherwise the first of
// 2, 5, 10, 20, 50, ... that reaches that bound / 10,000 (rounded half to
// even) + 1, so that a run never has more than about 10,000 classes.
int64_t HistogramClassWidth(int32_t order, int64_t low, int64_t high);

// Class k of width w holds the retentions k*w - 1 .. (k+1)*w - 2 (class 0 from
// 0; width 1: exactly k). A finished run lists the classes from the one below
// its minimum's class (at least 0) up to its maximum's class.
int64_t FirstListedClass(int64_t minRetention, int64_t classWidth);
int64_t LastListedClass(int64_t maxRetention, int64_t classWidth);

// The parameter block, "Water,Squares,Average," with the average, and an
// empty line; false at the first line that could not be written.
bool WriteDataHead(rt::Runtime& rt, int channel, const core::SquareState& square,
                   const std::string& separator, double average);
// One class: its label (written as a number, k * ClassWidth) and its count.
bool WriteDataClass(rt::Runtime& rt, int channel, int64_t label, int64_t count,
                    const std::string& separator);

// Squares First..Last of the run of Seed: where some of a run's squares came from.
struct SquareRange {
  uint64_t Seed = 0;
  int64_t First = 0, Last = -1;
  friend bool operator==(const SquareRange&, const SquareRange&) = default;
};

// The totals that follow the classes, after an empty line: "Squares",
// "Total", "Minimum", "Maximum", "Lake", then where the squares came from
// ("Range" and "Seed" for one range, or one "Piece" line each), and for a
// census its "Census" and "Up to rotation and reflection" lines.
struct RunTotals {
  int64_t Squares = 0;
  ExactTotal Total;
  int64_t Minimum = -1, Maximum = -1;  // -1: no square
  bool Lake = false;
  // One range written as "Range" and "Seed" (OneRange), or "Piece" lines;
  // none for a file that does not say (written before runs named them).
  std::vector<SquareRange> Pieces;
  bool OneRange = false;
  std::string Census;  // a census's kind; empty: a survey
  int64_t CensusClasses = 0;
};

// The totals of a square of order `order` (for the census line), from their
// empty line on; false at the first line that could not be written.
bool WriteRunTotals(rt::Runtime& rt, int channel, const RunTotals& totals,
                    const std::string& separator, int32_t order);
// Reads the totals from lines[start] on: each name once (Piece once per
// range), no other line. A census's file is complete in itself and cannot be
// merged: its Census line is the fault. Returns the fault, worded to follow
// the file's name (" has no totals ...", ", line 12: ...").
std::optional<std::string> ReadRunTotals(const std::vector<std::string_view>& lines, size_t start,
                                         RunTotals& totals);

// A data file lists at most about 10,000 classes of some 30 characters each;
// anything far larger is not one.
inline constexpr size_t kMaxDataFileBytes = size_t{64} << 20;

// Reads a retention data file. Without a value, `error` says which line is
// wrong and what was expected there ("line 7: expected Water,Squares,Average,
// and a number").
std::optional<HistogramData> ReadHistogramData(const std::string& path, std::string& error);
// The same for the file's text.
std::optional<HistogramData> ParseHistogramData(std::string_view text, std::string& error);

}  // namespace formats
