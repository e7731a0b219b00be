// A square file that cannot be created or stops taking bytes part way: the
// run stops, the file is cut back to its last complete square, the user is
// told the file, the squares written and the system's reason, and the program
// waits for the window to be closed.
//
// Writes that start failing part way come from a child process under a file
// size limit (RLIMIT_FSIZE) with SIGXFSZ ignored: write(2) then fills the file
// up to the limit and fails with EFBIG, as a full disk fails with ENOSPC.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "generator/morvane.h"
#include "runtime/script/scripted_runtime.h"
#include "support.h"

namespace {

using generator_test::ParseSquareFile;
using generator_test::ReadAll;
using generator_test::RunSquares;
using generator_test::SquareFiles;
using generator_test::WriteSettings;

// Order 50, random numbers 1..2500, no magic lines: 12,552 bytes per square.
constexpr int64_t kSquareBytes = (50 * 4 + 49 + 2) * 50 + 2;
const std::string kFileName = "Squares RN-N 50x50 from 1 to 2500 at 2026-12-18-14-05-09.csv";

struct ChildReport {
  std::vector<std::string> alerts;  // lines of every alert, in order
  std::string lastScreenLines;      // rows 9 and 10
  int64_t squaresDone = 0;
  int runFinished = 0;
  std::string how;
};

constexpr uint64_t kSeed = 5;

// Runs Morvane with `count` squares made from kSeed on `threads` workers in a
// child process whose files may not grow beyond `limit` bytes; `escAt` > 0
// presses Esc (answered Exit) at that ProcessEvents call, `closeAt` > 0 the
// close button. The child ends the run with the close button while idle.
ChildReport RunLimited(int64_t count, rlim_t limit, int threads, int64_t escAt = 0,
                       int64_t closeAt = 0) {
  WriteSettings({"1", "0", "50", "1", "2500", std::to_string(count), "2"});
  int fds[2];
  if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    std::ostringstream report;
    {
      rt::ScriptedRuntime rt;
      generator::Morvane program(rt);
      program.Run.Seed = kSeed;
      program.Run.SeedGiven = true;
      program.Run.Threads = threads;
      if (escAt > 0) {
        rt.QueueKey(rt::kEscKey, escAt);
        rt.QueueBoxAnswer(1);
      }
      if (closeAt > 0) rt.QueueClose(closeAt);
      rt.QueueClose();
      const rt::RunOutcome outcome = rt.RunProgram([&] { program.Main(); });
      for (const rt::BoxRecord& box : rt.Boxes()) report << "alert " << box.lines << "\n";
      report << "rows " << rt.Screen().RowText(9) << "/" << rt.Screen().RowText(10) << "\n";
      report << "done " << program.Run.SquaresDone << "\n";
      report << "finished " << int{program.Run.RunFinished} << "\n";
      report << "how " << (outcome.how == rt::RunEnd::EndProgram ? "EndProgram" : outcome.reason)
             << "\n";
    }
    const std::string text = report.str();
    if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fds[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  ChildReport result;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "alert") result.alerts.push_back(value);
    if (key == "rows") result.lastScreenLines = value;
    if (key == "done") result.squaresDone = std::stoll(value);
    if (key == "finished") result.runFinished = std::stoi(value);
    if (key == "how") result.how = value;
  }
  return result;
}

std::string FailureAlert(int64_t written, const std::string& reason) {
  return "The square file could not be written.|" + kFileName + "|Squares written: " +
         std::to_string(written) + "|" + reason;
}

// The file holds the run's first `squares` squares, whole and in order.
void ExpectWholeSquares(int64_t squares) {
  ASSERT_EQ(SquareFiles(), std::vector<std::string>{kFileName});
  const std::string text = ReadAll(kFileName);
  EXPECT_EQ(static_cast<int64_t>(text.size()), squares * kSquareBytes);
  const auto parsed = ParseSquareFile(text, 50, 4, ';');
  ASSERT_TRUE(parsed.ok) << parsed.error;
  rt::ScriptedRuntime rt;
  generator::Morvane options(rt);
  generator_test::DeriveOptions(options, 1, 0, 50, 1, 2500);
  EXPECT_EQ(parsed.squares, RunSquares(options.Square, kSeed, squares));
}

