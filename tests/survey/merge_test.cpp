// tarnquist --merge on the files of real batch runs: counts, classes and
// totals added, the extremes and their squares kept, and every kind of
// mismatch refused with status 2 before anything is written.
#include <cmath>
#include <filesystem>
#include <map>

#include "survey_test_support.h"
#include "tests/support/program_run.h"

namespace survey_test {
namespace {

namespace fs = std::filesystem;

// Runs the built program to make real survey files, merges them and checks the result against
// figures worked out from the parts or from a one-piece run, so no expected retention is fixed
// here. Survey leaves a data file and a squares file in a folder of its own, MergeInto hands the
// chosen paths on, and Read turns a data file into maps that can be added. Paths are relative both
// for the program and for the test's own reads, so the test process has to stand in folder_ as
// well.
class Merge : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so a build without the program reports skips
  // and not failures.
  void SetUp() override {
    if (!fs::exists(program_)) GTEST_SKIP() << "tarnquist not built";
  }

  // A batch run of `settings` ("1\r\n..." nine lines) into folder `out`.
  void Survey(const std::string& settings, const std::string& seed, const std::string& out) {
    // Each run overwrites this one name and the last one stays behind; the mismatch test later
    // passes it to a merge as a file of the wrong kind.
    WriteAll("run.ini", settings);
    const auto outcome = test_support::RunProgram(
        {program_, "--batch", "--settings", "run.ini", "--seed", seed, "--out", out}, folder_.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
  }
  // The outcome is returned unchecked because tests expect both success and status 2; the files
  // keep the order given.
  test_support::ProgramOutcome MergeInto(const std::string& out, std::vector<std::string> files) {
    files.insert(files.begin(), {program_, "--merge", out});
    return test_support::RunProgram(files, folder_.Path());
  }
  // "Name,value" lines of a data file after its classes, and its classes.
  struct DataFile {
    std::map<std::string, std::string> totals;
    std::map<int64_t, int64_t> classes;
  };
  static DataFile Read(const std::string& path) {
    DataFile file;
    const std::vector<std::string> lines = ReadLines(path);
    // Empty lines passed so far: 0 in the parameters, 1 at the average, 2 in the classes, 3 in the
    // totals. The first two sections are skipped.
    int empties = 0;
    for (const std::string& line : lines) {
      if (line.empty()) {
        ++empties;
        continue;
      }
      const size_t comma = line.find(',');
      // stoll stops at the comma, so "41,0" gives label 41 and count 0.
      if (empties == 2) file.classes[std::stoll(line)] = std::stoll(line.substr(comma + 1));
      if (empties == 3) file.totals[line.substr(0, comma)] = line.substr(comma + 1);
    }
    return file;
  }

  rt::ScopedTempFolder folder_;
  const std::string program_ = kTarnquistProgram;
  // Random numbers (3 would be consecutive), no magic rows, no lake, order 12, numbers 1 to 60,
  // 700 squares; the last two lines are the same in all settings here.
  const std::string order12_ = "1\r\n0\r\n0\r\n12\r\n1\r\n60\r\n700\r\n3\r\n3\r\n";
};

TEST_F(Merge, RunsOfTwoSeedsAddUpAndKeepTheirExtremes) {
  Survey(order12_, "1", "a");
  Survey(order12_, "2", "b");
  // The squares file of b comes before its data file and that of a after it, so the pairing cannot
  // rest on the order of the arguments.
  const auto outcome = MergeInto("m", {OnlyFileIn("a", " data.csv"), OnlyFileIn("a", " squares.csv"),
                                       OnlyFileIn("b", " squares.csv"), OnlyFileIn("b", " data.csv")});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.rfind(" Merged 2 runs of 12x12, random numbers from 1 to 60: 1400 squares", 0), 0u)
      << outcome.out;

