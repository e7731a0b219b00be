// Tarnquist's run loop on the scripted runtime with no display: squares per
// second for the common kinds of run on one worker thread (the CPU time of the
// whole process, so that the worker's time counts), against the number of
// workers (wall-clock time), the magic square search, and the cost of showing one new
// extreme square of order 250.
#include <benchmark/benchmark.h>

#include "bench/thread_counts.h"

#include <time.h>

#include <algorithm>
#include <memory>
#include <set>

#include "core/run_blocks.h"
#include "parallel/available_cores.h"
#include "runtime/script/scripted_runtime.h"
#include "survey/tarnquist.h"

namespace {

struct Survey {
  rt::ScriptedRuntime runtime;
  std::unique_ptr<survey::Tarnquist> program;

  Survey(int order, int numbers, int magic, int show, int threads = 1) {
    runtime.SeedRandom(7);
    program = std::make_unique<survey::Tarnquist>(runtime);
    program->SetDefaults();
    program->Params.Threads = threads;
    survey::SurveyOptions o;
    o.NumbersChoice = numbers;
    o.MagicChoice = magic;
    o.OrderEntry = order;
    o.ShowChoice = show;
    program->SetRunParameters(survey::Tarnquist::DeriveRunParameters(o));
    program->PrepareRun();
  }

  // One RunSurvey call of `squares` squares; the statistics go on accumulating.
  void Run(int64_t squares) {
    program->Params.SquareCount = squares;
    program->RunSurvey();
  }
};

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Besides squares per second: squares per CPU second of the whole process
// (workers and main thread). On several workers it shows what each square
// costs in work, apart from time lost waiting or to other programs: it falls
// below the one-worker figure when workers slow each other down.
void RunLoop(benchmark::State& state, int order, int numbers, int magic, int64_t perCall,
             int threads = 1) {
  Survey survey(order, numbers, magic, 0, threads);
  int64_t squares = 0;
  const double cpuStart = ProcessSeconds();
  for (auto _ : state) {
    survey.Run(perCall);
    squares += perCall;
  }
  const double cpu = ProcessSeconds() - cpuStart;
  benchmark::DoNotOptimize(survey.program->Run.TotalRetention);
  state.SetItemsProcessed(squares);
  state.counters["squares/s"] = benchmark::Counter(static_cast<double>(squares), benchmark::Counter::kIsRate);
  if (cpu > 0) state.counters["squares/cpu-s"] = static_cast<double>(squares) / cpu;
}

void BM_SurveyOrder3Consecutive(benchmark::State& state) { RunLoop(state, 3, 3, 0, 1000000); }
void BM_SurveyOrder15Defaults(benchmark::State& state) { RunLoop(state, 15, 3, 0, 100000); }
void BM_SurveyOrder250Consecutive(benchmark::State& state) { RunLoop(state, 250, 3, 0, 100); }
void BM_SurveyOrder15RandomNumbers(benchmark::State& state) { RunLoop(state, 15, 1, 0, 100000); }

// Squares per second on 1, 2, 4, 8 and all available workers: each call makes
// `blocksPerWorker` blocks of squares per worker, so every worker has work to
// the end of the call but the last block of each. Arg: threads.
void ThreadedLoop(benchmark::State& state, int order, int64_t blocksPerWorker) {
  const int threads = static_cast<int>(state.range(0));
  RunLoop(state, order, 3, 0, blocksPerWorker * core::kBlockSquares * threads, threads);
}


void BM_SurveyThreadsOrder3(benchmark::State& state) { ThreadedLoop(state, 3, 4096); }
void BM_SurveyThreadsOrder15(benchmark::State& state) { ThreadedLoop(state, 15, 256); }
// Four blocks per worker (about 0.9 s a call): with one, each call waited for
// the slowest core's single block and paid the workers' start for 256 squares
// each, which measured a run's start and end rather than its steady rate.
void BM_SurveyThreadsOrder250(benchmark::State& state) { ThreadedLoop(state, 250, 4); }

// The search branch: fully magic squares of consecutive numbers, orders 4..8.
void BM_SurveyMagicSearch(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const int64_t perCall = order == 4 ? 10000 : order <= 7 ? 200 : 20;
  RunLoop(state, order, 3, 7, perCall);
}

// One new maximum of order 250: record, copy and print the square coloured.
void BM_ShowNewExtremeOrder250(benchmark::State& state) {
  Survey survey(250, 3, 0, survey::kShowMaxima);
  survey::Tarnquist& p = *survey.program;
  p.Square.GenerateSquare();
  p.Water.ComputeWaterLevels(p.Square.Cells.data());
  for (auto _ : state) {
    p.Run.MaxRetention = -1;  // every call is a new maximum
    p.RecordSquareResult();
  }
  benchmark::DoNotOptimize(p.Run.MaxRetention);
  state.SetItemsProcessed(state.iterations() * p.Square.CellCount);
}

}  // namespace

BENCHMARK(BM_SurveyOrder3Consecutive)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyOrder15Defaults)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyOrder15RandomNumbers)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyOrder250Consecutive)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyThreadsOrder3)->Apply(ws_bench::ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyThreadsOrder15)->Apply(ws_bench::ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyThreadsOrder250)->Apply(ws_bench::ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyMagicSearch)->DenseRange(4, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowNewExtremeOrder250)->Unit(benchmark::kMillisecond);
