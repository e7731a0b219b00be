// Pondwright's engines: the best-line search at the largest order (1,426,425
// candidates) beside the same walk evaluating every candidate with the
// general EvaluateLines, and single evaluations with five and 29 regions.
#include <benchmark/benchmark.h>

#include "designer/best_line_search.h"
#include "designer/lake_design.h"
#include "runtime/script/scripted_runtime.h"

namespace {

void BM_DesignerSearchBestLines(benchmark::State& state) {
  rt::ScriptedRuntime runtime;
  designer::LakeDesign lake;
  designer::BestLineSearch search(runtime, lake);
  lake.Order = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    search.SearchBestLines();
    benchmark::DoNotOptimize(search.BestWater);
  }
  state.counters["candidates"] = static_cast<double>(search.CandidatesEvaluated);
  state.SetItemsProcessed(state.iterations() * search.CandidatesEvaluated);
}
BENCHMARK(BM_DesignerSearchBestLines)->Arg(150)->Arg(58)->Unit(benchmark::kMillisecond);

// The anchor: the same candidates in the same order, each put into the line
// table and evaluated by EvaluateLines, keeping the best water and its count.
void BM_DesignerSearchWithEvaluateLines(benchmark::State& state) {
  designer::LakeDesign lake;
  lake.Order = static_cast<int32_t>(state.range(0));
  const int32_t m = (lake.Order - 2) / 2;
  int64_t candidates = 0;
  for (auto _ : state) {
    lake.ClearLines();
    int32_t best = 0, count = 0;
    candidates = 0;
    for (int32_t d1 = m; d1 >= 0; --d1) {
      lake.CornerLines[1][1] = d1;
      for (int32_t d2 = d1; d2 >= 0; --d2) {
        lake.CornerLines[2][1] = d2;
        for (int32_t d3 = d2; d3 >= 0; --d3) {
          lake.CornerLines[3][1] = d3;
          for (int32_t d4 = d3; d4 >= 0; --d4) {
            lake.CornerLines[4][1] = d4;
            lake.EvaluateLines();
            ++candidates;
            if (lake.TotalWater > best) {
              best = lake.TotalWater;
              count = 0;
            }
            if (lake.TotalWater == best) ++count;
          }
        }
      }
    }
    benchmark::DoNotOptimize(best);
    benchmark::DoNotOptimize(count);
  }
  state.counters["candidates"] = static_cast<double>(candidates);
  state.SetItemsProcessed(state.iterations() * candidates);
}
BENCHMARK(BM_DesignerSearchWithEvaluateLines)->Arg(150)->Unit(benchmark::kMillisecond);

// One line per corner, each closing a pond: the lake and four ponds.
void BM_DesignerEvaluateLinesFiveRegions(benchmark::State& state) {
  designer::LakeDesign lake;
  lake.Order = 150;
  const int32_t lengths[5] = {0, 40, 31, 22, 13};
  for (int corner = 1; corner <= 4; ++corner) lake.CornerLines[corner][1] = lengths[corner];
  for (auto _ : state) {
    benchmark::DoNotOptimize(lake.CornerLines);
    lake.EvaluateLines();
    benchmark::DoNotOptimize(lake.TotalWater);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DesignerEvaluateLinesFiveRegions);

// Seven lines at every corner: 28 ponds and the lake, the most there can be.
void BM_DesignerEvaluateLines29Regions(benchmark::State& state) {
  designer::LakeDesign lake;
  lake.Order = 150;
  for (int corner = 1; corner <= 4; ++corner) {
    for (int j = 1; j <= 7; ++j) lake.CornerLines[corner][j] = 70 - 9 * j + corner;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(lake.CornerLines);
    lake.EvaluateLines();
    benchmark::DoNotOptimize(lake.TotalWater);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DesignerEvaluateLines29Regions);

}  // namespace
