// Morvane's squares on worker threads: every square of a run handed out in
// order and equal to the square made alone from its seed, the same square
// file on any thread count, and a pause, resume and stop that hold even
// inside attempts that never end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "generator/morvane.h"
#include "generator/square_workers.h"
#include "runtime/script/scripted_runtime.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using generator_test::ParsedFile;
using generator_test::ParseSquareFile;
using generator_test::ReadAll;
using generator_test::RunSquares;
using generator_test::SquareFiles;
using generator_test::WriteSettings;

// The run parameters a settings file gives: numbers (1 random, 2 distinct,
// 3 consecutive), magic lines, order, lowest and highest number.
struct Kind {
  const char* name;
  int numbers, magic, order, low, high;
};

// Random numbers 0..1000 with every line magic at order 12: practically no
// fill ever balances, so every attempt fails and the workers never finish a
// square.
constexpr Kind kHopeless{"hopeless", 1, 7, 12, 0, 1000};

std::vector<std::string> Settings(const Kind& kind, int64_t count) {
  return {std::to_string(kind.numbers), std::to_string(kind.magic), std::to_string(kind.order),
          std::to_string(kind.low),     std::to_string(kind.high),  std::to_string(count),
          "2"};
}

// The options of `kind` as the program derives them, in `program.Square`.
void Derive(generator::Morvane& program, const Kind& kind) {
  generator_test::DeriveOptions(program, kind.numbers, kind.magic, kind.order, kind.low, kind.high);
}

// The square file's text of the options in `square`, separator ";".
formats::SquareText TextOf(const core::SquareState& square) {
  formats::SquareText text;
  text.Prepare(square.Order, square.HighNumber, ';');
  return text;
}

// The cells of one square's text, read back strictly.
generator_test::Square SquareOf(const formats::SquareText& text,
                                const generator::SquareWorkers::MadeSquare& made) {
  const ParsedFile parsed =
      ParseSquareFile(std::string_view(made.text, static_cast<size_t>(text.SquareBytes())),
                      text.Order(), text.Digits(), ';');
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return parsed.ok && parsed.squares.size() == 1 ? parsed.squares[0] : generator_test::Square{};
}

// The next square, waiting up to ten seconds.
generator::SquareWorkers::MadeSquare AwaitMade(generator::SquareWorkers& workers) {
  generator::SquareWorkers::MadeSquare made;
  for (int tries = 0; !made && tries < 1000; ++tries) made = workers.NextSquare(10ms);
  return made;
}