  const DataFile a = Read(OnlyFileIn("a", " data.csv")), b = Read(OnlyFileIn("b", " data.csv"));
  const DataFile m = Read(OnlyFileIn("m", " data.csv"));
  std::map<int64_t, int64_t> classes = a.classes;
  for (const auto& [label, count] : b.classes) classes[label] += count;
  // The merged file lists the classes from the lowest to the highest, gaps as 0.
  std::map<int64_t, int64_t> listed;
  for (const auto& [label, count] : m.classes)
    if (count != 0) listed[label] = count;
  // The parts list empty classes as well, and the merged file adds those between the two parts'
  // ranges, so zeros are dropped from both sides before the comparison.
  std::erase_if(classes, [](const auto& c) { return c.second == 0; });
  EXPECT_EQ(listed, classes);
  EXPECT_EQ(m.totals.at("Squares"), "1400");
  const int64_t total = std::stoll(a.totals.at("Total")) + std::stoll(b.totals.at("Total"));
  EXPECT_EQ(m.totals.at("Total"), std::to_string(total));
  const int64_t low = std::min(std::stoll(a.totals.at("Minimum")), std::stoll(b.totals.at("Minimum")));
  const int64_t high = std::max(std::stoll(a.totals.at("Maximum")), std::stoll(b.totals.at("Maximum")));
  EXPECT_EQ(m.totals.at("Minimum"), std::to_string(low));
  EXPECT_EQ(m.totals.at("Maximum"), std::to_string(high));
  // Two seeds make no range of one run.
  EXPECT_EQ(m.totals.count("Range"), 0u);
  EXPECT_EQ(m.totals.count("Seed"), 0u);
  // The average comes from the totals, not from the parts' rounded averages.
  const std::vector<std::string> lines = ReadLines(OnlyFileIn("m", " data.csv"));
  EXPECT_EQ(lines[5], "Water,Squares,Average," +
                          rt::RealText(std::round(static_cast<double>(total) / 1400 * 1000) / 1000));

