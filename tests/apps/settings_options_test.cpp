// The batch options that set the lines of a settings file: they give the
// same settings (and so the same result files) as the file, replace single
// lines of a file, are refused with a usage fault when wrong, and --help and
// the README's table of settings name every one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunProgram;

using test_support::ReadAll;

struct Case {
  const char* path;
  const char* settingsName;
  std::string file;                   // a settings file
  std::vector<std::string> options;   // the same settings as options
  std::vector<std::string> oneLine;   // an option that changes one line ...
  std::string changed;                // ... and the file with that line changed
};

std::vector<Case> Cases() {
  return {
      {TARNQUIST_PATH, "Retention.ini", "1\r\n3\r\n0\r\n9\r\n1\r\n90\r\n700\r\n3\r\n3\r\n",
       {"--numbers", "random", "--magic", "rows,columns", "--lake", "no", "--order", "9", "--from", "1",
        "--to", "90", "--count", "700", "--show", "both", "--files", "both"},
       {"--magic", "diagonals,rows"}, "1\r\n5\r\n0\r\n9\r\n1\r\n90\r\n700\r\n3\r\n3\r\n"},
      {MORVANE_PATH, "Morvane.ini", "2\r\n1\r\n7\r\n1\r\n100\r\n5\r\n1\r\n",
       {"--numbers", "distinct", "--magic", "rows", "--order", "7", "--from", "1", "--to", "100", "--count",
        "5", "--separator", "comma"},
       {"--separator", "semicolon"}, "2\r\n1\r\n7\r\n1\r\n100\r\n5\r\n2\r\n"},
  };
}

class SettingsOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/settings_options_XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  test_support::ProgramOutcome Run(const char* program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return RunProgram(args, folder_);
  }
  std::string folder_;
};

TEST_F(SettingsOptions, GiveTheSettingsOfTheFileAndReplaceItsLines) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.path);
    std::ofstream(folder_ + "/given.ini", std::ios::binary) << c.file;
    auto print = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {"--batch", "--print-settings"});
      const auto outcome = Run(c.path, args);
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      return outcome.out;
    };
    EXPECT_EQ(print({"--settings", "given.ini"}), c.file);
    // No settings file at all: the options alone.
    EXPECT_EQ(print(c.options), c.file);
    std::vector<std::string> one = {"--settings", "given.ini"};
    one.insert(one.end(), c.oneLine.begin(), c.oneLine.end());
    EXPECT_EQ(print(one), c.changed);
    EXPECT_FALSE(fs::exists(folder_ + "/" + c.settingsName));
  }
}

TEST_F(SettingsOptions, ARunFromOptionsWritesTheFilesOfTheSameSettingsFile) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.path);
    std::ofstream(folder_ + "/given.ini", std::ios::binary) << c.file;
    ASSERT_EQ(Run(c.path, {"--batch", "--settings", "given.ini", "--seed", "5", "--out", "file"}).status, 0);
    std::vector<std::string> args = {"--batch", "--seed", "5", "--out", "options"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto outcome = Run(c.path, args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> fromFile, fromOptions;
    for (const auto& entry : fs::directory_iterator(folder_ + "/file")) fromFile.push_back(ReadAll(entry.path()));
    for (const auto& entry : fs::directory_iterator(folder_ + "/options"))
      fromOptions.push_back(ReadAll(entry.path()));
    std::sort(fromFile.begin(), fromFile.end());
    std::sort(fromOptions.begin(), fromOptions.end());
    ASSERT_FALSE(fromFile.empty());
    EXPECT_EQ(fromOptions, fromFile);
  }
}

TEST_F(SettingsOptions, WrongValuesAreUsageFaults) {
  const struct {
    const char* path;
    std::vector<std::string> args;
    std::string told;
  } cases[] = {
      {TARNQUIST_PATH, {"--batch", "--numbers", "odd"}, "option '--numbers' expects random, distinct or consecutive"},
      {TARNQUIST_PATH, {"--batch", "--magic", "rows,rows"}, "option '--magic' expects none or some of"},
      {TARNQUIST_PATH, {"--batch", "--order", "251"}, "option '--order' expects a whole number from 3 to 250"},
      {TARNQUIST_PATH, {"--batch", "--count", "2.5"}, "option '--count' expects a whole number"},
      {TARNQUIST_PATH, {"--order", "9"}, "option '--order' needs --batch"},
      {MORVANE_PATH, {"--batch", "--separator", "tab"}, "option '--separator' expects comma or semicolon"},
      {MORVANE_PATH, {"--print-settings"}, "option '--print-settings' needs --batch"},
  };
  for (const auto& c : cases) {
    const auto outcome = Run(c.path, c.args);
    EXPECT_EQ(outcome.status, 2) << c.told;
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
  }
  // A settings file named with --settings must be there, options or not.
  const auto missing = Run(TARNQUIST_PATH, {"--batch", "--settings", "none.ini", "--order", "9"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.ini: no such file"), std::string::npos) << missing.err;
}

TEST_F(SettingsOptions, HelpAndTheReadmeNameEveryOne) {
  const std::string readme = ReadAll(README_PATH);
  ASSERT_FALSE(readme.empty());
  for (const char* program : {TARNQUIST_PATH, MORVANE_PATH}) {
    const std::string help = Run(program, {"--help"}).out;
    const std::regex option("\\n  --([a-z-]+) [^\\n]*with --batch: ");
    int found = 0;
    for (auto at = std::sregex_iterator(help.begin(), help.end(), option); at != std::sregex_iterator(); ++at, ++found)
      EXPECT_NE(readme.find("`--" + (*at)[1].str()), std::string::npos) << (*at)[1].str();
    EXPECT_GE(found, 7) << help;
  }
}

}  // namespace
