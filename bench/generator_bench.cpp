// Morvane's square text and file writer beside a plain write(2) of the same
// bytes, and whole generation jobs (generation loop, balancing, text, file) in
// squares per second on 1 to all cores. Files go to the temporary folder
// (TMPDIR, default /tmp); with TMPDIR=/dev/shm both sides measure memory
// rather than the disk.
#include <benchmark/benchmark.h>

#include "bench/thread_counts.h"
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run_blocks.h"
#include "formats/square_writer.h"
#include "generator/morvane.h"
#include "parallel/available_cores.h"
#include "runtime/file_channels.h"
#include "runtime/numbers.h"
#include "rng/random_source.h"
#include "runtime/script/scripted_runtime.h"

namespace {

constexpr int kOrder = 1000;
constexpr int32_t kHigh = 9999999;  // random numbers 0..9,999,999: fields of 7 digits
constexpr int kDistinctSquares = 4;
// The file is removed and made anew after this many squares (64 MB), so that
// both sides measure writing into the page cache: removing drops the dirty
// pages, where truncating a file for rewriting makes ext4 flush it on close.
constexpr int kSquaresPerFile = 8;

std::string BenchFile(const char* what) {
  return (std::filesystem::temp_directory_path() /
          ("ws_generator_bench_" + std::to_string(getpid()) + "_" + what + ".csv"))
      .string();
}

// Squares of random cells, indexed from 1 as the square state holds them.
const std::vector<std::vector<int32_t>>& Squares() {
  static const std::vector<std::vector<int32_t>> squares = [] {
    rng::RandomSource random(42);
    std::vector<std::vector<int32_t>> all(kDistinctSquares);
    for (auto& cells : all) {
      cells.assign(static_cast<size_t>(kOrder) * kOrder + 1, 0);
      for (size_t i = 1; i < cells.size(); ++i) cells[i] = static_cast<int32_t>(random.Below(kHigh + 1));
    }
    return all;
  }();
  return squares;
}

// The squares' texts, as the workers format them.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    formats::SquareText text;
    text.Prepare(kOrder, kHigh, ';');
    std::vector<std::string> all;
    for (const auto& cells : Squares()) {
      std::string square(static_cast<size_t>(text.SquareBytes()), '\0');
      text.PutSquare(square.data(), cells.data());
      all.push_back(std::move(square));
    }
    return all;
  }();
  return texts;
}

