// The built program in a real window: an X server of its own (Xvfb), the
// options dialog loaded from a prepared "Retention.ini" and accepted with
// Enter (xdotool), a complete run, Esc to end, and both result files checked.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "survey_test_support.h"

#ifndef TARNQUIST_PATH
#define TARNQUIST_PATH ""
#endif

namespace survey_test {
namespace {

using namespace std::chrono_literals;

bool OnPath(const char* tool) {
  const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Output of a shell command, trailing newline removed.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class Child {
 public:
  ~Child() { Stop(); }
  void Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             int keepFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      (void)keepFd;
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  // True when the process ended on its own within the time.
  bool WaitExit(std::chrono::milliseconds limit, int* status) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(EndToEnd, RealWindowRunWritesBothResultFiles) {
  const std::string program = TARNQUIST_PATH;
  if (program.empty() || !std::filesystem::exists(program)) GTEST_SKIP() << "tarnquist not built";
  const std::string xvfb = Capture("command -v Xvfb");
  if (xvfb.empty() || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";

  rt::ScopedTempFolder folder;
  // Order 6, consecutive numbers 1..36, 2000 squares, show both, both files.
  WriteAll("Retention.ini", "3\r\n0\r\n0\r\n6\r\n1\r\n36\r\n2000\r\n3\r\n3\r\n");

  // A display number unlikely to be taken; Xvfb refuses a busy one.
  const std::string display = ":" + std::to_string(140 + getpid() % 60);
  Child server;
  server.Start({xvfb, display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
  const std::string env = "DISPLAY=" + display + " ";
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    std::this_thread::sleep_for(50ms);
    up = std::system((env + "xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0;
  }
  ASSERT_TRUE(up) << "Xvfb did not start on " << display;

  Child app;
  app.Start({program}, {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}});
  std::string dialog;
  for (int i = 0; i < 200 && dialog.empty(); ++i) {
    std::this_thread::sleep_for(50ms);
    dialog = Capture(env + "xdotool search --name 'Water Retention Options' 2>/dev/null | head -1");
  }
  ASSERT_FALSE(dialog.empty()) << "the options dialog did not appear";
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
  const std::string window = Capture(env + "xdotool search --name '^Tarnquist - ' 2>/dev/null | head -1");
  ASSERT_FALSE(window.empty());
  std::system((env + "xdotool key --window " + window + " Escape").c_str());
  int status = 0;
  ASSERT_TRUE(app.WaitExit(5000ms, &status)) << "Esc after the run did not end the program";

  EXPECT_EQ(data[0].rfind("CN-N 6x6 from 1 to 36 at ", 0), 0u) << data[0];
  const std::vector<std::string> block = {"Order,6", "Numbers,consecutive", "From,1", "To,36", ""};
  const std::vector<std::string> dataLines = ReadLines(data[0]);
  ASSERT_GT(dataLines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(dataLines.begin(), dataLines.begin() + 5), block);
  EXPECT_EQ(dataLines[5].rfind("Water,Squares,Average,", 0), 0u);
  // The class counts add up to the squares of the run.
  int64_t counted = 0;
  for (size_t i = 7; i < dataLines.size(); ++i)
    counted += std::stoll(dataLines[i].substr(dataLines[i].find(',') + 1));
  EXPECT_EQ(counted, 2000);

  // Both squares, their retentions and depths agree with a reference flood.
  const std::vector<std::string> lines = ReadLines(squares[0]);
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), block);
  const int n = 6;
  int blocks = 0;
  for (size_t i = 5; i < lines.size(); ++i) {
    if (lines[i] != "min" && lines[i] != "max") continue;
    ++blocks;
    std::vector<int32_t> cells(n * n + 1), depths(n * n + 1);
    for (int pass = 0; pass < 2; ++pass)
      for (int r = 0; r < n; ++r) {
        std::stringstream row(lines.at(i + 2 + r + pass * (n + 2)));
        std::string field;
        std::getline(row, field, ',');
        for (int c = 1; c <= n; ++c) {
          std::getline(row, field, ',');
          (pass == 0 ? cells : depths)[r * n + c] = std::stoi(field);
        }
      }
    const std::vector<int64_t> level = ReferenceLevels(cells, n);
    for (int q = 1; q <= n * n; ++q) EXPECT_EQ(depths[q], level[q] - cells[q]);
    EXPECT_EQ(lines[i + 1], std::to_string(ReferenceRetention(cells, n)));
  }
  EXPECT_EQ(blocks, 2);
}

}  // namespace
}  // namespace survey_test
