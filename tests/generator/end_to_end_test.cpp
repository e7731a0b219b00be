// The built program in a real window: a virtual X display (Xvfb) and xdotool
// accept the options dialog loaded from a prepared "Morvane.ini", the run
// finishes, Esc ends the program, and every square of the file is checked.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "runtime/script/scripted_runtime.h"
#include "support.h"
#include "tests/support/virtual_display.h"
#ifdef HAVE_CLOSE_REQUEST
#include "tests/support/close_request.h"
#endif

namespace {

using generator_test::MagicKinds;
using generator_test::ParseSquareFile;
using generator_test::ReadAll;
using generator_test::SquareFiles;
using generator_test::WriteSettings;
using namespace std::chrono_literals;

using test_support::OnPath;

// Bytes free to this user on the drive of `folder`; 0 when unknown.
double FreeBytes(const std::string& folder) {
  struct statvfs disk {};
  if (statvfs(folder.c_str(), &disk) != 0) return 0;
  return static_cast<double>(disk.f_bavail) * disk.f_frsize;
}

TEST(MorvaneEndToEnd, RealWindowRunsTheSavedOptionsAndWritesEverySquare) {
#ifndef MORVANE_EXECUTABLE
  GTEST_SKIP() << "the morvane program was not built (no Qt runtime in this build)";
#else
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
  rt::ScopedTempFolder folder;
  const double freeBytes = FreeBytes(folder.Path());
  if (freeBytes < 2.0 * 1024 * 1024 * 1024) {
    GTEST_SKIP() << "Morvane refuses to start with less than 2 GB free; " << folder.Path()
                 << " has " << freeBytes / 1024 / 1024 << " MB";
  }
  // Consecutive numbers, all lines magic, order 10, 1..100, 40 squares, comma.
  WriteSettings({"3", "7", "10", "1", "100", "40", "1"});

  test_support::VirtualDisplay xvfb;
  ASSERT_TRUE(xvfb.Start()) << "no X display";
  const std::string name = xvfb.Name();
  const std::string env = xvfb.Env();

  test_support::ChildProcess morvane;
  morvane.Start({MORVANE_EXECUTABLE}, {{"DISPLAY", name}, {"QT_QPA_PLATFORM", "xcb"}});
  std::string why;
  ASSERT_FALSE(test_support::WaitForWindow(env, "Square Generator Options", morvane, &why).empty())
      << why;

  // Accept the dialog with Enter (its default button is Ok); the run closes
  // its file when it is done, and then the file has its full length. Enter
  // goes to the focused window: repeated until the run starts, it does
  // nothing in the main window.
  constexpr int64_t kSquareBytes = (10 * 4 + 1) * 10 + 2;
  const auto end = std::chrono::steady_clock::now() + 30s;
  auto nextEnter = std::chrono::steady_clock::now() + 300ms;
  std::string file;
  while (std::chrono::steady_clock::now() < end) {
    const auto files = SquareFiles();
    if (files.empty() && std::chrono::steady_clock::now() >= nextEnter) {
      std::system((env + "xdotool key Return >/dev/null 2>&1").c_str());
      nextEnter = std::chrono::steady_clock::now() + 2s;
    }
    if (files.size() == 1 && std::filesystem::file_size(files[0]) == 40 * kSquareBytes) {
      file = files[0];
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(file.empty()) << "no complete square file";
  EXPECT_EQ(file.rfind("Squares CN-RCD 10x10 from 1 to 100 at ", 0), 0u) << file;

  // After "** Done **" Esc ends the program without a question.
  int status = 0;
  bool ended = false;
  for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
    std::system((env + "xdotool key Escape >/dev/null 2>&1").c_str());
    ended = morvane.WaitExit(2s, &status);
  }
  EXPECT_TRUE(ended) << "the program did not end on Esc";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  const auto parsed = ParseSquareFile(ReadAll(file), 10, 3, ',');
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_EQ(parsed.squares.size(), 40u);
  for (const auto& square : parsed.squares) {
    const std::set<int64_t> numbers(square.begin(), square.end());
    ASSERT_EQ(numbers.size(), 100u);
    ASSERT_EQ(*numbers.begin(), 1);
    ASSERT_EQ(*numbers.rbegin(), 100);
    ASSERT_EQ(MagicKinds(square, 10, 505), 7);
  }
#endif
}

// The window's close button while the stop question is open ends the
// program as Exit does: the square file is closed holding whole squares.
TEST(MorvaneEndToEnd, TheCloseButtonDuringTheStopQuestionKeepsWholeSquares) {
#if !defined(MORVANE_EXECUTABLE) || !defined(HAVE_CLOSE_REQUEST)
  GTEST_SKIP() << "needs the morvane program and Xlib for the close request";
#else
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
  rt::ScopedTempFolder folder;
  if (FreeBytes(folder.Path()) < 3.0 * 1024 * 1024 * 1024) {
    GTEST_SKIP() << "needs 3 GB free: Morvane starts only with 2 GB, and the run writes on";
  }
  // Consecutive numbers, all lines magic, order 10, 1..100, a million squares
  // (412 MB, so no question before the run): far longer than the test.
  WriteSettings({"3", "7", "10", "1", "100", "1000000", "1"});
  test_support::VirtualDisplay xvfb;
  ASSERT_TRUE(xvfb.Start()) << "no X display";
  const std::string env = xvfb.Env();
  test_support::ChildProcess morvane;
  morvane.Start({MORVANE_EXECUTABLE}, {{"DISPLAY", xvfb.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
  std::string why;
  ASSERT_FALSE(test_support::WaitForWindow(env, "Square Generator Options", morvane, &why).empty())
      << why;
  const std::string window =
      test_support::Capture(env + "xdotool search --onlyvisible --name '^Morvane' | head -1");
  ASSERT_FALSE(window.empty());
  // Enter until the run has written its first squares.
  for (int i = 0; i < 100 && SquareFiles().empty(); ++i) {
    std::system((env + "xdotool key Return >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_EQ(SquareFiles().size(), 1u) << "the run did not start";
  const std::string file = SquareFiles()[0];
  // The file is created before its first square is made: wait until a whole
  // square has reached it, however slowly a loaded machine makes them.
  constexpr std::uintmax_t kSquareBytes = (10 * 4 + 1) * 10 + 2;
  const auto squaresDue = std::chrono::steady_clock::now() + 120s;
  while (std::filesystem::file_size(file) < kSquareBytes) {
    ASSERT_LT(std::chrono::steady_clock::now(), squaresDue) << "no square reached the file";
    std::this_thread::sleep_for(50ms);
  }
  // Esc until the stop question stands beside the window (same title).
  std::string windows;
  for (int i = 0; i < 100 && std::count(windows.begin(), windows.end(), '\n') < 1; ++i) {
    std::system((env + "xdotool key --window " + window + " Escape >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(100ms);
    windows = test_support::Capture(env + "xdotool search --onlyvisible --name '^Morvane'");
  }
  ASSERT_GE(std::count(windows.begin(), windows.end(), '\n'), 1) << "no stop question";

  ASSERT_TRUE(test_support::SendCloseRequest(xvfb.Name(), window));
  int status = 0;
  // Generous: the program ends as soon as its file is closed.
  ASSERT_TRUE(morvane.WaitExit(60s, &status)) << "the close request was lost";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const auto parsed = ParseSquareFile(ReadAll(file), 10, 3, ',');
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_GT(parsed.squares.size(), 0u);
  EXPECT_LT(parsed.squares.size(), 1000000u);
  for (const auto& square : parsed.squares) ASSERT_EQ(MagicKinds(square, 10, 505), 7);
#endif
}

}  // namespace
