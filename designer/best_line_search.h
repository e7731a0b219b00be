#pragma once
// The search for the best simple designs of an order: every design with at
// most one line per corner, lengths d1 >= d2 >= d3 >= d4 >= 0 (d1 at corner 1),
// each at most (n - 2) / 2 so that no two lines meet. Every design that reaches
// the greatest TotalWater is kept, in the order in which it was found.
#include <cstdint>

#include "designer/lake_design.h"
#include "runtime/runtime.h"

namespace designer {

inline constexpr int kMaxSolutions = 100;

struct BestLineSearch {
  BestLineSearch(rt::Runtime& runtime, LakeDesign& lake) : Rt(runtime), Lake(lake) {}

  rt::Runtime& Rt;
  LakeDesign& Lake;  // its CornerLines hold the candidate; its results are read

  int32_t BestWater = 0;
  int32_t SolutionCount = 0;
  int64_t CandidatesEvaluated = 0;  // designs evaluated by the last search
  // Solutions[solution][corner][position], solution 1..100, in the layout of
  // CornerLines. The search writes position 1 of each corner only.
  int32_t Solutions[kMaxSolutions + 1][kCornerCount + 1][kLinePositions + 1] = {};

  // Visits the candidates in decreasing lexicographic order from (m, m, m, m)
  // to (0, 0, 0, 0), processing window events once per corner-1 length. Leaves
  // CornerLines cleared and the results of EvaluateLines those of the last
  // candidate, the square without lines.
  void SearchBestLines();

  // The TotalWater that EvaluateLines gives for one line of length dk at
  // corner k (d1 >= d2 >= d3 >= d4 >= 0) at the current order, in closed form.
  int32_t CandidateWater(int32_t d1, int32_t d2, int32_t d3, int32_t d4) const;
};

}  // namespace designer
