// brimhold --merge on the squares files of real searches: four seeded
// searches spread over jobs with GNU parallel (":" the local machine, as
// over many machines) merge into one file and picture of the best square;
// orders and kinds are kept apart; a file whose square does not hold is
// refused by name, and nothing is written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/program_run.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) { return test_support::ReadAll(path.string()); }

// The retention of a squares file's max block.
int64_t Retention(const std::string& text) {
  const size_t at = text.find("\r\nmax\r\n");
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + 7));
}

std::vector<fs::path> Files(const fs::path& folder, const std::string& ending) {
  std::vector<fs::path> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().ends_with(ending)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A squares file of the staircase square of an odd order (magic, diagonals
// included): every search started from it has a square to write.
void WriteStaircase(const fs::path& path, int n) {
  std::ofstream out(path, std::ios::binary);
  out << "Order," << n << "\r\n\r\nmax\r\n0\r\n";
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) out << " ," << n * ((r + c + 1 + n / 2) % n) + (r + 2 * c + 1) % n + 1;
    out << "\r\n";
  }
}

class BrimholdMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("brimhold-merge-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteStaircase(folder_ / "start5.csv", 5);
    WriteStaircase(folder_ / "start7.csv", 7);
  }
  void TearDown() override { fs::remove_all(folder_); }
  test_support::ProgramOutcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), BRIMHOLD_PATH);
    return test_support::RunProgram(args, folder_.string());
  }
  fs::path folder_;
};

TEST_F(BrimholdMerge, SearchesOnManyJobsMergeIntoTheBestSquareAndItsPicture) {
  if (!test_support::OnPath("parallel")) GTEST_SKIP() << "GNU parallel not installed";
  const std::string command = "cd '" + folder_.string() + "' && parallel --will-cite --sshlogin : -j 4 --halt now,fail=1 '" +
                              BRIMHOLD_PATH +
                              "' --batch --order 7 --kind magic --evaluations 400000 --threads 1 --seed {} "
                              "--start start7.csv --out 'job-{#}' ::: 1 2 3 4 >parallel.out 2>parallel.err";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(folder_ / "parallel.err");
  const std::vector<fs::path> found = Files(folder_, " squares.csv");
  ASSERT_EQ(found.size(), 4u);
  int64_t best = -1;
  for (const fs::path& file : found) best = std::max(best, Retention(ReadAll(file)));
  ASSERT_GE(best, 0);

  std::vector<std::string> args = {"--merge", "merged"};
  for (const fs::path& file : found) args.push_back(file.string());
  const auto merged = Run(args);
  ASSERT_EQ(merged.status, 0) << merged.err;
  const std::vector<fs::path> out = Files(folder_ / "merged", " squares.csv");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Retention(ReadAll(out[0])), best);
  EXPECT_EQ(Files(folder_ / "merged", " squares.png").size(), 1u);
  EXPECT_NE(merged.out.find(" Order 7, magic: best " + std::to_string(best) + " from "), std::string::npos)
      << merged.out;
}

TEST_F(BrimholdMerge, KeepsOrdersAndKindsApartAndRefusesASquareThatDoesNotHold) {
  for (const auto& [order, kind, seed] :
       {std::tuple{"5", "magic", "1"}, {"5", "semi", "2"}, {"7", "magic", "3"}, {"5", "associative", "4"}})
    ASSERT_EQ(Run({"--batch", "--order", order, "--kind", kind, "--evaluations", "300000", "--threads", "1",
                   "--seed", seed, "--start", std::string("start") + order + ".csv", "--out",
                   std::string("runs/") + order + kind})
                  .status,
              0);
  const std::vector<fs::path> runs = Files(folder_ / "runs", " squares.csv");
  ASSERT_EQ(runs.size(), 4u);
  std::vector<std::string> args = {"--merge", "merged"};
  for (const fs::path& file : runs) args.push_back(file.string());
  ASSERT_EQ(Run(args).status, 0);
  // Four kinds and orders, four files: an associative square is magic too, but its own kind.
  EXPECT_EQ(Files(folder_ / "merged", " squares.csv").size(), 4u);
  bool associative = false;
  for (const fs::path& file : Files(folder_ / "merged", " squares.csv"))
    associative |= file.filename().string().starts_with("Brimhold 5 associative ");
  EXPECT_TRUE(associative);

  // Two cells of the order-7 square exchanged: its lines no longer hold.
  const auto seven = std::find_if(runs.begin(), runs.end(),
                                  [](const fs::path& f) { return f.string().find("/7magic/") != std::string::npos; });
  ASSERT_NE(seven, runs.end());
  std::string text = ReadAll(*seven);
  const size_t row = text.find("\r\nmax\r\n");
  const size_t first = text.find(',', text.find("\r\n", row + 7)) + 1;
  const size_t second = text.find(',', first) + 1;
  const std::string a = text.substr(first, second - 1 - first), b = text.substr(second, text.find(',', second) - second);
  text.replace(second, b.size(), a);
  text.replace(first, a.size(), b);
  std::ofstream(folder_ / "edited squares.csv", std::ios::binary) << text;
  const auto refused = Run({"--merge", "never", runs[0].string(), (folder_ / "edited squares.csv").string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("edited squares.csv, the square from line"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("it is not a magic square of 1 to 49"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(folder_ / "never"));
}

// The run's seed travels with its square when the Seed line reads as one;
// any other Seed line leaves the seed unknown (and no longer ends the merge
// when its number is too large for 64 bits).
TEST_F(BrimholdMerge, KeepsTheSeedOnlyWhenItsLineReadsAsOne) {
  ASSERT_EQ(Run({"--batch", "--order", "5", "--kind", "magic", "--evaluations", "20000", "--threads",
                 "1", "--seed", "12", "--start", "start5.csv", "--out", "run"})
                .status,
            0);
  const std::vector<fs::path> run = Files(folder_ / "run", " squares.csv");
  ASSERT_EQ(run.size(), 1u);
  const std::string text = ReadAll(run[0]);
  const size_t seedLine = text.find("\r\nSeed,12\r\n");
  ASSERT_NE(seedLine, std::string::npos) << text;
  const struct {
    const char* line;
    const char* kept;  // the merged file's Seed line; empty: none
  } cases[] = {
      {"Seed,12", "Seed,12"},
      {"Seed,18446744073709551615", "Seed,18446744073709551615"},
      {"Seed,18446744073709551616", ""},
      {"Seed,99999999999999999999", ""},
      {"Seed,1e3", ""},
      {"Seed,-1", ""},
      {"Seed,", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string edited = text;
    edited.replace(seedLine + 2, std::string("Seed,12").size(), c.line);
    fs::remove_all(folder_ / "merged");
    std::ofstream(folder_ / "seeded squares.csv", std::ios::binary) << edited;
    const auto merged = Run({"--merge", "merged", (folder_ / "seeded squares.csv").string()});
    ASSERT_EQ(merged.status, 0) << merged.err;
    const std::vector<fs::path> out = Files(folder_ / "merged", " squares.csv");
    ASSERT_EQ(out.size(), 1u);
    const std::string result = ReadAll(out[0]);
    const size_t seed = result.find("\r\nSeed,");
    const std::string written =
        seed == std::string::npos ? "" : result.substr(seed + 2, result.find("\r\n", seed + 2) - seed - 2);
    EXPECT_EQ(written, c.kept);
  }
}

}  // namespace
