// The built program in a real window: an X server of its own (Xvfb), the
// options dialog loaded from a prepared "Retention.ini" and accepted with
// Enter (xdotool), a complete run, Esc to end, and both result files checked.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "survey_test_support.h"
#include "tests/support/virtual_display.h"
#ifdef HAVE_CLOSE_REQUEST
#include "tests/support/close_request.h"
#endif

#ifndef TARNQUIST_PATH
#define TARNQUIST_PATH ""
#endif

namespace survey_test {
namespace {

using namespace std::chrono_literals;

using test_support::Capture;
using test_support::OnPath;

TEST(EndToEnd, RealWindowRunWritesBothResultFiles) {
  const std::string program = TARNQUIST_PATH;
  if (program.empty() || !std::filesystem::exists(program)) GTEST_SKIP() << "tarnquist not built";
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";

  rt::ScopedTempFolder folder;
  // Order 6, consecutive numbers 1..36, 2000 squares, show both, both files.
  WriteAll("Retention.ini", "3\r\n0\r\n0\r\n6\r\n1\r\n36\r\n2000\r\n3\r\n3\r\n");

  test_support::VirtualDisplay server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  const std::string display = server.Name();
  const std::string env = server.Env();

  test_support::ChildProcess app;
  app.Start({program}, {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}});
  std::string why;
  const std::string dialog = test_support::WaitForWindow(env, "Water Retention Options", app, &why);
  ASSERT_FALSE(dialog.empty()) << why;
  std::this_thread::sleep_for(300ms);
  std::system((env + "xdotool key --window " + dialog + " Return").c_str());

  // The run ends with both files closed; then Esc ends the program at once.
  std::vector<std::string> data, squares;
  for (int i = 0; i < 300 && (data.empty() || squares.empty()); ++i) {
    std::this_thread::sleep_for(50ms);
    data = FilesEndingIn(" data.csv");
    squares = FilesEndingIn(" squares.csv");
  }
  ASSERT_EQ(data.size(), 1u);
  ASSERT_EQ(squares.size(), 1u);
  std::this_thread::sleep_for(300ms);
  const std::string window =
      Capture(env + "xdotool search --name '^Tarnquist - ' 2>/dev/null | head -1");
  ASSERT_FALSE(window.empty());
  std::system((env + "xdotool key --window " + window + " Escape").c_str());
  int status = 0;
  ASSERT_TRUE(app.WaitExit(5000ms, &status)) << "Esc after the run did not end the program";

  EXPECT_EQ(data[0].rfind("CN-N 6x6 from 1 to 36 at ", 0), 0u) << data[0];
  // The histogram picture stands beside the data file, under the same stem.
  const std::string stem = data[0].substr(0, data[0].size() - std::string(" data.csv").size());
  EXPECT_EQ(FilesEndingIn(" histogram.png"), std::vector<std::string>{stem + " histogram.png"});
  EXPECT_EQ(ReadAll(stem + " histogram.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
  const std::vector<std::string> block = {"Order,6", "Numbers,consecutive", "From,1", "To,36", ""};
  const std::vector<std::string> dataLines = ReadLines(data[0]);
  ASSERT_GT(dataLines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(dataLines.begin(), dataLines.begin() + 5), block);
  EXPECT_EQ(dataLines[5].rfind("Water,Squares,Average,", 0), 0u);
  // The class counts add up to the squares of the run.
  int64_t counted = 0;
  size_t i = 7;
  for (; i < dataLines.size() && !dataLines[i].empty(); ++i)
    counted += std::stoll(dataLines[i].substr(dataLines[i].find(',') + 1));
  ASSERT_LT(i + 1, dataLines.size());
  EXPECT_EQ(dataLines[i + 1], "Squares,2000");
  EXPECT_EQ(counted, 2000);

  // Both squares, their retentions and depths agree with a reference flood.
  const std::vector<std::string> lines = ReadLines(squares[0]);
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), block);
  const int n = 6;
  int blocks = 0;
  for (size_t at = 5; at < lines.size(); ++at) {
    if (lines[at] != "min" && lines[at] != "max") continue;
    ++blocks;
    std::vector<int32_t> cells;
    const std::vector<int32_t> depths = BlockDepths(ReadAll(squares[0]), at, n, cells);
    const std::vector<int64_t> level = ReferenceLevels(cells, n);
    for (int q = 1; q <= n * n; ++q) EXPECT_EQ(depths[q], level[q] - cells[q]);
    EXPECT_EQ(lines[at + 1], std::to_string(ReferenceRetention(cells, n)));
  }
  EXPECT_EQ(blocks, 2);
}

// The window's close button ends the program whenever it is clicked, also
// while the options dialog or the stop question stands over the window.
TEST(EndToEnd, TheCloseButtonEndsTheProgramWhileABoxIsOpen) {
#ifndef HAVE_CLOSE_REQUEST
  GTEST_SKIP() << "built without Xlib, which sends the close request";
#else
  const std::string program = TARNQUIST_PATH;
  if (program.empty() || !std::filesystem::exists(program)) GTEST_SKIP() << "tarnquist not built";
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
  for (const bool duringRun : {false, true}) {
    SCOPED_TRACE(duringRun ? "stop question" : "options dialog");
    rt::ScopedTempFolder folder;
    // Order 100, random numbers 1..10000, ten million squares, nothing shown
    // or written: the run lasts far longer than the test.
    WriteAll("Retention.ini", "1\r\n0\r\n0\r\n100\r\n1\r\n10000\r\n10000000\r\n0\r\n0\r\n");
    test_support::VirtualDisplay server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    const std::string env = server.Env();
    test_support::ChildProcess app;
    app.Start({program}, {{"DISPLAY", server.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
    std::string why;
    const std::string dialog =
        test_support::WaitForWindow(env, "Water Retention Options", app, &why);
    ASSERT_FALSE(dialog.empty()) << why;
    const std::string window =
        Capture(env + "xdotool search --onlyvisible --name '^Tarnquist - ' 2>/dev/null | head -1");
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(300ms);
    if (duringRun) {
      std::system((env + "xdotool key --window " + dialog + " Return").c_str());
      // Esc until the stop question stands beside the window (same title).
      std::string windows;
      for (int i = 0; i < 100 && std::count(windows.begin(), windows.end(), '\n') < 1; ++i) {
        std::system((env + "xdotool key --window " + window + " Escape").c_str());
        std::this_thread::sleep_for(100ms);
        windows = Capture(env + "xdotool search --onlyvisible --name '^Tarnquist - ' 2>/dev/null");
      }
      ASSERT_GE(std::count(windows.begin(), windows.end(), '\n'), 1) << "no stop question";
    }
    ASSERT_TRUE(test_support::SendCloseRequest(server.Name(), window));
    int status = 0;
    ASSERT_TRUE(app.WaitExit(5000ms, &status)) << "the close request was lost";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
#endif
}

}  // namespace
}  // namespace survey_test
