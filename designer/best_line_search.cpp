// SearchBestLines: an exhaustive walk over (m + 1)(m + 2)(m + 3)(m + 4) / 24
// candidates, m = (n - 2) / 2; 1,426,425 of them at order 150.
//
// Each candidate has at most one line per corner, which makes its evaluation
// much simpler than the general EvaluateLines: a line d >= 2 closes one pond
// of border 2(d - 1), area d(d - 1) / 2 and ratio d / 4, so the ponds of
// d1 >= d2 >= d3 >= d4 are already ranked and only the lake has to be put in
// its place. CandidateWater does that in integers and gives exactly the
// TotalWater of EvaluateLines (regions of equal ratio give the same water in
// either order), at a few nanoseconds per candidate instead of a few tens.
#include "designer/best_line_search.h"

namespace designer {

int32_t BestLineSearch::CandidateWater(int32_t d1, int32_t d2, int32_t d3, int32_t d4) const {
  const int64_t n = Lake.Order;
  const int64_t lakeBorder = 4 * (n - 2) - (d1 + d2 + d3 + d4);
  const int64_t lakeArea = (n - 2) * (n - 2) -
                           (d1 * (d1 + 1) + d2 * (d2 + 1) + d3 * (d3 + 1) + d4 * (d4 + 1)) / 2;
  int64_t level = n * n + 1;
  int64_t sum = 0;
  int64_t totalArea = lakeArea;
  bool lakePlaced = false;
  for (const int64_t d : {d1, d2, d3, d4}) {
    if (d < 2) break;  // the rest are shorter still; a line of 1 closes no pond
    const int64_t border = 2 * (d - 1);
    const int64_t area = d * (d - 1) / 2;
    // The lake goes first unless its ratio is below the pond's d / 4.
    if (!lakePlaced && 4 * lakeArea >= d * lakeBorder) {
      level -= lakeBorder;
      sum += level * lakeArea;
      lakePlaced = true;
    }
    level -= border;
    sum += level * area;
    totalArea += area;
  }
  if (!lakePlaced) {
    level -= lakeBorder;
    sum += level * lakeArea;
  }
  return static_cast<int32_t>(sum - totalArea * (totalArea + 1) / 2);
}

void BestLineSearch::SearchBestLines() {
  Lake.ClearLines();
  BestWater = 0;
  SolutionCount = 0;
  int64_t evaluated = 0;
  const int32_t m = (Lake.Order - 2) / 2;

  for (int32_t d1 = m; d1 >= 0; --d1) {
    Rt.ProcessEvents();
    for (int32_t d2 = d1; d2 >= 0; --d2) {
      for (int32_t d3 = d2; d3 >= 0; --d3) {
        for (int32_t d4 = d3; d4 >= 0; --d4) {
          const int32_t water = CandidateWater(d1, d2, d3, d4);
          ++evaluated;
          if (water < BestWater) continue;
          if (water > BestWater) {
            BestWater = water;
            SolutionCount = 0;
          }
          // Ties keep the order of visiting; a full store keeps the first 100.
          if (SolutionCount == kMaxSolutions) continue;
          ++SolutionCount;
          auto& stored = Solutions[SolutionCount];
          stored[1][1] = d1;
          stored[2][1] = d2;
          stored[3][1] = d3;
          stored[4][1] = d4;
        }
      }
    }
  }
  CandidatesEvaluated = evaluated;
  // The last candidate visited is the square without lines.
  Lake.ClearLines();
  Lake.EvaluateLines();
}

}  // namespace designer
