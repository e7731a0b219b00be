// Brimhold's flow on the scripted runtime: the options dialog and
// "Brimhold.ini", the live best square, Esc and the close button during the
// search, the squares file, and the batch run resumed from a file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "optimizer/brimhold.h"
#include "formats/last_square.h"
#include "brimhold_files.h"
#include "reference_flood.h"
#include "retention/water_levels.h"
#include "runtime/script/scripted_runtime.h"
#include "tests/support/child_report.h"

namespace {

// Identifiers of the dialog's controls, as Brimhold's options table places them.
template <class Member>
constexpr int IdOf(Member optimizer::BrimholdOptions::*member, int piece = 0) {
  return dialog::ControlId(optimizer::kOptionsTable, member, piece);
}
using O = optimizer::BrimholdOptions;
constexpr int kOrderField = IdOf(&O::OrderEntry), kMagicOption = IdOf(&O::KindChoice, 0),
              kSemiOption = IdOf(&O::KindChoice, 1), kAssociativeOption = IdOf(&O::KindChoice, 2);
constexpr int kMinutesField = IdOf(&O::MinutesEntry), kThreadsField = IdOf(&O::ThreadsEntry),
              kSaveBox = IdOf(&O::SaveChoice);

using optimizer_test::ReadAll;
using optimizer_test::SquaresFiles;

struct Entry {
  std::string order = "4", minutes = "0.05", threads = "2";
  bool semi = false, save = false, associative = false;
  int button = 1;
};

class BrimholdFlow : public ::testing::Test {
 protected:
  BrimholdFlow() { Fresh(); }
  void Fresh() {
    program_.reset();
    rt_ = std::make_unique<rt::ScriptedRuntime>();
    // The clock moves only by the loop's pauses, which last as long for real.
    rt_->SetTimer(0, 0);
    program_ = std::make_unique<optimizer::Brimhold>(*rt_);
  }
  rt::RunOutcome Start(const Entry& e) {
    rt_->QueueDialogAnswer([e](rt::DialogHandle& d) {
      d.SetText(kOrderField, e.order);
      d.Tick(e.associative ? kAssociativeOption : e.semi ? kSemiOption : kMagicOption);
      d.SetText(kMinutesField, e.minutes);
      d.SetText(kThreadsField, e.threads);
      if (e.save) d.Tick(kSaveBox);
      d.PressButton(e.button);
    });
    return rt_->RunProgram([this] { program_->Main(); });
  }
  bool ScreenHas(std::string_view text) {
    for (int r = 1; r <= rt_->Screen().RowCount(); ++r)
      if (rt_->Screen().RowText(r).find(text) != std::string_view::npos) return true;
    return false;
  }
  // The one squares file: its square read back, checked to be magic of the
  // kind and to hold the water its file says.
  void ExpectWholeFile(int n, int kinds) {
    const std::vector<std::string> files = SquaresFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadAll(files[0]);
    const auto square = formats::ParseLastSquare(text);
    ASSERT_TRUE(square) << text;
    ASSERT_EQ(square->Order, n);
    EXPECT_EQ(optimizer_test::MagicLineKinds(square->Cells, n), kinds);
    const size_t max = text.find("max\r\n");
    ASSERT_NE(max, std::string::npos);
    const int64_t written = std::stoll(text.substr(max + 5));
    EXPECT_EQ(written, optimizer_test::ReferenceRetention(square->Cells, n));
    EXPECT_EQ(written, program_->Best->Retention());
    // The depths grid with its empty line, then the run's seed, end the file.
    EXPECT_TRUE(text.ends_with("\r\n\r\nSeed," + std::to_string(program_->Params.Seed) + "\r\n")) << text;
    EXPECT_NE(text.find("\r\nwater\r\n"), std::string::npos);
  }