// Formatting alone, into memory, on one thread: what one worker adds to a
// square without magic lines.
void BM_SquareText_Order1000(benchmark::State& state) {
  const auto& squares = Squares();
  formats::SquareText text;
  text.Prepare(kOrder, kHigh, ';');
  std::vector<char> out(static_cast<size_t>(text.SquareBytes()));
  int64_t made = 0;
  for (auto _ : state) {
    text.PutSquare(out.data(), squares[made % kDistinctSquares].data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    ++made;
  }
  state.SetBytesProcessed(made * text.SquareBytes());
  state.SetItemsProcessed(made);
}
BENCHMARK(BM_SquareText_Order1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writer: ready texts to disk, through the file channel, as the main
// thread writes them.
void BM_SquareWriter_Order1000(benchmark::State& state) {
  const std::string path = BenchFile("writer");
  const auto& texts = Texts();
  rt::FileChannels files;
  formats::SquareWriter writer;
  writer.Prepare(kOrder, kHigh, ';');
  int64_t squaresWritten = 0;
  for (auto _ : state) {
    if (squaresWritten % kSquaresPerFile == 0) {
      writer.Close();
      std::remove(path.c_str());
      if (!writer.Open(files, 2, path)) state.SkipWithError("cannot create the file");
    }
    if (!writer.WriteSquare(texts[squaresWritten % kDistinctSquares].data())) {
      state.SkipWithError("write failed");
      break;
    }
    ++squaresWritten;
  }
  writer.Close();
  std::remove(path.c_str());
  state.SetBytesProcessed(squaresWritten * writer.SquareBytes());
  state.SetItemsProcessed(squaresWritten);
}
BENCHMARK(BM_SquareWriter_Order1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same bytes written with write(2) in one call per square to
// a file in the same folder, made anew as often.
void BM_PlainWrite_Order1000(benchmark::State& state) {
  const std::string path = BenchFile("plain");
  const auto& texts = Texts();
  int fd = -1;
  int64_t squaresWritten = 0;
  for (auto _ : state) {
    if (squaresWritten % kSquaresPerFile == 0) {
      if (fd >= 0) close(fd);
      std::remove(path.c_str());
      fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    const std::string& text = texts[squaresWritten % kDistinctSquares];
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      const ssize_t n = write(fd, p, left);
      if (n <= 0) {
        state.SkipWithError("write failed");
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    ++squaresWritten;
  }
  if (fd >= 0) close(fd);
  std::remove(path.c_str());
  state.SetBytesProcessed(squaresWritten * static_cast<int64_t>(texts[0].size()));
  state.SetItemsProcessed(squaresWritten);
}
BENCHMARK(BM_PlainWrite_Order1000)->Unit(benchmark::kMillisecond)->UseRealTime();

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A whole job as the program runs it after the dialog: run preparation, the
// generation loop with its event processing, and the square file, with the
// squares made on `threads` workers.
// Numbers 1 (random), 2 (distinct) or 3 (consecutive, the default) up to `high`.
void RunJob(benchmark::State& state, double order, int32_t magic, int64_t squares, int threads,
            int32_t numbers = 3, double high = 0) {
  state.counters["threads"] = threads;
  rt::ScopedTempFolder folder;
  rt::ScriptedRuntime rt;
  generator::Morvane program(rt);
  program.Run.Seed = 1;
  program.Run.SeedGiven = true;
  program.Run.Threads = threads;
  generator::OptionEntries entries;  // consecutive numbers, all lines magic
  entries.OrderEntry = order;
  entries.LowEntry = 1;
  entries.MagicChoice = magic;
  entries.CountEntry = static_cast<double>(squares);
  entries.NumbersChoice = numbers;
  entries.HighEntry = high;
  const double cpuStart = ProcessSeconds();
  for (auto _ : state) {
    program.SetRunParameters(generator::Morvane::DeriveRunParameters(entries));
    const rt::RunOutcome outcome = rt.RunProgram([&] {
      program.PrepareRun();
      program.RunGeneration();
    });
    if (outcome.how != rt::RunEnd::Returned) state.SkipWithError("the job did not finish");
  }
  const double cpu = ProcessSeconds() - cpuStart;
  state.SetItemsProcessed(state.iterations() * squares);
  // Squares per CPU second of the whole process (workers, writer, main
  // thread): below the one-worker figure when workers slow each other down.
  if (cpu > 0) {
    state.counters["squares/cpu-s"] = static_cast<double>(state.iterations() * squares) / cpu;
  }
}

void BM_DefaultJob_Order25AllLines100Squares(benchmark::State& state) {
  RunJob(state, 25, 7, 100, 1);
}
BENCHMARK(BM_DefaultJob_Order25AllLines100Squares)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Job_Order100AllLines10Squares(benchmark::State& state) { RunJob(state, 100, 7, 10, 1); }
BENCHMARK(BM_Job_Order100AllLines10Squares)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor of the thread counts: the same job and the same squares made on
// the main thread between the writes, attempt after attempt from their seeds,
// as the generation loop did before it had workers.
void BM_Job_Order100AllLinesSequential(benchmark::State& state) {
  constexpr int64_t kSquares = 600;
  rt::ScopedTempFolder folder;
  rt::ScriptedRuntime rt;
  generator::Morvane program(rt);
  generator::OptionEntries entries;
  entries.OrderEntry = 100;
  entries.LowEntry = 1;
  entries.MagicChoice = 7;
  entries.CountEntry = static_cast<double>(kSquares);
  rng::RandomSource random;
  for (auto _ : state) {
    program.SetRunParameters(generator::Morvane::DeriveRunParameters(entries));
    const rt::RunOutcome outcome = rt.RunProgram([&] { program.PrepareRun(); });
    if (outcome.how != rt::RunEnd::Returned) state.SkipWithError("the preparation did not finish");
    core::SquareState& square = program.Square;
    square.Random = &random;
    formats::SquareWriter& writer = program.Writer;
    writer.Prepare(square.Order, square.HighNumber, ';');
    std::vector<char> text(static_cast<size_t>(writer.SquareBytes()));
    if (!writer.Open(rt.Files(), 2, program.Run.OutputFileName)) state.SkipWithError("no file");
    for (int64_t i = 0; i < kSquares; ++i) {
      for (uint64_t a = 0;; ++a) {
        random.Seed(core::AttemptSeed(1, static_cast<uint64_t>(i), a));
        if (square.MakeAttempt()) break;
      }
      writer.Text().PutSquare(text.data(), square.Cells.data());
      writer.WriteSquare(text.data());
      rt.ProcessEvents();
      rt.ProcessEvents();
    }
    writer.Close();
  }
  state.SetItemsProcessed(state.iterations() * kSquares);
}
BENCHMARK(BM_Job_Order100AllLinesSequential)->Unit(benchmark::kMillisecond)->UseRealTime();

// Squares per second against the number of workers: 600 squares of order 100,
// all lines magic (about 8 ms each on one core, one in a hundred five times
// that). Forty rounds of squares on 15 workers make the figure the steady rate
// of a long run; with eight rounds the wait for the last slow square of the
// job took a fifth of the time.
void BM_Job_Order100AllLinesThreads(benchmark::State& state) {
  RunJob(state, 100, 7, 600, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Job_Order100AllLinesThreads)
    ->Apply(ws_bench::ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 100 squares of order 1000 without magic lines, consecutive numbers (8 MB of
// text each): the workers make and format them, the main thread only writes.
// Beside BM_PlainWrite_Order1000, the rate the disk (or memory) takes.
void BM_Job_Order1000Plain100Squares(benchmark::State& state) {
  RunJob(state, 1000, 0, 100, static_cast<int>(state.range(0)));
  state.SetBytesProcessed(state.iterations() * 100 * ((1000 * 8 + 1) * 1000 + 2));
}
BENCHMARK(BM_Job_Order1000Plain100Squares)
    ->Apply(ws_bench::ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One square of order 1000, every line magic (about 5 s on one core): its
// rows and columns balanced in rounds shared by all the workers.
void BM_Job_Order1000AllLinesOneSquare(benchmark::State& state) {
  RunJob(state, 1000, 7, 1, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Job_Order1000AllLinesOneSquare)
    ->Apply(ws_bench::ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 15 squares of order 1000, every line magic: seconds per square on one
// core; the workers make one square each, and those done share the rounds of
// the others. One run per thread count (about 80 s on one thread).
void BM_Job_Order1000AllLines15Squares(benchmark::State& state) {
  RunJob(state, 1000, 7, 15, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Job_Order1000AllLines15Squares)
    ->Apply(ws_bench::ThreadCounts)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// 15 squares whose attempts nearly all fail: distinct numbers up to 400 at
// order 8, rows and columns magic (from seed 1 about 40,000 attempts of 12
// microseconds per square). Each square's attempts spread over the workers
// that have no square of their own.
void BM_Job_Order8ManyAttempts15Squares(benchmark::State& state) {
  RunJob(state, 8, 3, 15, static_cast<int>(state.range(0)), 2, 400);
}
BENCHMARK(BM_Job_Order8ManyAttempts15Squares)
    ->Apply(ws_bench::ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
