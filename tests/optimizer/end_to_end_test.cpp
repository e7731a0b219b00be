// The built program in a real window: an X server of its own (Xvfb), the
// options dialog loaded from a prepared "Brimhold.ini" and accepted with
// Enter (xdotool), then either a search that runs out and Esc, or the close
// request of the window manager mid-search; either way the squares file
// holds an exactly magic square with the water it says.
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "brimhold_files.h"
#include "formats/last_square.h"
#include "reference_flood.h"
#include "runtime/script/scripted_runtime.h"
#include "tests/support/virtual_display.h"
#ifdef HAVE_CLOSE_REQUEST
#include "tests/support/close_request.h"
#endif

#ifndef BRIMHOLD_PATH
#define BRIMHOLD_PATH ""
#endif

namespace {

using namespace std::chrono_literals;
using test_support::Capture;
using test_support::OnPath;

using optimizer_test::ReadAll;
using optimizer_test::SquaresFiles;

TEST(EndToEnd, RealWindowRunWritesTheBestSquare) {
  const std::string program = BRIMHOLD_PATH;
  if (program.empty() || !std::filesystem::exists(program)) GTEST_SKIP() << "brimhold not built";
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";

  for (const bool closeMidRun : {false, true}) {
    SCOPED_TRACE(closeMidRun ? "close request mid-run" : "run out, then Esc");
#ifndef HAVE_CLOSE_REQUEST
    if (closeMidRun) continue;
#endif
    rt::ScopedTempFolder folder;
    // Order 5, magic, 0.05 minutes (or ten), two threads.
    std::ofstream("Brimhold.ini", std::ios::binary)
        << (closeMidRun ? "5\r\n1\r\n10\r\n2\r\n" : "5\r\n1\r\n0.05\r\n2\r\n");

    test_support::VirtualDisplay server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    const std::string env = server.Env();
    test_support::ChildProcess app;
    app.Start({program}, {{"DISPLAY", server.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
    std::string why;
    const std::string dialog = test_support::WaitForWindow(env, "Brimhold Options", app, &why);
    ASSERT_FALSE(dialog.empty()) << why;
    std::this_thread::sleep_for(300ms);
    std::system((env + "xdotool key --window " + dialog + " Return").c_str());

    const std::string window =
        Capture(env + "xdotool search --onlyvisible --name '^Brimhold - ' 2>/dev/null | head -1");
    ASSERT_FALSE(window.empty());
    int status = -1;
    if (closeMidRun) {
#ifdef HAVE_CLOSE_REQUEST
      std::this_thread::sleep_for(2s);
      EXPECT_TRUE(SquaresFiles().empty()) << "no file before the search ends";
      ASSERT_TRUE(test_support::SendCloseRequest(server.Name(), window));
      ASSERT_TRUE(app.WaitExit(20000ms, &status)) << "the close request did not end the program";
#endif
    } else {
      // The file takes its name only once it is whole.
      for (int i = 0; i < 1200 && SquaresFiles().empty(); ++i) std::this_thread::sleep_for(50ms);
      ASSERT_EQ(SquaresFiles().size(), 1u);
      std::this_thread::sleep_for(300ms);
      std::system((env + "xdotool key --window " + window + " Escape").c_str());
      ASSERT_TRUE(app.WaitExit(5000ms, &status)) << "Esc after the run did not end the program";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    const std::vector<std::string> files = SquaresFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].starts_with("Brimhold 5 magic ")) << files[0];
    const std::string text = ReadAll(files[0]);
    const auto square = formats::ParseLastSquare(text);
    ASSERT_TRUE(square) << text;
    ASSERT_EQ(square->Order, 5);
    EXPECT_EQ(optimizer_test::MagicLineKinds(square->Cells, 5), 7);
    const size_t max = text.find("max\r\n");
    ASSERT_NE(max, std::string::npos);
    EXPECT_EQ(std::stoll(text.substr(max + 5)),
              optimizer_test::ReferenceRetention(square->Cells, 5));
    // The depths grid with its empty line, then the run's seed, end the file.
    const size_t seed = text.rfind("\r\n\r\nSeed,");
    ASSERT_NE(seed, std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\n")) << text;
    EXPECT_EQ(text.find("\r\n", seed + 4), text.size() - 2) << text;
  }
}

}  // namespace
