// The console runtime: progress texts, what alerts, questions and dialogs do
// without anyone to ask, a stop signal ending the program like the close
// button with no half-written file left, and the checked settings reader.
#include "runtime/console/console_runtime.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "runtime/script/scripted_runtime.h"

namespace {

TEST(ConsoleProgress, BarAndLineTexts) {
  const struct {
    rt::ProgressCount count;
    double seconds;
    const char* bar;
    const char* line;
  } cases[] = {
      {{0, 10000}, 0, "[..........]   0%  0/10000 squares", "0 of 10000 squares (0%)"},
      {{2500, 10000}, 2, "[##........]  25%  2500/10000 squares  1250/s  0:06 left",
       "2500 of 10000 squares (25%), 1250 squares/s, 0:06 left"},
      {{10000, 10000}, 4, "[##########] 100%  10000/10000 squares  2500/s  0:00 left",
       "10000 of 10000 squares (100%), 2500 squares/s, 0:00 left"},
      // A count past the total (the magic search may overshoot) stays at 100%.
      {{12, 10}, 1, "[##########] 100%  12/10 squares  12/s  0:00 left",
       "12 of 10 squares (100%), 12 squares/s, 0:00 left"},
      {{1, 7201}, 1, "[..........]   0%  1/7201 squares  1/s  2:00:00 left",
       "1 of 7201 squares (0%), 1 squares/s, 2:00:00 left"},
      // Below one per second the rate keeps its digits instead of reading 0.
      {{3, 100}, 12, "[..........]   3%  3/100 squares  0.25/s  6:28 left",
       "3 of 100 squares (3%), 0.25 squares/s, 6:28 left"},
      {{1, 2}, 250, "[#####.....]  50%  1/2 squares  0.004/s  4:10 left",
       "1 of 2 squares (50%), 0.004 squares/s, 4:10 left"},
      // A census counts pieces and tells the squares found after them.
      {{100, 400, "pieces", 5600}, 2, "[##........]  25%  100/400 pieces  50/s  0:06 left  5600 squares",
       "100 of 400 pieces (25%), 50 pieces/s, 0:06 left, 5600 squares so far"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::ProgressBarText(c.count, c.seconds, 10), c.bar);
    EXPECT_EQ(rt::ProgressLineText(c.count, c.seconds), c.line);
  }
  EXPECT_EQ(rt::DurationText(59.2), "1:00");
  EXPECT_EQ(rt::DurationText(3599), "59:59");
}

// Runs `body` on a console runtime in a child process; returns its exit
// status (128 + signal for a signal) and what it wrote to stderr.
struct ChildResult {
  int status;
  std::string err;
};

template <typename Body>
ChildResult InChild(Body body) {
  // In the test's own folder: tests running at the same time never share it.
  const std::string errPath = std::filesystem::absolute("child_stderr").string();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen(errPath.c_str(), "w", stderr);
    rt::ConsoleRuntime console({.program = "prog", .answerYes = false});
    body(console);
    std::_Exit(99);  // the body must end the program itself
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(errPath);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(errPath);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err};
}

TEST(ConsoleRuntime, AlertsAreToldAndQuestionsRefusedUnlessYes) {
  rt::ConsoleRuntime refusing({.program = "prog"});
  EXPECT_EQ(refusing.ExitStatus(), rt::kStatusDone);
  testing::internal::CaptureStderr();
  EXPECT_EQ(refusing.Alert(1, "The result file|a.csv|could not be written:|Disk full", 1, "OK"), 1);
  EXPECT_EQ(refusing.ExitStatus(), rt::kStatusFileFailure);
  // A question answers its last button ("Cancel") and is told with the option that answers it.
  EXPECT_EQ(refusing.Alert(3, "The file length is 3 GB !|Start?", 2, "Start|  Cancel  "), 2);
  EXPECT_EQ(refusing.ExitStatus(), rt::kStatusRefused);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prog: The result file a.csv could not be written: Disk full\n"
            "prog: The file length is 3 GB ! Start? (refused: a batch run does not ask; --yes "
            "answers \"Start\")\n");

  rt::ConsoleRuntime yes({.program = "prog", .answerYes = true});
  EXPECT_EQ(yes.Alert(3, "Start?", 2, "Start|  Cancel  "), 1);
  EXPECT_EQ(yes.MessageBox("Go on?", "Title", 1), 1);
  EXPECT_EQ(yes.ExitStatus(), rt::kStatusDone);
}

TEST(ConsoleRuntime, ADialogCannotBeShownAndReportsCancel) {
  rt::ConsoleRuntime console({.program = "prog"});
  testing::internal::CaptureStderr();
  console.CreateDialog(1, "Options");
  console.ShowDialog(1);
  console.WaitDialogEvent();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prog: the dialog \"Options\" cannot be shown in a batch run\n");
  EXPECT_EQ(console.EventMessage(), rt::kCommandMessage);
  EXPECT_EQ(console.EventCommand(), rt::kCancelCommand);
  EXPECT_EQ(console.ExitStatus(), rt::kStatusRefused);
}