  // Each extreme square is the block of the part that reached it (seed 1 on a tie).
  auto block = [](const std::string& path, const std::string& name) {
    const std::vector<std::string> l = ReadLines(path);
    const auto at = std::find(l.begin(), l.end(), name);
    // A missing name gives an empty block, which the caller asserts against, since two empty
    // blocks would compare equal.
    if (at == l.end()) return std::vector<std::string>();
    return std::vector<std::string>(at, std::min(at + 2 * 12 + 5, l.end()));
  };
  for (const char* name : {"min", "max"}) {
    SCOPED_TRACE(name);
    const bool fromA = std::string(name) == "min"
                           ? std::stoll(a.totals.at("Minimum")) <= std::stoll(b.totals.at("Minimum"))
                           : std::stoll(a.totals.at("Maximum")) >= std::stoll(b.totals.at("Maximum"));
    const auto expected = block(OnlyFileIn(fromA ? "a" : "b", " squares.csv"), name);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(block(OnlyFileIn("m", " squares.csv"), name), expected);
  }
}

// The files of one run made in one piece, and made in ranges (in any order,
// on any thread count) and merged, are the same files.
TEST_F(Merge, ARunSplitIntoRangesAndMergedEqualsTheOnePieceRun) {
  // Ranges include both ends and are listed out of order: the four of the second case hold 1024,
  // 1024, 904 and 2048 squares, together the 5000 of the settings. A gap or an overlap would make
  // equality with the whole run impossible.
  const struct {
    const char* kind;
    std::string settings;
    std::vector<std::pair<std::string, std::string>> ranges;  // --squares, --threads
  } cases[] = {
      {"random order 12, the whole run as one range", order12_,
       {{"0..699", "2"}}},
      {"consecutive order 6, four ranges",
       "3\r\n0\r\n0\r\n6\r\n1\r\n36\r\n5000\r\n3\r\n3\r\n",
       {{"3072..4095", "1"}, {"0..1023", "3"}, {"4096..4999", "2"}, {"1024..3071", "4"}}},
      {"lake order 12, two ranges", "3\r\n0\r\n1\r\n12\r\n1\r\n144\r\n2100\r\n3\r\n3\r\n",
       {{"1024..2099", "2"}, {"0..1023", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Survey(c.settings, "23", "whole");
    std::vector<std::string> parts;
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      const std::string out = "part" + std::to_string(i);
      WriteAll("run.ini", c.settings);
      // Written out because Survey takes no range; the seed has to be the one of the whole run, or
      // the parts would hold other squares.
      const auto outcome = test_support::RunProgram(
          {program_, "--batch", "--settings", "run.ini", "--seed", "23", "--squares",
           c.ranges[i].first, "--threads", c.ranges[i].second, "--out", out},
          folder_.Path());
      ASSERT_EQ(outcome.status, 0) << outcome.err;
      parts.push_back(OnlyFileIn(out, " data.csv"));
      parts.push_back(OnlyFileIn(out, " squares.csv"));
    }
    const auto outcome = MergeInto("merged", parts);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Compared byte for byte, so neither the split nor the thread counts may leave a trace in the
    // files.
    for (const char* suffix : {" data.csv", " squares.csv"})
      EXPECT_EQ(ReadAll(OnlyFileIn("merged", suffix)), ReadAll(OnlyFileIn("whole", suffix))) << suffix;
    // The next case uses the names whole, part0 and merged again, and OnlyFileIn expects a single
    // file of each suffix in a folder.
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.is_directory()) fs::remove_all(entry.path());
  }
}

TEST_F(Merge, MismatchesAreRefusedAndNothingIsWritten) {
  Survey(order12_, "1", "a");
  Survey(order12_, "2", "b");
  // The same kind but other numbers, another order, magic rows, a lake.
  Survey("1\r\n0\r\n0\r\n12\r\n1\r\n61\r\n50\r\n3\r\n3\r\n", "1", "range");
  Survey("1\r\n0\r\n0\r\n13\r\n1\r\n60\r\n50\r\n3\r\n3\r\n", "1", "order");
  Survey("1\r\n1\r\n0\r\n12\r\n1\r\n60\r\n20\r\n3\r\n3\r\n", "1", "magic");
  Survey("3\r\n0\r\n1\r\n12\r\n1\r\n144\r\n20\r\n3\r\n3\r\n", "1", "lake");
  // Paired with the lake run below: the third line is their only difference, so nothing but the
  // lake can be the reason for the refusal.
  Survey("3\r\n0\r\n0\r\n12\r\n1\r\n144\r\n20\r\n3\r\n3\r\n", "1", "nolake");
  const std::string aData = OnlyFileIn("a", " data.csv"), aSquares = OnlyFileIn("a", " squares.csv");
  // A data file of an older run: no totals after its classes.
  std::vector<std::string> old = ReadLines(aData);
  // The search starts at the first class line, index 7, to pass the empty lines around the
  // average; the empty line found and all totals after it are cut off.
  old.resize(static_cast<size_t>(std::find(old.begin() + 7, old.end(), "") - old.begin()));
  fs::create_directory("old");
  std::string oldText;
  for (const std::string& line : old) oldText += line + "\r\n";
  WriteAll("old/R data.csv", oldText);

  // Squares files are all or none: data files alone can be merged, but once a brings its squares
  // file, b has to bring one too.
  const struct {
    std::vector<std::string> files;
    std::string message;
  } cases[] = {
      {{aData, OnlyFileIn("range", " data.csv")}, "runs of different kinds cannot be merged: " + aData +
                                                " is 12x12, random numbers from 1 to 60, "},
      {{aData, OnlyFileIn("order", " data.csv")}, "runs of different kinds cannot be merged"},
      {{aData, OnlyFileIn("magic", " data.csv")}, "runs of different kinds cannot be merged"},
      {{OnlyFileIn("lake", " data.csv"), OnlyFileIn("nolake", " data.csv")},
       "runs of different kinds cannot be merged: " + OnlyFileIn("lake", " data.csv") +
           " is 12x12, consecutive numbers from 1 to 144, with a lake"},
      {{aData, aData}, "squares 0..699 of seed 1 are in both "},
      {{aSquares, OnlyFileIn("b", " data.csv")}, aSquares + " comes without its data file " + aData},
      {{aData, aSquares, OnlyFileIn("b", " data.csv")},
       OnlyFileIn("b", " data.csv") + " comes without its squares file"},
      {{aData, "run.ini"}, "run.ini is neither a data file"},
      {{aData, "old/R data.csv"}, "old/R data.csv has no totals"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto outcome = MergeInto("m", c.files);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.rfind("tarnquist: " + c.message, 0), 0u) << outcome.err;
    // All cases share this folder name, so one that wrote it would fail the later ones as well.
    EXPECT_FALSE(fs::exists("m"));
  }
}

}  // namespace
}  // namespace survey_test