// Waits up to five seconds for `condition`.
template <class Condition>
bool Eventually(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// ---- the workers on their own ----------------------------------------------

TEST(SquareWorkers, HandOutEverySquareOfTheRunInOrder) {
  struct Case {
    Kind kind;
    int64_t count;
    int threads;
  };
  const Case cases[] = {
      // Slow squares, one per chunk, more workers than cores would need.
      {{"consecutive order 10, all lines", 3, 7, 10, 1, 100}, 37, 1},
      {{"consecutive order 10, all lines", 3, 7, 10, 1, 100}, 37, 3},
      {{"consecutive order 10, all lines", 3, 7, 10, 1, 100}, 37, 8},
      // Fast squares: chunks grow to whole slots and the ring wraps many times.
      {{"random order 3", 1, 0, 3, 1, 9}, 30000, 4},
      {{"distinct order 6, rows", 2, 1, 6, 1, 40}, 700, 5},
      // Fewer squares than threads: one worker per square.
      {{"random order 40", 1, 0, 40, 0, 99999}, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind.name << ", " << c.count << " squares, "
                                    << c.threads << " threads");
    rt::ScriptedRuntime rt;
    generator::Morvane program(rt);
    Derive(program, c.kind);
    const auto expected = RunSquares(program.Square, 2026, c.count);

    const formats::SquareText text = TextOf(program.Square);
    generator::SquareWorkers workers;
    workers.Start(program.Square, text, 2026, c.threads, c.count);
    EXPECT_EQ(workers.Threads(), std::min<int64_t>(c.threads, c.count));
    EXPECT_LE(workers.Slots(),
              std::max<int64_t>(generator::SquareWorkers::kSlotsPerWorker * workers.Threads(),
                                generator::SquareWorkers::kMinSlots));
    for (int64_t i = 0; i < c.count; ++i) {
      const generator::SquareWorkers::MadeSquare made = AwaitMade(workers);
      ASSERT_TRUE(made) << "square " << i << " never came";
      ASSERT_EQ(SquareOf(text, made), expected[static_cast<size_t>(i)]) << "square " << i;
    }
    workers.Stop();
  }
}

// Squares that take long are made by several workers, each still the square
// that one worker makes alone from its seed. Where attempts fail, the workers
// without a square of their own take further attempts of the oldest
// unfinished square (two squares of thousands of attempts on four workers:
// the first is joined by the two without a square, the second, once the
// first is done, by all). From the order where rows and columns are balanced
// in rounds, they share the lines of a first attempt (one square of order
// 300, a quarter of a second on one core).
TEST(SquareWorkers, SquaresThatTakeLongAreMadeBySeveralWorkers) {
  const struct {
    Kind kind;
    uint64_t seed;
    int64_t count;
    int64_t minAttempts;  // each square's, at least
  } cases[] = {
      // From seed 1 square 0 takes 10,202 attempts, square 1 31,435 (12
      // microseconds each).
      {{"consecutive order 8, all lines", 3, 7, 8, 1, 64}, 1, 2, 1000},
      {{"consecutive order 300, all lines", 3, 7, 300, 1, 90000}, 5, 1, 1},
  };
  constexpr int kThreads = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind.name);
    rt::ScriptedRuntime rt;
    generator::Morvane program(rt);
    Derive(program, c.kind);
    std::vector<int64_t> attempts;
    const auto expected = RunSquares(program.Square, c.seed, c.count, &attempts);
    for (const int64_t a : attempts) ASSERT_GE(a, c.minAttempts);

    const formats::SquareText text = TextOf(program.Square);
    generator::SquareWorkers workers;
    workers.Start(program.Square, text, c.seed, kThreads, c.count);
    EXPECT_EQ(workers.Threads(), kThreads) << "workers beyond the squares help";
    int64_t total = 0;
    for (size_t i = 0; i < static_cast<size_t>(c.count); ++i) {
      const generator::SquareWorkers::MadeSquare made = AwaitMade(workers);
      ASSERT_TRUE(made) << "square " << i << " never came";
      EXPECT_EQ(SquareOf(text, made), expected[i]) << "square " << i;
      EXPECT_EQ(made.attempts, attempts[i]) << "square " << i;
      // How many joined depends on how the threads were scheduled (on a
      // loaded machine one may not run in time).
      EXPECT_GE(made.workers, 2) << "workers that ran attempts or lines of square " << i;
      EXPECT_LE(made.workers, kThreads) << "square " << i;
      total += attempts[i];
    }
    workers.Stop();
    EXPECT_GE(workers.Attempts(), static_cast<uint64_t>(total));
  }
}

// Squares whose first attempt succeeds are made by their owner alone: the
// workers without a square do not run further attempts beside it.
TEST(SquareWorkers, NobodyJoinsASquareBeforeOneOfItsAttemptsFailed) {
  // Consecutive numbers, order 100, every line magic: tens of milliseconds
  // per square, first attempts that succeed.
  const Kind kind{"consecutive order 100, all lines", 3, 7, 100, 1, 10000};
  rt::ScriptedRuntime rt;
  generator::Morvane program(rt);
  Derive(program, kind);
  std::vector<int64_t> attempts;
  const auto expected = RunSquares(program.Square, 3, 2, &attempts);
  ASSERT_EQ(attempts, (std::vector<int64_t>{1, 1}));

  const formats::SquareText text = TextOf(program.Square);
  generator::SquareWorkers workers;
  workers.Start(program.Square, text, 3, 6, 2);
  for (size_t i = 0; i < 2; ++i) {
    const generator::SquareWorkers::MadeSquare made = AwaitMade(workers);
    ASSERT_TRUE(made) << "square " << i << " never came";
    EXPECT_EQ(SquareOf(text, made), expected[i]) << "square " << i;
    EXPECT_EQ(made.attempts, 1) << "square " << i;
    EXPECT_EQ(made.workers, 1) << "square " << i;
  }
  workers.Stop();
  EXPECT_EQ(workers.Attempts(), 2u);
}

