// Pondwright's engines: the best-line search at the largest order (1,426,425
// candidates) and single evaluations with five and with 29 regions.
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
