// Costs of the runtime's hot operations.
#include <benchmark/benchmark.h>

#include "runtime/script/scripted_runtime.h"

namespace {

void BM_ProcessEventsNothingPending(benchmark::State& state) {
  rt::ScriptedRuntime runtime;
  for (auto _ : state) runtime.ProcessEvents();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessEventsNothingPending);

}  // namespace