// Where about a third of the attempts fail, the helpers that join a square
// after its first failure often succeed at once: the lowest of them is the
// result, and the square is finished once. (A higher attempt that waited for
// a lower one's text and then finished the square a second time counted it
// twice in its chunk: the chunk was handed out before its last square was
// made.) The race shows in some of the runs only, under ThreadSanitizer too.
TEST(SquareWorkers, SquaresWhoseAttemptsOftenSucceedAreEachTheSquareMadeAlone) {
  const Kind kinds[] = {
      {"distinct order 12, rows and columns", 2, 3, 12, 0, 200},
      {"consecutive order 8, rows", 3, 1, 8, 1, 64},
  };
  constexpr int64_t kCount = 100;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    rt::ScriptedRuntime rt;
    generator::Morvane program(rt);
    Derive(program, kind);
    std::vector<int64_t> attempts;
    const auto expected = RunSquares(program.Square, 2026, kCount, &attempts);
    ASSERT_GT(*std::max_element(attempts.begin(), attempts.end()), 2) << "no square had failures";
    const formats::SquareText text = TextOf(program.Square);
    for (int run = 0; run < 40; ++run) {
      generator::SquareWorkers workers;
      workers.Start(program.Square, text, 2026, 15, kCount);
      for (size_t i = 0; i < static_cast<size_t>(kCount); ++i) {
        const generator::SquareWorkers::MadeSquare made = AwaitMade(workers);
        ASSERT_TRUE(made) << "run " << run << ", square " << i << " never came";
        ASSERT_EQ(SquareOf(text, made), expected[i]) << "run " << run << ", square " << i;
        ASSERT_EQ(made.attempts, attempts[i]) << "run " << run << ", square " << i;
      }
      workers.Stop();
    }
  }
}

// Workers started on `count` squares of `kind` from `seed`, and their
// program's options.
struct StartedWorkers {
  rt::ScriptedRuntime rt;
  generator::Morvane program{rt};
  generator::SquareWorkers workers;
  StartedWorkers(const Kind& kind, uint64_t seed, int threads, int64_t count) {
    Derive(program, kind);
    workers.Start(program.Square, TextOf(program.Square), seed, threads, count);
  }
};

TEST(SquareWorkers, PauseHoldsEveryWorkerUntilResumeAndStopEndsEndlessAttempts) {
  StartedWorkers started(kHopeless, 1, 3, 10);
  generator::SquareWorkers& workers = started.workers;
  generator::Morvane& program = started.program;
  ASSERT_TRUE(Eventually([&] { return workers.Attempts() > 0; }));

  workers.Pause();
  ASSERT_TRUE(Eventually([&] { return workers.PausedWorkers() == 3; }))
      << workers.PausedWorkers() << " of 3 workers paused";
  const uint64_t paused = workers.Attempts();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(workers.Attempts(), paused) << "attempts made during the pause";
  EXPECT_FALSE(workers.NextSquare(1ms));

  workers.Resume();
  EXPECT_TRUE(Eventually([&] { return workers.Attempts() > paused; })) << "no attempt after resume";
  EXPECT_TRUE(Eventually([&] { return workers.PausedWorkers() == 0; }));

  // Every worker is inside an attempt that never ends: the stop must reach it there.
  const auto before = std::chrono::steady_clock::now();
  workers.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  const uint64_t stopped = workers.Attempts();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(workers.Attempts(), stopped);

  // Workers still running (one of them paused) when their owner goes.
  {
    generator::SquareWorkers running;
    running.Start(program.Square, TextOf(program.Square), 2, 3, 10);
    ASSERT_TRUE(Eventually([&] { return running.Attempts() > 0; }));
    running.Pause();
  }
}

