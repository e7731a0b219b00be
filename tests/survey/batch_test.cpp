// tarnquist --batch, run as a shell would run it: the same result files as a
// window run of the same seed, the header and result on standard output, a
// settings file that is checked line by line, and a clean stop on SIGINT and
// SIGTERM.
#include <chrono>
#include <filesystem>
#include <thread>

#include "survey_test_support.h"
#include "tests/support/program_run.h"

namespace survey_test {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::RunProgram;

// The nine lines of "Retention.ini".
struct Settings {
  // The tests fill these by position, in the order Text() writes the lines, so moving a field
  // would change the meaning of the cases.
  int numbers, magic, lake, order, low, high;
  int64_t count;
  int show, files;

  std::string Text() const {
    std::string text;
    // A braced list in a range-for needs one element type, so the int fields are widened to match
    // the 64-bit count.
    for (const int64_t value : {int64_t{numbers}, int64_t{magic}, int64_t{lake}, int64_t{order},
                                int64_t{low}, int64_t{high}, count, int64_t{show}, int64_t{files}})
      text += std::to_string(value) + "\r\n";
    return text;
  }
  // The same settings as entered in the window's dialog: order, bounds and count go in as text,
  // the others as choices. This lets one Settings value drive both kinds of run.
  Entry DialogEntry() const {
    Entry e;
    e.numbers = numbers;
    e.magic = magic;
    e.lake = lake != 0;
    e.order = std::to_string(order);
    e.low = std::to_string(low);
    e.high = std::to_string(high);
    e.count = std::to_string(count);
    e.show = show;
    e.files = files;
    return e;
  }
};

// Fixture that runs the built program as a child in folder_.Path(). The tests write and look up
// files by relative path, so the test process has to stand in that same folder whenever RunBatch
// is called.
class Batch : public SurveyFlow {
 protected:
  void SetUp() override {
    if (!fs::exists(program_)) GTEST_SKIP() << "tarnquist not built";
  }
  // Takes the arguments by value because the program and --batch are put in front; a test passes
  // just the options that follow them.
  test_support::ProgramOutcome RunBatch(std::vector<std::string> args) {
    args.insert(args.begin(), {program_, "--batch"});
    return RunProgram(args, folder_.Path());
  }
  const std::string program_ = kTarnquistProgram;
};

TEST_F(Batch, SameFilesAsAWindowRunOfTheSameSeed) {
  const struct {
    const char* kind;
    Settings settings;
  } cases[] = {
      {"consecutive order 15", {3, 0, 0, 15, 1, 225, 3000, 3, 3}},
      {"random order 30", {1, 0, 0, 30, 5, 80, 300, 2, 3}},
      {"magic rows order 10", {3, 1, 0, 10, 1, 100, 200, 1, 3}},
      {"lake order 12", {3, 0, 1, 12, 1, 144, 300, 0, 3}},
      {"magic search order 5", {3, 7, 0, 5, 1, 25, 40, 3, 3}},
  };
  for (const auto& c : cases) {
    // One folder serves all the cases, so each starts fresh and clears its two result folders at
    // the end; a leftover file would break the checks for exactly one match.
    SCOPED_TRACE(c.kind);
    Fresh();
    WriteAll("Retention.ini", c.settings.Text());
    const auto outcome = RunBatch({"--seed", "77", "--out", "batch"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    // The window run gets no output folder but writes into the current one, so the test steps into
    // a folder of its own and back out before it uses relative paths again.
    fs::create_directory("window");
    fs::current_path("window");
    // As the window program does with --seed 77.
    Program().Params.SeedGiven = true;
    Program().Params.Seed = 77;
    Start(c.settings.DialogEntry());
    fs::current_path("..");
    for (const char* suffix : {" data.csv", " squares.csv"}) {
      // Files are found by suffix because their names carry a time stamp that may differ between
      // the two runs; just the contents must be equal.
      const auto batch = FilesIn("batch", suffix), window = FilesIn("window", suffix);
      ASSERT_EQ(batch.size(), 1u) << suffix;
      ASSERT_EQ(window.size(), 1u) << suffix;
      EXPECT_EQ(ReadAll(batch[0]), ReadAll(window[0])) << suffix;
    }
    fs::remove_all("batch");
    fs::remove_all("window");
  }
}

TEST_F(Batch, HeaderAndResultOnStandardOutput) {
  // With 2 as the last value the run writes the data file but no squares file, which is checked
  // below.
  WriteAll("settings.ini", Settings{3, 0, 0, 6, 1, 36, 2000, 3, 2}.Text());
  const auto outcome = RunBatch({"--settings", "settings.ini", "--seed", "9"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto data = FilesIn(".", " data.csv");
  ASSERT_EQ(data.size(), 1u);
  EXPECT_TRUE(FilesIn(".", " squares.csv").empty());
  const std::string stem = fs::path(data[0]).filename().string();

  std::istringstream out(outcome.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 9u) << outcome.out;
  EXPECT_EQ(lines[0], " Order 6 , consecutive numbers from 1 to 36");
  EXPECT_EQ(lines[1], " Magic lines: none");
  // " data.csv" is 9 characters long, so cutting 9 leaves the part of the name that the files of a
  // run share.
  EXPECT_EQ(lines[2], " Output-File:  " + stem.substr(0, stem.size() - 9) + "....csv");
  EXPECT_EQ(lines[3], " Number of squares: 2000");
  EXPECT_EQ(lines[4].rfind(" Squares: 2000    Average Retention: ", 0), 0u) << lines[4];
  // The average and the extremes agree with the data file.
  const std::vector<std::string> file = ReadLines(data[0]);
  ASSERT_GT(file.size(), 5u);
  // The sixth line of the data file starts with this label; stod reads the number after it and
  // stops at whatever follows.
  const double average = std::stod(file[5].substr(std::string("Water,Squares,Average,").size()));
  // The last word of the result line is the average as printed, so the comparison allows for
  // rounding in the third decimal.
  EXPECT_NEAR(std::stod(lines[4].substr(lines[4].rfind(' '))), average, 0.0005);
  EXPECT_EQ(lines[5].rfind(" Maximum Water Retention = ", 0), 0u);
  EXPECT_EQ(lines[6].rfind(" Minimum Water Retention = ", 0), 0u);
  EXPECT_NE(lines[7].find("** Done **"), std::string::npos);
  EXPECT_EQ(lines[8], " Seed: 9");
  // Standard error carries the progress, ending with the whole count.
  EXPECT_NE(outcome.err.find("2000 of 2000 squares (100%)"), std::string::npos) << outcome.err;
}

TEST_F(Batch, BadSettingsFilesGiveStatusTwoAndNameTheLine) {
  const std::string good[] = {"3", "0", "0", "15", "1", "225", "1000", "3", "3"};
  const struct {
    int line;               // 1..9: the line replaced; 0: the file cut after `cut` lines
    // A std::string with an explicit length, because the last case contains zero bytes that would
    // end a C string early.
    std::string text;
    size_t cut;
    std::string message;    // what the message says after the line number
  } cases[] = {
      {4, "fifteen", 9, "line 4: expected the order, a whole number from 3 to 250, found no number in \"fifteen\""},
      {4, "300", 9, "line 4: expected the order, a whole number from 3 to 250, found 300"},
      {1, "2.5", 9, "line 1: expected the kind of numbers"},
      {7, "-10", 9, "line 7: expected the number of squares, a whole number from 1"},
      {2, "8", 9, "line 2: expected the magic lines"},
      {0, "", 6, "line 7: expected the number of squares, a whole number from 1 to 9223372036854774784, found the end of the file"},
      {0, "", 0, "line 1: expected the kind of numbers"},
      {5, std::string("\x7f" "ELF\x02\x01\x01\x00\x00", 9), 9, "line 5: expected the lowest number, a whole number from 0 to 2147483647, found no number in \"?ELF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::string text;
    for (size_t i = 0; i < c.cut; ++i)
      text += (static_cast<int>(i) + 1 == c.line ? c.text : good[i]) + "\r\n";
    WriteAll("Retention.ini", text);
    const auto outcome = RunBatch({"--out", "results"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    // rfind with position 0 tests for a prefix, so a case may give just the start of a long
    // message.
    EXPECT_EQ(outcome.err.rfind("tarnquist: bad settings file Retention.ini, " + c.message, 0), 0u)
        << outcome.err;
    EXPECT_FALSE(fs::exists("results"));
  }
  // The loop leaves its last bad file behind; without this the missing-file message could not
  // appear.
  fs::remove("Retention.ini");
  const auto missing = RunBatch({});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "tarnquist: cannot read the settings file Retention.ini: no such file\n");
}

TEST_F(Batch, RangesOutsideTheRunOrOffABlockAreRefused) {
  // 3000 squares are numbered 0 to 2999 in blocks of 256. 1000 lies between 768 and 1024 and so
  // starts no block, while 2048 is 8 * 256 but 3000 is one past the last square.
  WriteAll("Retention.ini", Settings{3, 0, 0, 5, 1, 25, 3000, 0, 3}.Text());
  const struct {
    const char* squares;
    const char* message;
  } cases[] = {
      {"1000..2047", "tarnquist: --squares 1000..2047: the first square must be a multiple of 256\n"},
      {"2048..3000", "tarnquist: --squares 2048..3000: the run of Retention.ini has squares 0..2999\n"},
      {"7..5", "tarnquist: option '--squares' expects A..B, two whole numbers with A <= B, not '7..5'\n"},
      {"1..x", "tarnquist: option '--squares' expects A..B, two whole numbers with A <= B, not '1..x'\n"},
  };
  for (const auto& c : cases) {
    const auto outcome = RunBatch({"--squares", c.squares, "--out", "results"});
    EXPECT_EQ(outcome.status, 2) << c.squares;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), c.message);
    EXPECT_FALSE(fs::exists("results"));
  }
  // The last block of a run may be short.
  const auto outcome = RunBatch({"--squares", "2048..2999", "--out", "results"});
  // 2048 to 2999 is 952 squares: three full blocks and a last one of 184.
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(" Number of squares: 952\n"), std::string::npos) << outcome.out;

  // The magic search finds its squares in one sequence: only its start can be made.
  WriteAll("Retention.ini", Settings{3, 7, 0, 5, 1, 25, 3000, 0, 3}.Text());
  // 1024 is 4 * 256 and the range lies inside the run, so the refusal can come only from the magic
  // search.
  const auto search = RunBatch({"--squares", "1024..2047", "--out", "search"});
  EXPECT_EQ(search.status, 2);
  EXPECT_NE(search.err.find("cannot be split"), std::string::npos) << search.err;
  EXPECT_FALSE(fs::exists("search"));
}

TEST_F(Batch, AnOutputFolderThatCannotBeMadeGivesStatusOne) {
  WriteAll("Retention.ini", Settings{3, 0, 0, 5, 1, 25, 100, 0, 3}.Text());
  // A plain file cannot hold a folder, so creating the path fails whatever the user's rights. The
  // settings are good, hence status 1 and not the 2 of a refused setting.
  WriteAll("plain-file", "x");
  const auto outcome = RunBatch({"--out", "plain-file/results"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err.rfind("tarnquist: cannot write into the folder plain-file/results: ", 0), 0u)
      << outcome.err;
}

TEST_F(Batch, StopSignalsEndTheRunWithoutResultFiles) {
  // The expected status is 128 plus the signal number, as a shell reports it: 128 + 15 for
  // SIGTERM, 128 + 2 for SIGINT.
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}};
  // Far more squares than the test waits for.
  WriteAll("Retention.ini", Settings{3, 0, 0, 40, 1, 1600, 100000000, 3, 3}.Text());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    ProgramRun run;
    run.Start({program_, "--batch", "--out", "results"}, folder_.Path());
    // Once the header is out the run is under way.
    for (int i = 0; i < 2000 && run.OutputSoFar().find("Number of squares") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The header comes before the squares, so this pause lets the signal land while they are being
    // made.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run.Signal(c.signal);
    // A program that ignores the signal is killed after 20 seconds and reported as -1, which fails
    // the status check.
    const auto outcome = run.Wait(std::chrono::seconds(20));
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.out.find(" Number of squares: 100000000"), std::string::npos);
    EXPECT_EQ(outcome.out.find("** Done **"), std::string::npos);
    EXPECT_TRUE(FilesIn("results", ".csv").empty());
  }
}

}  // namespace
}  // namespace survey_test
