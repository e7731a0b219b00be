/*
 * Lowers a requested thread count to what the cores and the memory bear, and words the reason when
 * it does. The short FitThreads measures the machine and passes the figures to the long one, which
 * only computes with them.
 */
#include "parallel/thread_cap.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "parallel/available_cores.h"

namespace parallel {
namespace {

// "1.5 GB", "250 MB": a size for a message.
std::string SizeText(int64_t bytes) {
  char text[32];
  if (bytes >= (int64_t{1} << 30)) {
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1 << 30));
  } else {
    // Rounds up to whole megabytes, so that a single byte shows as 1 MB and not as 0 MB.
    std::snprintf(text, sizeof text, "%lld MB",
                  static_cast<long long>((bytes + (1 << 20) - 1) >> 20));
  }
  return text;
}

// A number of bytes in a control group file ("max" or missing: -1).
int64_t CgroupValue(const char* path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text) || text == "max") return -1;
  try {
    return std::stoll(text);
  } catch (...) {
    return -1;
  }
}

}  // namespace

int64_t AvailableMemory() {
  int64_t available = -1;
  std::ifstream meminfo("/proc/meminfo");
  for (std::string key; meminfo >> key;) {
    int64_t kilobytes = 0;
    std::string unit;
    meminfo >> kilobytes >> unit;
    if (key == "MemAvailable:") {
      available = kilobytes * 1024;
      break;
    }
  }
  const int64_t limit = CgroupValue("/sys/fs/cgroup/memory.max");
  const int64_t used = CgroupValue("/sys/fs/cgroup/memory.current");
  if (limit > 0 && used >= 0) {
    // Usage may stand above the limit, so the difference is held at 0. FitThreads takes 0 as a
    // known amount and allows one thread, while -1 means no memory cap.
    const int64_t left = std::max<int64_t>(limit - used, 0);
    available = available < 0 ? left : std::min(available, left);
  }
  return available;
}

ThreadChoice FitThreads(int64_t requested, int64_t bytesPerThread) {
  return FitThreads(requested, bytesPerThread, AvailableCores(),
                    bytesPerThread > 0 ? AvailableMemory() : -1);
}

ThreadChoice FitThreads(int64_t requested, int64_t bytesPerThread, int cores,
                        int64_t availableBytes) {
  cores = std::max(cores, 1);
  ThreadChoice choice;
  // Settled before the caps, so the note names the resolved number: a request of 0 on 8 cores with
  // memory for 3 reads "--threads 8 lowered to 3".
  if (requested <= 0) requested = cores;
  const int64_t byCores = int64_t{kThreadsPerCore} * cores;
  int64_t byMemory = INT64_MAX;
  // With 1 GB available and 4 MB per thread, half is 512 MB, enough for 128 threads; on 8 cores
  // the cap of 32 by cores is then the lower one.
  if (bytesPerThread > 0 && availableBytes >= 0)
    byMemory = std::max<int64_t>(availableBytes / 2 / bytesPerThread, 1);
  const int64_t threads = std::min({requested, byCores, byMemory});
  choice.threads = static_cast<int>(threads);
  if (threads == requested) return choice;
  choice.note = "--threads " + std::to_string(requested) + " lowered to " +
                std::to_string(threads) + ": ";
  // The tighter cap gives the reason, and a tie goes to the cores. Unknown memory leaves byMemory
  // at INT64_MAX, so availableBytes is not printed as -1.
  if (byMemory < byCores) {
    choice.note += "each thread needs about " + SizeText(bytesPerThread) + " and " +
                   SizeText(availableBytes) + " of memory are available";
  } else {
    choice.note += "at most " + std::to_string(kThreadsPerCore) + " per core, and " +
                   std::to_string(cores) + (cores == 1 ? " core is" : " cores are") +
                   " available";
  }
  return choice;
}

}  // namespace parallel