  rt::ScopedTempFolder folder_;
  std::unique_ptr<rt::ScriptedRuntime> rt_;
  std::unique_ptr<optimizer::Brimhold> program_;
};

TEST_F(BrimholdFlow, DialogShowsItsItemsAndDefaults) {
  rt_->QueueDialogAnswer([](rt::DialogHandle& d) {
    EXPECT_EQ(d.Text(kOrderField), "8");
    EXPECT_EQ(d.IsChecked(kMagicOption), 1);
    EXPECT_EQ(d.Text(kMinutesField), "5");
    EXPECT_EQ(d.IsChecked(kSaveBox), 0);
    d.PressButton(2);
  });
  const rt::RunOutcome out = rt_->RunProgram([this] { program_->Main(); });
  EXPECT_EQ(out.how, rt::RunEnd::EndProgram);
  ASSERT_EQ(rt_->Dialogs().size(), 1u);
  EXPECT_EQ(rt_->Dialogs()[0].caption, "Brimhold Options   ");
  EXPECT_TRUE(SquaresFiles().empty());
  EXPECT_FALSE(std::filesystem::exists("Brimhold.ini"));
}

TEST_F(BrimholdFlow, FinishedRunWritesTheBestSquareAndShowsIt) {
  Start({});
  ExpectWholeFile(4, 7);
  // Whatever the machine's load let the threads reach in three seconds.
  const int64_t best = program_->Best->Retention();
  EXPECT_TRUE(ScreenHas("  Best Water Retention = " + rt::IntText(best) + "   "));
  EXPECT_TRUE(ScreenHas("** Done **"));
  EXPECT_TRUE(ScreenHas(" Magic lines: rows columns diagonals"));
  // The shown square is the written one, and exactly its wet cells carry
  // the water colour (rows 7..10; field c ends in column 3c + 1).
  const auto square = formats::ParseLastSquare(ReadAll(SquaresFiles().at(0)));
  ASSERT_TRUE(square);
  retention::WaterLevels water;
  water.Prepare(4, 1, 16);
  water.ComputeWaterLevels(square->Cells.data());
  int wet = 0;
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      const int p = (r - 1) * 4 + c;
      const std::string field(rt_->Screen().RowText(6 + r).substr(3 * c - 1, 2));
      EXPECT_EQ(std::stoi(field), square->Cells[static_cast<size_t>(p)]);
      const bool holds = water.WaterLevel[static_cast<size_t>(p)] > square->Cells[static_cast<size_t>(p)];
      wet += holds;
      EXPECT_EQ(rt_->Screen().ColourAt(3 * c + 1, 6 + r) == squareview::kWaterColour, holds)
          << "row " << r << " column " << c;
    }
  }
  EXPECT_GT(wet, 0);
}

TEST_F(BrimholdFlow, SemiMagicRunWritesASemiMagicFile) {
  Entry e;
  e.order = "5";
  e.semi = true;
  Start(e);
  const std::vector<std::string> files = SquaresFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].starts_with("Brimhold 5 semi ")) << files[0];
  EXPECT_TRUE(files[0].ends_with(" squares.csv"));
  const std::string text = ReadAll(files[0]);
  EXPECT_EQ(text.find("Magic,Diagonals"), std::string::npos);
  EXPECT_NE(text.find("Magic,Columns\r\n\r\nmax\r\n"), std::string::npos);
  const auto square = formats::ParseLastSquare(text);
  ASSERT_TRUE(square);
  EXPECT_EQ(optimizer_test::MagicLineKinds(square->Cells, 5) & 3, 3);
}

std::string BoxesSaid(const rt::ScriptedRuntime& runtime);

// The third kind: an associative search writes an associative square; an
// order that has none (2 more than a multiple of 4) is told and ends the run.
TEST_F(BrimholdFlow, AssociativeRunWritesAnAssociativeSquareAndRefusesOrderSix) {
  Entry e;
  e.order = "5";
  e.associative = true;
  Start(e);
  const std::vector<std::string> files = SquaresFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].starts_with("Brimhold 5 associative ")) << files[0];
  const auto square = formats::ParseLastSquare(ReadAll(files[0]));
  ASSERT_TRUE(square);
  EXPECT_TRUE(optimizer::IsExactlyMagic(square->Cells.data(), 5, optimizer::MagicKind::Associative));

  Fresh();
  e.order = "6";
  Start(e);
  EXPECT_NE(BoxesSaid(*rt_).find("There are no associative squares of order 6"), std::string::npos)
      << BoxesSaid(*rt_);
  EXPECT_EQ(SquaresFiles().size(), 1u);
}

