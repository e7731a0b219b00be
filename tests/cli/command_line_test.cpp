// The shared command line: option forms, help and version, usage faults, and
// the typed readers of numbers and ranges.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>


namespace {

struct Outcome {
  std::optional<int> status;
  std::string out, err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() : line_("survey", "Surveys squares.", "2.0") {
    line_.Flag("batch", "run without a window")
        .Value("seed", "N", "seed of the run")
        .Value("out", "DIR", "folder of the result files")
        .Synopsis("--batch [--seed N]");
  }

  Outcome Parse(std::vector<std::string> args) {
    std::ostringstream out, err;
    Outcome outcome;
    outcome.status = line_.Parse(args, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  cli::CommandLine line_;
};

TEST_F(CommandLineTest, ValuesInBothFormsFlagsAndTheLastValueWins) {
  const Outcome outcome = Parse({"--seed", "12", "--batch", "--out=a=b", "--seed=13"});
  EXPECT_FALSE(outcome.status);
  EXPECT_TRUE(outcome.out.empty() && outcome.err.empty());
  EXPECT_TRUE(line_.Has("batch"));
  EXPECT_EQ(line_.Text("seed"), "13");
  EXPECT_EQ(line_.Text("out"), "a=b");
  EXPECT_FALSE(line_.Has("help"));
  EXPECT_EQ(line_.Text("missing"), std::nullopt);
}

TEST_F(CommandLineTest, AValueMayLookLikeAnOption) {
  // "--out --batch" gives the folder "--batch", as getopt_long does.
  ASSERT_FALSE(Parse({"--out", "--batch"}).status);
  EXPECT_EQ(line_.Text("out"), "--batch");
  EXPECT_FALSE(line_.Has("batch"));
}

TEST_F(CommandLineTest, HelpListsEveryOptionAndVersionNamesTheProgram) {
  for (const std::string help : {"--help", "-h"}) {
    const Outcome outcome = Parse({"--batch", help});
    ASSERT_EQ(outcome.status, 0) << help;
    EXPECT_TRUE(outcome.err.empty());
    EXPECT_EQ(outcome.out.rfind("Usage: survey [OPTION]...\n  or:  survey --batch [--seed N]\n", 0),
              0u)
        << outcome.out;
    for (const char* option : {"--help", "--version", "--batch ", "--seed N ", "--out DIR "})
      EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  }
  const Outcome version = Parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "survey (" WS_PACKAGE_NAME ") " WS_PACKAGE_VERSION "  2.0\n");
}

TEST_F(CommandLineTest, UsageFaultsGiveStatusTwoWithMessageAndUsageOnStderr) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--colour"}, "survey: unrecognized option '--colour'\n"},
      {{"--colour=red"}, "survey: unrecognized option '--colour'\n"},
      {{"-x"}, "survey: unrecognized option '-x'\n"},
      {{"--seed"}, "survey: option '--seed' requires an argument\n"},
      {{"--batch=1"}, "survey: option '--batch' doesn't allow an argument\n"},
      {{"file.csv"}, "survey: unexpected argument 'file.csv'\n"},
      // A fault wins over a help request given before it.
      {{"--help", "--colour"}, "survey: unrecognized option '--colour'\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Parse(c.args);
    EXPECT_EQ(outcome.status, cli::kUsageStatus) << c.message;
    EXPECT_TRUE(outcome.out.empty()) << c.message;
    EXPECT_EQ(outcome.err.rfind(c.message + "Usage: survey", 0), 0u) << outcome.err;
  }
}

TEST_F(CommandLineTest, OperandsOnlyWhereDeclaredAndAfterDoubleDash) {
  line_.Operands("FILE...", "data files");
  ASSERT_FALSE(Parse({"a.csv", "--batch", "--", "--seed", "-"}).status);
  EXPECT_EQ(line_.OperandList(), (std::vector<std::string>{"a.csv", "--seed", "-"}));
  EXPECT_TRUE(line_.Has("batch"));
  EXPECT_FALSE(line_.Has("seed"));
}

TEST_F(CommandLineTest, ReadNumberChecksTheRangeAndLeavesAbsentOptionsAlone) {
  uint64_t target = 7;
  std::ostringstream err;
  ASSERT_FALSE(Parse({"--out", "x"}).status);
  EXPECT_TRUE(line_.ReadNumber("seed", 0, 10, target, err));
  EXPECT_EQ(target, 7u);

  ASSERT_FALSE(Parse({"--seed", "18446744073709551615"}).status);
  EXPECT_TRUE(line_.ReadNumber("seed", 0, UINT64_MAX, target, err));
  EXPECT_EQ(target, UINT64_MAX);

  ASSERT_FALSE(Parse({"--seed", "11"}).status);
  EXPECT_FALSE(line_.ReadNumber("seed", 1, 10, target, err));
  EXPECT_EQ(target, UINT64_MAX);
  EXPECT_EQ(err.str().rfind("survey: option '--seed' expects a whole number from 1 to 10, not '11'\n"
                            "Usage:",
                            0),
            0u)
      << err.str();
}

TEST(ParseNumber, AcceptsPlainDigitsOnly) {
  const struct {
    const char* text;
    std::optional<uint64_t> value;
  } cases[] = {
      {"0", 0},        {"42", 42},       {"007", 7},      {"18446744073709551615", UINT64_MAX},
      {"", {}},        {"-1", {}},       {"+1", {}},      {" 1", {}},
      {"1 ", {}},      {"1e3", {}},      {"0x10", {}},    {"18446744073709551616", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ParseNumber(c.text, 0, UINT64_MAX), c.value) << c.text;
  EXPECT_EQ(cli::ParseNumber("5", 6, 9), std::nullopt);
  EXPECT_EQ(cli::ParseNumber("10", 6, 9), std::nullopt);
}

TEST(ParseRange, BothEndsIncludedAndOrdered) {
  const struct {
    const char* text;
    bool valid;
    uint64_t first, last;
  } cases[] = {
      {"0..1023", true, 0, 1023}, {"2048..2048", true, 2048, 2048}, {"24", true, 24, 24},
      {"5..4", false, 0, 0},      {"..4", false, 0, 0},             {"4..", false, 0, 0},
      {"1...4", false, 0, 0},     {"a..b", false, 0, 0},            {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    const std::optional<cli::NumberRange> range = cli::ParseRange(c.text);
    ASSERT_EQ(range.has_value(), c.valid) << c.text;
    if (!range) continue;
    EXPECT_EQ(range->first, c.first) << c.text;
    EXPECT_EQ(range->last, c.last) << c.text;
  }
}

}  // namespace
