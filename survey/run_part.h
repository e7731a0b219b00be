#pragma once
// One finished run read back from its result files for a merge: the
// parameters and classes of its data file, the totals it carries after them,
// where its squares came from, and, from its squares file, the squares of
// smallest and largest retention. Nothing is taken on trust: every value is
// checked against the others and against the kind, and each kept square is
// checked to be of the kind, its water measured again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/exact_total.h"
#include "survey/histogram_data.h"
#include "formats/squares_file.h"
#include "survey/survey_state.h"

namespace survey {

struct RunPart {
  std::string DataFile;
  std::string SquaresFile;  // empty: none given
  HistogramData Histogram;
  int64_t Squares = 0;
  formats::ExactTotal Total;
  int64_t MinRetention = -1, MaxRetention = -1;
  int32_t Lake = 0;
  // The squares' ranges ("Range" and "Seed", or one "Piece" line each);
  // empty for a file that does not say (written before runs named them).
  std::vector<formats::SquareRange> Pieces;
  // Values and water levels of the extreme squares, 1..n*n, as written
  // (the magic search's offset already added).
  std::vector<int32_t> MinCells, MinLevels, MaxCells, MaxLevels;

  // "15x15, consecutive numbers from 1 to 225, with a lake": what must agree
  // for a merge.
  std::string KindText() const;
  bool SameKind(const RunPart& other) const;
};

// Reads the data file (and the squares file when `squaresFile` is not empty).
// Without a value, `error` names the file, the line where it can, and what is
// wrong.
std::optional<RunPart> ReadRunPart(const std::string& dataFile, const std::string& squaresFile,
                                   std::string& error);

}  // namespace survey