TEST(ConsoleRuntime, StopSignalRunsTheCloseHandlerAndRemovesFilesBeingWritten) {
  rt::ScopedTempFolder folder;
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const ChildResult result = InChild([signal](rt::ConsoleRuntime& console) {
      // A finished file stays; the one still open for writing goes.
      console.OpenFile(1, rt::FileMode::Writing, "finished.csv");
      console.WriteLine(1, "whole");
      console.CloseFile(1);
      console.OpenFile(2, rt::FileMode::Writing, "cut.csv");
      console.WriteLine(2, "half");
      console.Files().Flush(2);
      console.OpenFile(3, rt::FileMode::WritingWhole, "whole.csv");
      console.WriteLine(3, "half");
      console.Files().Flush(3);
      console.SetHandlers({.Close = [&] {
                             std::fputs("close handler\n", stderr);
                             console.EndProgram();
                           },
                           .KeyPress = {},
                           .Click = {}});
      kill(getpid(), signal);
      for (;;) console.ProcessEvents();
    });
    EXPECT_EQ(result.status, 128 + signal);
    EXPECT_EQ(result.err, "close handler\n");
    EXPECT_TRUE(std::filesystem::exists("finished.csv"));
    EXPECT_FALSE(std::filesystem::exists("cut.csv"));
    // Nothing of the whole file either: neither its name nor a temporary one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// SIGHUP (a terminal or SSH session that went away) is a stop like the
// others. A close handler that returns has deferred the end: the program
// finishes the result set it is writing, ends itself, and the stop is told
// with what it kept.
TEST(ConsoleRuntime, AStopLetsADeferringCloseHandlerFinishItsSet) {
  rt::ScopedTempFolder folder;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    for (const char* name : {"data.csv", "squares.csv"}) std::filesystem::remove(name);
    const ChildResult result = InChild([signal](rt::ConsoleRuntime& console) {
      console.SetStopReport([] { return std::string("the set was kept"); });
      bool deferred = false;
      console.SetHandlers({.Close = [&] { deferred = true; }, .KeyPress = {}, .Click = {}});
      console.OpenFile(1, rt::FileMode::CreatingWhole, "data.csv");
      console.WriteLine(1, "first half");
      kill(getpid(), signal);
      while (!deferred) console.ProcessEvents();
      // The program goes on: events are still processed, and end nothing.
      for (int i = 0; i < 1000; ++i) console.ProcessEvents();
      console.WriteLine(1, "second half");
      console.OpenFile(2, rt::FileMode::CreatingWhole, "squares.csv");
      console.WriteLine(2, "squares");
      console.Files().Finish(1);
      console.Files().Finish(2);
      const int set[] = {1, 2};
      console.Files().NameSet(set);
      console.EndIfStopped();
    });
    EXPECT_EQ(result.status, 128 + signal);
    const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
    EXPECT_EQ(result.err, "prog: stopped by " + name + ": the set was kept\n");
    std::ifstream data("data.csv"), squares("squares.csv");
    const std::string text((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "first half\r\nsecond half\r\n");
    EXPECT_TRUE(squares.good());
  }
}

// A reader that went away (progress piped to "head -1") neither ends nor
// kills the run: the first failed write is told on the other stream, and
// that stream is left alone after.
TEST(ConsoleRuntime, AClosedOutputOrErrorStreamNeverEndsTheRun) {
  rt::ScopedTempFolder folder;
  const std::string outPath = std::filesystem::absolute("child_stdout").string();
  for (const bool closeError : {false, true}) {
    SCOPED_TRACE(closeError ? "standard error closed" : "standard output closed");
    const ChildResult result = InChild([&](rt::ConsoleRuntime& console) {
      if (!std::freopen(outPath.c_str(), "w", stdout)) std::_Exit(98);
      int ends[2];
      if (pipe(ends) != 0) std::_Exit(97);
      close(ends[0]);  // no reader
      dup2(ends[1], closeError ? STDERR_FILENO : STDOUT_FILENO);
      for (int i = 0; i < 3; ++i) {
        console.Say("result line");
        console.Complain("a message");
      }
      console.EndProgram();
    });
    EXPECT_EQ(result.status, 0);
    std::ifstream in(outPath);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string notice = std::string("prog: ") +
                               (closeError ? "standard error" : "standard output") +
                               " cannot be written (Broken pipe); the run goes on without it\n";
    if (closeError) {
      EXPECT_EQ(out, "result line\n" + notice + "result line\nresult line\n");
    } else {
      EXPECT_EQ(result.err, notice + "prog: a message\nprog: a message\nprog: a message\n");
    }
  }
}

TEST(ConsoleRuntime, EndProgramWithoutAStopKeepsFilesAndGivesTheStatus) {
  rt::ScopedTempFolder folder;
  const ChildResult result = InChild([](rt::ConsoleRuntime& console) {
    console.OpenFile(1, rt::FileMode::Writing, "open.csv");
    console.WriteLine(1, "kept");
    console.Alert(1, "Something failed", 1, "OK");
    console.EndProgram();
  });
  EXPECT_EQ(result.status, rt::kStatusFileFailure);
  EXPECT_EQ(result.err, "prog: Something failed\n");
  std::ifstream in("open.csv");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "kept\r");
}


}  // namespace
