// A run made on worker threads: the same seed and count give the same
// statistics, histogram and result files on any number of threads, and the
// progress row shows the attempts of a run that finds no square.
#include <string>
#include <vector>

#include "survey_test_support.h"

namespace survey_test {
namespace {

using ThreadedRun = SurveyFlow;

struct Outcome {
  int64_t squares = 0, minimum = 0, maximum = 0, minIndex = 0, maxIndex = 0;
  formats::ExactTotal total;
  std::vector<int64_t> histogram;
  std::string dataFile, squaresFile;
};

// Every kind over more blocks than the smaller thread counts have workers, so
// that blocks finish in a different order on each count.
TEST_F(ThreadedRun, SameSeedSameResultsOnAnyThreadCount) {
  struct Kind {
    const char* name;
    Entry entry;
  };
  auto entry = [](int numbers, int magic, bool lake, const char* order, const char* high,
                  const char* count) {
    Entry e;
    e.numbers = numbers;
    e.magic = magic;
    e.lake = lake;
    e.order = order;
    e.low = "1";
    e.high = high;
    e.count = count;
    e.show = 3;
    e.files = 3;
    return e;
  };
  const Kind kinds[] = {
      // Thousands of squares share the extreme retentions: the one kept is
      // the lowest square number, whichever worker met it first.
      {"consecutive order 3", entry(3, 0, false, "3", "9", "6000")},
      {"consecutive order 15", entry(3, 0, false, "15", "225", "9000")},
      {"random order 30", entry(1, 0, false, "30", "900", "3500")},
      {"magic rows order 10", entry(3, 1, false, "10", "100", "2500")},
      // Squares made from their own seeded attempts, claimed one at a time.
      {"magic rows and columns order 100", entry(3, 3, false, "100", "10000", "60")},
      {"lake order 12", entry(3, 0, true, "12", "144", "3000")},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::vector<Outcome> outcomes;
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      Fresh();
      Program().Params.Threads = threads;
      Program().Params.SeedGiven = true;
      Program().Params.Seed = 0xC0FFEE;
      ASSERT_EQ(Start(kind.entry).reason, rt::kReasonWaitEvent);
      const survey::RunState& run = Program().Run;
      Outcome o{run.SquaresDone, run.MinRetention, run.MaxRetention, run.MinSquareIndex,
                run.MaxSquareIndex, run.TotalRetention, run.RetentionHistogram,
                ReadAll(run.DataFileName), ReadAll(run.SquaresFileName)};
      ASSERT_FALSE(o.dataFile.empty());
      ASSERT_FALSE(o.squaresFile.empty());
      outcomes.push_back(o);
    }
    const Outcome& one = outcomes.front();
    EXPECT_EQ(one.squares, std::stoll(*kind.entry.count));
    EXPECT_LT(one.minimum, one.maximum);
    for (size_t k = 1; k < outcomes.size(); ++k) {
      const Outcome& o = outcomes[k];
      EXPECT_EQ(o.squares, one.squares);
      EXPECT_EQ(o.total, one.total);
      EXPECT_EQ(o.minimum, one.minimum);
      EXPECT_EQ(o.maximum, one.maximum);
      EXPECT_EQ(o.minIndex, one.minIndex);
      EXPECT_EQ(o.maxIndex, one.maxIndex);
      EXPECT_EQ(o.histogram, one.histogram);
      EXPECT_EQ(o.dataFile, one.dataFile);
      EXPECT_EQ(o.squaresFile, one.squaresFile);
    }
  }
}

// The seed shows on the row after "** Done **": a given one as given, else
// one drawn for the run; runs with other seeds make other squares.
TEST_F(ThreadedRun, SeedIsShownUnderTheResult) {
  Entry e;
  e.order = "6";
  e.count = "2000";
  Program().Params.SeedGiven = true;
  Program().Params.Seed = 18446744073709551615u;
  Start(e);
  const formats::ExactTotal given = Program().Run.TotalRetention;
  int doneRow = 0;
  for (int r = 1; r <= Screen().RowCount(); ++r) {
    if (Row(r).find("** Done **") != std::string::npos) doneRow = r;
  }
  ASSERT_GT(doneRow, 0);
  EXPECT_EQ(Row(doneRow + 1), " Seed: 18446744073709551615");

  Fresh();
  Start(e);
  const uint64_t drawn = Program().Run.Seed;
  EXPECT_NE(drawn, 18446744073709551615u);
  EXPECT_TRUE(ScreenHas(" Seed: " + std::to_string(drawn)));
  EXPECT_NE(Program().Run.TotalRetention, given);
}

// Random numbers up to two billion never balance to magic rows at order 10:
// after a second without a square the progress row shows the attempts, and
// Esc and Exit still end the run at once.
TEST_F(ThreadedRun, HopelessRunShowsItsAttempts) {
  Entry e;
  e.numbers = 1;
  e.magic = 1;
  e.order = "10";
  e.low = "1";
  e.high = "2000000000";
  e.count = "10";
  e.files = 3;
  Rt().SetTimer(0, 0.01);  // every look at the clock is 10 ms later
  Rt().QueueBoxAnswer(1);
  const rt::RunOutcome out =
      StartThen(e, [this] { Rt().QueueKey(rt::kEscKey, RunCall(400)); });
  EXPECT_EQ(out.how, rt::RunEnd::EndProgram);
  EXPECT_EQ(Program().Run.SquaresDone, 0);
  const std::string progress = Row(5);
  const size_t at = progress.find("Attempts: ");
  ASSERT_NE(at, std::string::npos) << progress;
  EXPECT_GT(std::stoll(progress.substr(at + 10)), 0);
  EXPECT_TRUE(FilesEndingIn(".csv").empty());
}

}  // namespace
}  // namespace survey_test
