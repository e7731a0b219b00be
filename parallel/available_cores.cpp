/*
 * Counts the cores in the affinity mask, and falls back on hardware_concurrency, whose 0 for
 * "unknown" becomes 1.
 */
#include "parallel/available_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace parallel {

int AvailableCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return count;
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace parallel