// A pause and a stop reach workers inside shared rounds: the helpers in
// their tasks and the owner waiting for them.
TEST(SquareWorkers, PauseAndStopReachWorkersInsideSharedRounds) {
  StartedWorkers started({"consecutive order 1000, all lines", 3, 7, 1000, 1, 1000000}, 1, 3, 1);
  generator::SquareWorkers& workers = started.workers;
  ASSERT_TRUE(Eventually([&] { return workers.Attempts() > 0; }));
  // Past the fill and the diagonals (tens of milliseconds, ten times that
  // under ThreadSanitizer), into the rows.
  std::this_thread::sleep_for(500ms);
  workers.Pause();
  EXPECT_TRUE(Eventually([&] { return workers.PausedWorkers() == 3; }))
      << workers.PausedWorkers() << " of 3 workers paused";
  workers.Resume();
  EXPECT_TRUE(Eventually([&] { return workers.PausedWorkers() == 0; }));
  const auto before = std::chrono::steady_clock::now();
  workers.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

// ---- the program on worker threads -------------------------------------------

struct ThreadedRun {
  rt::ScopedTempFolder folder;
  rt::ScriptedRuntime rt;
  generator::Morvane program{rt};
  rt::RunOutcome outcome;

  ThreadedRun(const Kind& kind, int64_t count, int threads) {
    WriteSettings(Settings(kind, count));
    program.Run.Threads = threads;
  }
  void GivenSeed(uint64_t seed) {
    program.Run.Seed = seed;
    program.Run.SeedGiven = true;
  }
  void Go() {
    rt.QueueClose();
    outcome = rt.RunProgram([&] { program.Main(); });
  }
  std::string File() const {
    const auto files = SquareFiles();
    return files.size() == 1 ? ReadAll(files[0]) : std::string("(no single file)");
  }
  std::string Row(int row) const { return std::string(rt.Screen().RowText(row)); }
};

TEST(MorvaneThreads, TheSquareFileIsTheSameOnOneAndFiveThreads) {
  const struct {
    Kind kind;
    int64_t count;
  } jobs[] = {
      {{"consecutive order 12, all lines", 3, 7, 12, 1, 144}, 40},
      {{"random order 8, batches of 1000", 1, 0, 8, 1, 64}, 2500},
      {{"distinct order 30, rows", 2, 1, 30, 1, 5000}, 25},
      {{"random order 120, several writer buffers", 1, 0, 120, 0, 999}, 30},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.kind.name);
    std::string files[2];
    const int threads[2] = {1, 5};
    for (int k = 0; k < 2; ++k) {
      ThreadedRun run(job.kind, job.count, threads[k]);
      run.GivenSeed(77);
      run.Go();
      ASSERT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
      ASSERT_NE(run.Row(9).find("** Done **"), std::string::npos);
      EXPECT_EQ(run.Row(10), " Seed: 77");
      files[k] = run.File();
      if (k == 0) {
        // Square i of the file is square i of the run's seed.
        const core::SquareState& s = run.program.Square;
        const ParsedFile parsed = ParseSquareFile(files[0], s.Order, rt::DigitCount(s.HighNumber), ';');
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.squares, RunSquares(s, 77, job.count));
      }
    }
    EXPECT_TRUE(files[0] == files[1]) << "the files of 1 and 5 threads differ";

    ThreadedRun other(job.kind, job.count, 5);
    other.GivenSeed(78);
    other.Go();
    EXPECT_NE(other.File(), files[0]) << "another seed gave the same file";
  }
}

// Kinds whose attempts mostly fail: the file is the same on 1, 2 and 7
// threads, however the attempts of a square were shared out, and square i is
// square i made alone from its seeded attempts.
TEST(MorvaneThreads, TheSquareFileIsTheSameOnOneTwoAndSevenThreadsWhenAttemptsFail) {
  const struct {
    Kind kind;
    int64_t count;
    int64_t minAttempts;  // attempts the squares take together, at least
    // Rows and columns balanced in rounds from this order on (0: where the
    // program starts them): lines of one attempt shared by the workers.
    int32_t roundsFrom = 0;
  } jobs[] = {
      {{"random order 20, no magic lines", 1, 0, 20, 0, 999}, 60, 60},
      // About 10 attempts per square, up to 35.
      {{"distinct order 8 up to 200, rows", 2, 1, 8, 1, 200}, 150, 1000},
      // About 77 attempts per square, up to several hundred.
      {{"consecutive order 10, all lines", 3, 7, 10, 1, 100}, 60, 2000},
      // In rounds: about one attempt in two fails.
      {{"consecutive order 18, all lines, in rounds", 3, 7, 18, 1, 324}, 40, 60, 3},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.kind.name);
    std::string files[3];
    const int threads[3] = {1, 2, 7};
    for (int k = 0; k < 3; ++k) {
      ThreadedRun run(job.kind, job.count, threads[k]);
      if (job.roundsFrom > 0) run.program.Square.LineRoundsOrder = job.roundsFrom;
      run.GivenSeed(4242);
      run.Go();
      ASSERT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
      ASSERT_NE(run.Row(9).find("** Done **"), std::string::npos);
      files[k] = run.File();
      if (k == 0) {
        const core::SquareState& s = run.program.Square;
        std::vector<int64_t> attempts;
        const auto expected = RunSquares(s, 4242, job.count, &attempts);
        const ParsedFile parsed = ParseSquareFile(files[0], s.Order, rt::DigitCount(s.HighNumber), ';');
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.squares, expected);
        int64_t total = 0;
        for (const int64_t a : attempts) total += a;
        EXPECT_GE(total, job.minAttempts) << "attempts do not fail often enough to tell";
      }
    }
    EXPECT_TRUE(files[0] == files[1]) << "the files of 1 and 2 threads differ";
    EXPECT_TRUE(files[0] == files[2]) << "the files of 1 and 7 threads differ";
  }
}

