#pragma once
// The thread counts every scaling benchmark runs on: 1, 2, 4, 8 and all the
// cores available (each once, and none beyond the cores).
#include <benchmark/benchmark.h>

#include <set>

#include "parallel/available_cores.h"

namespace ws_bench {

inline void ThreadCounts(benchmark::internal::Benchmark* b) {
  const int cores = parallel::AvailableCores();
  std::set<int> counts{cores};
  for (const int t : {1, 2, 4, 8})
    if (t <= cores) counts.insert(t);
  for (const int t : counts) b->Arg(t);
}

}  // namespace ws_bench
