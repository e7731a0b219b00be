#pragma once
// How many worker threads a run gets: the number asked for, lowered to what
// the machine can use well. Past 4 threads per core available the threads
// only take turns (and memory); past half the memory available a run would
// push the machine into swapping or the job past its memory limit. Every
// program asks here, so they all keep to one rule.
#include <cstdint>
#include <string>

namespace parallel {

inline constexpr int kThreadsPerCore = 4;

struct ThreadChoice {
  int threads = 1;
  // Why the request was lowered ("--threads 1024 lowered to 60: ..."); empty
  // when it was kept.
  std::string note;
};

// `requested` threads (0: one per core available), each needing about
// `bytesPerThread` of memory (0: unknown, only the cores count).
ThreadChoice FitThreads(int64_t requested, int64_t bytesPerThread);
// The same with the cores and the memory given, for tests.
ThreadChoice FitThreads(int64_t requested, int64_t bytesPerThread, int cores,
                        int64_t availableBytes);

// Bytes of memory this process can still take: the system's available
// memory, and no more than its control group's limit leaves; -1 when unknown.
int64_t AvailableMemory();

}  // namespace parallel