// Esc mid-run, answered Stop, and the close button mid-run: either way the
// best square so far is in its file, whole. The stop question holds the
// loop (the threads search on) until a magic square was found, however
// long a loaded machine takes; then Stop ends the run, or Continue and the
// close button at the loop's next look.
TEST_F(BrimholdFlow, EscAndCloseKeepTheBestSquareWhole) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close button" : "Esc");
    for (const auto& name : SquaresFiles()) std::filesystem::remove(name);
    Fresh();
    rt_->QueueKey(rt::kEscKey, 150);
    rt_->SetBoxHook([&](const rt::BoxRecord&) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      while (program_->Best->Retention() < 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no magic square was found";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      rt_->QueueBoxAnswer(close ? 2 : 1);
      if (close) rt_->QueueClose(1);
    });
    Entry e;
    e.order = "6";
    e.minutes = "10";
    const rt::RunOutcome out = Start(e);
    EXPECT_EQ(out.how, close ? rt::RunEnd::EndProgram : rt::RunEnd::ScriptExhausted);
    // Stopped long before the ten minutes.
    EXPECT_LT(rt_->Timer(), 120);
    ASSERT_EQ(rt_->Boxes().size(), 1u);
    EXPECT_EQ(rt_->Boxes()[0].buttons, "Stop|Continue");
    ExpectWholeFile(6, 7);
  }
}

TEST_F(BrimholdFlow, EscAnsweredContinueGoesOnSearching) {
  rt_->QueueKey(rt::kEscKey, 5);
  rt_->QueueBoxAnswer(2);
  Start({});
  ASSERT_EQ(rt_->Boxes().size(), 1u);
  // The run took its whole three seconds.
  EXPECT_GE(rt_->Timer(), 3.0);
  ExpectWholeFile(4, 7);
}

// A window run on one thread with a seed that stops after a set number of
// evaluations ends on the same square every time, and it is the clock's
// pauses, not a time limit, that it waited through.
TEST_F(BrimholdFlow, RunLimitedByEvaluationsReplaysExactly) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Fresh();
    program_->GivenSeed = 11;
    program_->GivenEvaluations = 300000;
    Entry e;
    e.order = "6";
    e.minutes = "10";
    e.threads = "1";
    Start(e);
    EXPECT_GE(program_->Team->Evaluations(), 300000u);
    EXPECT_LT(rt_->Timer(), 600);
    ExpectWholeFile(6, 7);
    const std::vector<std::string> files = SquaresFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadAll(files[0]);
    std::filesystem::remove(files[0]);
    if (run == 0) first = text;
    else EXPECT_EQ(text, first);
  }
}

TEST_F(BrimholdFlow, SavedOptionsComeBackAtTheNextStart) {
  Entry e;
  e.order = "5";
  e.semi = true;
  e.minutes = "0.01";
  e.threads = "3";
  e.save = true;
  Start(e);
  Fresh();
  rt_->QueueDialogAnswer([](rt::DialogHandle& d) {
    EXPECT_EQ(d.Text(kOrderField), "5");
    EXPECT_EQ(d.IsChecked(kSemiOption), 1);
    EXPECT_EQ(d.Text(kMinutesField), "0.01");
    EXPECT_EQ(d.Text(kThreadsField), "3");
    EXPECT_EQ(d.IsChecked(kSaveBox), 0);
    d.PressButton(2);
  });
  rt_->RunProgram([this] { program_->Main(); });
}

