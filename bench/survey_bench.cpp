// Tarnquist's run loop on the scripted runtime with no display: squares per
// second for the common kinds of run, the magic square search, and the cost of
// showing one new extreme square of order 250.
#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/script/scripted_runtime.h"
#include "survey/tarnquist.h"

namespace {

struct Survey {
  rt::ScriptedRuntime runtime;
  std::unique_ptr<survey::Tarnquist> program;

  Survey(int order, int numbers, int magic, int show) {
    runtime.SeedRandom(7);
    program = std::make_unique<survey::Tarnquist>(runtime);
    program->SetDefaults();
    survey::SurveyOptions o;
    o.NumbersChoice = numbers;
    o.MagicChoice = magic;
    o.OrderEntry = order;
    o.ShowChoice = show;
    program->DeriveRunParameters(o);
    program->PrepareRun();
  }

  // One RunSurvey call of `squares` squares; the statistics go on accumulating.
  void Run(int64_t squares) {
    program->Params.SquareCount = squares;
    program->RunSurvey();
  }
};

void RunLoop(benchmark::State& state, int order, int numbers, int magic, int64_t perCall) {
  Survey survey(order, numbers, magic, 0);
  int64_t squares = 0;
  for (auto _ : state) {
    survey.Run(perCall);
    squares += perCall;
  }
  benchmark::DoNotOptimize(survey.program->Run.TotalRetention);
  state.SetItemsProcessed(squares);
  state.counters["squares/s"] = benchmark::Counter(static_cast<double>(squares), benchmark::Counter::kIsRate);
}

void BM_SurveyOrder3Consecutive(benchmark::State& state) { RunLoop(state, 3, 3, 0, 1000000); }
void BM_SurveyOrder15Defaults(benchmark::State& state) { RunLoop(state, 15, 3, 0, 100000); }
void BM_SurveyOrder250Consecutive(benchmark::State& state) { RunLoop(state, 250, 3, 0, 100); }
void BM_SurveyOrder15RandomNumbers(benchmark::State& state) { RunLoop(state, 15, 1, 0, 100000); }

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
  p.Water.ComputeWaterLevels();
  for (auto _ : state) {
    p.Run.MaxRetention = -1;  // every call is a new maximum
    p.RecordSquareResult();
  }
  benchmark::DoNotOptimize(p.Run.MaxRetention);
  state.SetItemsProcessed(state.iterations() * p.Square.CellCount);
}

}  // namespace

BENCHMARK(BM_SurveyOrder3Consecutive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyOrder15Defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyOrder15RandomNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyOrder250Consecutive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyMagicSearch)->DenseRange(4, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowNewExtremeOrder250)->Unit(benchmark::kMillisecond);
