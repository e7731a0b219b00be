#pragma once
// One finished run read back from its result files for a merge: the
// parameters and classes of its data file, the totals it carries after them,
// and, from its squares file, the squares of smallest and largest retention.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "survey/exact_total.h"
#include "survey/histogram_data.h"

namespace survey {

struct RunPart {
  std::string DataFile;
  std::string SquaresFile;  // empty: none given
  HistogramData Histogram;
  int64_t Squares = 0;
  ExactTotal Total;
  int64_t MinRetention = -1, MaxRetention = -1;
  int32_t Lake = 0;
  bool RangeKnown = false;
  uint64_t Seed = 0;
  int64_t FirstSquare = 0, LastSquare = -1;
  // Values and water levels of the extreme squares, 1..n*n, as written
  // (the magic search's offset already added).
  std::vector<int32_t> MinCells, MinLevels, MaxCells, MaxLevels;

  // "15x15, consecutive numbers from 1 to 225, with a lake": what must agree
  // for a merge.
  std::string KindText() const;
  bool SameKind(const RunPart& other) const;
};

// Reads the data file (and the squares file when `squaresFile` is not empty).
// Without a value, `error` names the file and says what is wrong.
std::optional<RunPart> ReadRunPart(const std::string& dataFile, const std::string& squaresFile,
                                   std::string& error);

}  // namespace survey