// Without a given seed the run draws one; the seed shown under the result
// makes the same file again, on another thread count.
TEST(MorvaneThreads, TheSeedShownMakesTheSameFileAgain) {
  const Kind kind{"consecutive order 10, all lines", 3, 7, 10, 1, 100};
  ThreadedRun first(kind, 30, 2);
  first.rt.SeedRandom(20261218);
  first.Go();
  const std::string seedRow = first.Row(10);
  ASSERT_EQ(seedRow.rfind(" Seed: ", 0), 0u) << seedRow;
  const uint64_t seed = std::stoull(seedRow.substr(7));
  EXPECT_EQ(seed, first.program.Run.Seed);

  ThreadedRun again(kind, 30, 7);
  again.GivenSeed(seed);
  again.Go();
  EXPECT_EQ(again.Row(10), seedRow);
  EXPECT_TRUE(again.File() == first.File());
}

// The first Esc comes early, the second after at least half a second of waits:
// while each question is open the workers make no attempt, after Continue they
// go on, and Exit ends the run with its (empty) file.
TEST(MorvaneThreads, EscPausesTheWorkersWhileTheQuestionIsOpen) {
  ThreadedRun run(kHopeless, 5, 3);
  struct Seen {
    uint64_t atOpen, beforeAnswer;
    int paused;
  };
  std::vector<Seen> seen;
  run.rt.SetBoxHook([&](const rt::BoxRecord&) {
    generator::SquareWorkers& workers = run.program.Workers;
    Eventually([&] { return workers.PausedWorkers() == workers.Threads(); });
    const uint64_t atOpen = workers.Attempts();
    std::this_thread::sleep_for(50ms);
    seen.push_back({atOpen, workers.Attempts(), workers.PausedWorkers()});
    run.rt.QueueBoxAnswer(seen.size() == 1 ? 2 : 1);  // Continue, then Exit
  });
  run.rt.QueueKey(rt::kEscKey, 20);
  run.rt.QueueKey(rt::kEscKey, 120);
  run.Go();

  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.paused, 3) << "workers paused while the question was open";
    EXPECT_EQ(s.beforeAnswer, s.atOpen) << "attempts made while the question was open";
  }
  EXPECT_GT(seen[0].atOpen, 0u);
  EXPECT_GT(seen[1].atOpen, seen[0].beforeAnswer) << "no attempt after Continue";
  EXPECT_EQ(run.outcome.how, rt::RunEnd::EndProgram);
  EXPECT_EQ(run.program.Run.SquaresDone, 0);
  EXPECT_EQ(run.File(), "");
}

// After a second without a finished square the progress row shows the attempts
// made so far; squares that come quickly leave the row to the count alone.
TEST(MorvaneThreads, AttemptsShowWhileNoSquareComes) {
  ThreadedRun run(kHopeless, 5, 2);
  std::string row6;
  uint64_t attempts = 0;
  run.rt.SetBoxHook([&](const rt::BoxRecord& box) {
    row6 = box.screen.at(5);
    attempts = run.program.Workers.Attempts();
    run.rt.QueueBoxAnswer(1);
  });
  // Each wait for a square is 5 ms: 400 of them pass the second.
  run.rt.QueueKey(rt::kEscKey, 400);
  run.Go();
  const std::string label = "   Attempts: ";
  ASSERT_EQ(row6.substr(0, 21), std::string(21, ' ')) << "no count before the first square";
  ASSERT_EQ(row6.substr(21, label.size()), label) << row6;
  const uint64_t shown = std::stoull(row6.substr(21 + label.size()));
  EXPECT_GT(shown, 0u);
  EXPECT_LE(shown, attempts);

  ThreadedRun quick({"consecutive order 10, all lines", 3, 7, 10, 1, 100}, 30, 3);
  quick.Go();
  EXPECT_EQ(quick.Row(6), std::string(20, ' ') + "30");
}

}  // namespace