// Boxes as shown, one line each, for reports from a child process.
std::string BoxesSaid(const rt::ScriptedRuntime& runtime) {
  std::string said;
  for (const rt::BoxRecord& box : runtime.Boxes())
    said += "box " + std::to_string(box.icon) + " " + box.lines + " " + box.buttons + "\n";
  return said;
}

std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  return names;
}

// Options that cannot be saved are told and the run goes on to write its
// square; a FIFO in the file's place must not wait for a reader.
TEST_F(BrimholdFlow, OptionsThatCannotBeSavedAreToldAndTheRunGoesOn) {
  const struct { const char* name; void (*make)(); const char* reason; } cases[] = {
      {"a folder", [] { std::filesystem::create_directory("Brimhold.ini"); }, "Is a directory"},
      {"a FIFO", [] { mkfifo("Brimhold.ini", 0644); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("Brimhold.ini");
    for (const auto& name : SquaresFiles()) std::filesystem::remove(name);
    c.make();
    const std::string report = test_support::ReportFromChild([this] {
      Fresh();
      Entry e;
      e.minutes = "0.01";
      e.save = true;
      Start(e);
      return BoxesSaid(*rt_) + "files " + std::to_string(SquaresFiles().size());
    });
    EXPECT_EQ(report, "box 3 The options could not be saved.|Brimhold.ini|" + std::string(c.reason) +
                          " OK\nfiles 1");
    EXPECT_FALSE(std::filesystem::is_regular_file("Brimhold.ini")) << "left as it was";
  }
}

// A squares file whose writing fails part way (a file-size limit stands in
// for a full disk) is told with the system's reason and leaves nothing
// behind: neither a cut file under its name nor the temporary one.
TEST_F(BrimholdFlow, SquaresFileThatFailsIsToldAndLeavesNoPartOfIt) {
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "window");
    const std::string report = test_support::ReportFromChild(
        [this, batch] {
          std::signal(SIGXFSZ, SIG_IGN);
          // A batch run writes only a square it has: it starts from a magic one.
          constexpr int n = 5;
          if (batch) {
            std::ofstream start("start.csv", std::ios::binary);
            start << "Order," << n << "\r\n\r\nmax\r\n0\r\n";
            for (int r = 0; r < n; ++r) {
              for (int c = 0; c < n; ++c) start << " ," << n * ((r + c + 1 + n / 2) % n) + (r + 2 * c + 1) % n + 1;
              start << "\r\n";
            }
          }
          // Less than even the parameter block, whatever the search found.
          const rlimit limit{60, 60};
          setrlimit(RLIMIT_FSIZE, &limit);
          Fresh();
          if (!batch) {
            Entry e;
            e.order = "8";
            e.minutes = "0.01";
            Start(e);
            return BoxesSaid(*rt_) + (program_->FileWritten ? "written" : "not written");
          }
          optimizer::RunParameters p;
          p.Order = n;
          p.Minutes = 0.01;
          std::string said;
          const int status = program_->RunBatch(p, "start.csv", [&](std::string_view text) {
            said += std::string(text) + "\n";
          });
          std::filesystem::remove("start.csv");
          return said + "status " + std::to_string(status);
        },
        60);
    EXPECT_NE(report.find("could not be written"), std::string::npos) << report;
    EXPECT_NE(report.find("File too large"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with(batch ? "status 1" : "OK\nnot written")) << report;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  }
}

// A settings file that breaks off keeps the values read before the break,
// the defaults after it, and says nothing.
TEST_F(BrimholdFlow, BadSettingsFileKeepsWhatCameBeforeTheFault) {
  struct Case {
    std::string text;
    std::string order, minutes;
    bool semi;
  };
  for (const Case& c : {Case{"12\r\n2\r\nsoon\r\n3\r\n", "12", "5", true},
                        Case{"12\r\n", "12", "5", false},
                        Case{"", "8", "5", false},
                        Case{"seven\r\n2\r\n", "8", "5", false},
                        Case{"6\r\n1\r\n2.5\r\n", "6", "2.5", false}}) {
    SCOPED_TRACE(c.text);
    std::ofstream("Brimhold.ini", std::ios::binary) << c.text;
    Fresh();
    rt_->QueueDialogAnswer([&c](rt::DialogHandle& d) {
      EXPECT_EQ(d.Text(kOrderField), c.order);
      EXPECT_EQ(d.IsChecked(kSemiOption), c.semi ? 1 : 0);
      EXPECT_EQ(d.Text(kMinutesField), c.minutes);
      d.PressButton(2);
    });
    rt_->RunProgram([this] { program_->Main(); });
    EXPECT_TRUE(rt_->Boxes().empty());
  }
}

TEST_F(BrimholdFlow, OutOfRangeEntriesAreBroughtIntoRange) {
  struct Case {
    double order, minutes, threads;
    int32_t wantOrder, wantThreads;
  };
  for (const Case& c : {Case{2, 1, 0, 4, 1}, Case{31.4, -3, 9999, 30, optimizer::kMaxThreads},
                        Case{8.5, 1, 2.4, 8, 2}}) {
    optimizer::BrimholdOptions o;
    o.OrderEntry = c.order;
    o.MinutesEntry = c.minutes;
    o.ThreadsEntry = c.threads;
    const optimizer::RunParameters p = optimizer::Brimhold::DeriveRunParameters(o);
    EXPECT_EQ(p.Order, c.wantOrder);
    EXPECT_EQ(p.Threads, c.wantThreads);
    EXPECT_GE(p.Minutes, 0);
  }
}

// The first run starts from a magic square, so that it has a best square
// to write however little of its three seconds a loaded machine gives it.
TEST_F(BrimholdFlow, ResumingFromAFileNeverGetsWorse) {
  constexpr int n = 7;
  {
    // The staircase square of an odd order: magic, diagonals included.
    std::ofstream seed("seed.csv", std::ios::binary);
    seed << "Order," << n << "\r\n\r\nmax\r\n0\r\n";
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) seed << " ," << n * ((r + c + 1 + n / 2) % n) + (r + 2 * c + 1) % n + 1;
      seed << "\r\n";
    }
  }
  optimizer::RunParameters p;
  p.Order = n;
  p.Minutes = 0.05;
  p.Threads = 2;
  p.Seed = 3;
  std::vector<std::string> progress;
  auto tell = [&](std::string_view text) { progress.emplace_back(text); };
  ASSERT_EQ(program_->RunBatch(p, "seed.csv", tell), 0);
  const std::vector<std::string> first = SquaresFiles();
  ASSERT_EQ(first.size(), 1u);
  const int64_t before = program_->Best->Retention();
  ASSERT_GE(before, 0);
  EXPECT_FALSE(progress.empty());

  // A second run of no time at all, on another seed, from that file.
  std::filesystem::rename(first[0], "start.csv");
  Fresh();
  p.Minutes = 0;
  p.Seed = 4;
  ASSERT_EQ(program_->RunBatch(p, "start.csv", tell), 0);
  EXPECT_GE(program_->Best->Retention(), before);
  ExpectWholeFile(7, 7);
}

TEST_F(BrimholdFlow, BatchRefusesAStartFileItCannotUse) {
  optimizer::RunParameters p;
  p.Order = 5;
  p.Minutes = 0;
  std::ofstream("four.csv", std::ios::binary)
      << "Order,4\r\n\r\nmax\r\n0\r\n , 1, 2, 3, 4\r\n , 5, 6, 7, 8\r\n , 9,10,11,12\r\n ,13,14,15,16\r\n";
  std::vector<std::string> progress;
  auto tell = [&](std::string_view text) { progress.emplace_back(text); };
  // Refused as a bad settings file is: status 2, nothing written.
  EXPECT_EQ(program_->RunBatch(p, "missing.csv", tell), 2);
  EXPECT_EQ(program_->RunBatch(p, "four.csv", tell), 2);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_NE(progress[1].find("order 4"), std::string::npos);
  EXPECT_TRUE(SquaresFiles().empty());
}

}  // namespace