TEST(MorvaneWriteFailure, WritesFailingPartWayStopTheRunAtTheLastWholeSquare) {
  struct Case {
    const char* name;
    int64_t count;
    rlim_t limit;
    int threads;
  };
  const Case cases[] = {
      // Fails in mid-run, on the fifth megabyte, with one worker and with
      // several making squares ahead of the writer.
      {"mid-run", 1000, 5000777, 1},
      {"mid-run, 4 workers", 1000, 5000777, 4},
      // The last rows are handed over on close, and that write fails.
      {"hand-over on close", 100, 300001, 4},
      // All 627,600 bytes are still buffered when the run ends: the flush on
      // close fails.
      {"flush on close", 50, 300001, 4},
      // The limit falls exactly on a square's end.
      {"on a boundary", 10, 3 * kSquareBytes, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::ScopedTempFolder folder;
    const ChildReport report = RunLimited(c.count, c.limit, c.threads);
    const int64_t whole = static_cast<int64_t>(c.limit) / kSquareBytes;
    ASSERT_EQ(report.alerts.size(), 1u);
    EXPECT_EQ(report.alerts[0], FailureAlert(whole, "File too large"));
    EXPECT_EQ(report.how, "EndProgram") << "ended by the close button while idle";
    EXPECT_EQ(report.runFinished, 255);
    EXPECT_EQ(report.lastScreenLines.find("** Done **"), std::string::npos);
    EXPECT_NE(report.lastScreenLines.find("File too large"), std::string::npos);
    EXPECT_LT(report.squaresDone, c.count + 1);
    ExpectWholeSquares(whole);
  }
}

// Ending the run with Esc, Exit or the close button flushes the file; when
// that flush fails, the user is told as for a failure during the run before
// the program ends.
TEST(MorvaneWriteFailure, EndingWithAFailingFlushIsToldAndCutsBackToWholeSquares) {
  // About 40 squares (500 kB) are still buffered when Esc or close comes; 23
  // whole ones fit under the first limit, none under the second.
  for (const auto& [close, limit] : {std::pair{false, 300001}, std::pair{true, 300001},
                                     std::pair{false, 5000}, std::pair{true, 5000}}) {
    SCOPED_TRACE((close ? "close button, limit " : "Esc, Exit, limit ") + std::to_string(limit));
    const int64_t whole = limit / kSquareBytes;
    rt::ScopedTempFolder folder;
    const ChildReport report =
        RunLimited(1000, static_cast<rlim_t>(limit), 4, close ? 0 : 80, close ? 80 : 0);
    std::vector<std::string> alerts = {FailureAlert(whole, "File too large")};
    if (!close) alerts.insert(alerts.begin(), "Do you want to stop the calculation|and exit the program?");
    EXPECT_EQ(report.alerts, alerts);
    EXPECT_NE(report.lastScreenLines.find("File too large"), std::string::npos);
    EXPECT_EQ(report.how, "EndProgram");
    EXPECT_LT(report.squaresDone, 1000);
    ExpectWholeSquares(whole);
  }
}

TEST(MorvaneWriteFailure, AFileThatCannotBeCreatedIsToldAndTheProgramWaits) {
  struct Case {
    const char* name;
    bool readOnlyFolder;
    const char* reason;
  };
  std::vector<Case> cases = {{"a folder in its place", false, "Is a directory"}};
  if (geteuid() != 0) cases.push_back({"read-only folder", true, "Permission denied"});
  for (const Case& c : cases) {
    rt::ScopedTempFolder folder;
    WriteSettings({"1", "0", "50", "1", "2500", "10", "2"});
    if (c.readOnlyFolder) {
      chmod(folder.Path().c_str(), 0555);
    } else {
      std::filesystem::create_directory(kFileName);
    }
    rt::ScriptedRuntime rt;
    generator::Morvane program(rt);
    rt.QueueClose();
    const rt::RunOutcome outcome = rt.RunProgram([&] { program.Main(); });
    chmod(folder.Path().c_str(), 0755);
    ASSERT_EQ(rt.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(rt.Boxes()[0].lines, FailureAlert(0, c.reason)) << c.name;
    EXPECT_EQ(outcome.how, rt::RunEnd::EndProgram) << c.name;
    EXPECT_EQ(rt.WaitEventCalls(), 1) << c.name << ": waited for the close button";
    EXPECT_EQ(program.Run.SquaresDone, 0) << c.name << ": no square generated";
  }
}

}  // namespace
