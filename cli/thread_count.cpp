/*
 * Counts the cores in the process's affinity mask, or else the hardware threads, with 1 when
 * neither is known.
 */
#include "cli/thread_count.h"

#include <sched.h>

#include <thread>

namespace cli {

int AvailableCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace cli
