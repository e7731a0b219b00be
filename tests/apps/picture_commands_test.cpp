// The programs' commands that need no display: pondwright --best and
// --picture, tarnquist --plot, with their usage faults and file failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"

namespace {

using test_support::RunProgram;

// Runs the commands that print tables or draw pictures without a window and checks status, printed
// text and files. Each program works inside the fixture's temporary folder, so it is given bare
// file names, while the test reaches the same files through their full paths. A picture is known
// as a PNG by its first eight bytes alone; its contents are not judged, and a missing or shorter
// file counts as no picture.
bool IsPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  return in && head == std::string("\x89PNG\r\n\x1a\n", 8);
}

// GoogleTest builds a new fixture for each test, so the folder is made and removed around every
// one. The tests of one process share the same folder name, and the removal keeps files of one
// test from being met by the next.
class PictureCommands : public ::testing::Test {
 protected:
  PictureCommands()
      : folder_(std::filesystem::temp_directory_path() /
                ("picture_commands_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~PictureCommands() override { std::filesystem::remove_all(folder_); }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }
  std::filesystem::path folder_;
};

TEST_F(PictureCommands, BestPrintsOneRowPerDesign) {
  const auto table = RunProgram({PONDWRIGHT_PATH, "--best", "5"});
  EXPECT_EQ(table.status, 0) << table.err;
  // The whole table is compared, spaces included. Order 5 has two designs, so its water and design
  // count are repeated on both rows.
  EXPECT_EQ(table.out,
            "Order       Water  Designs  Corner lines\n"
            "    5          84        2  1/1/0/0\n"
            "    5          84        2  1/0/0/0\n");
  EXPECT_EQ(table.err, "");

  const auto csv = RunProgram({PONDWRIGHT_PATH, "--best", "3..30", "--csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Order,Water,Designs,Corner lines");
  // The header has been read already, so only data rows are counted: 3..30 holds 30 - 3 + 1 = 28
  // orders, and four second designs make 32.
  int rows = 0;
  while (std::getline(lines, line)) ++rows;
  EXPECT_EQ(rows, 28 + 4);  // orders 5, 7, 10 and 30 have two designs
  // The line ends around both rows make sure that they are complete, next to each other and in
  // this order.
  EXPECT_NE(csv.out.find("\n30,331780,2,13/10/9/9\n30,331780,2,12/11/9/9\n"), std::string::npos);
}

TEST_F(PictureCommands, PictureOfGivenLinesAndOfTheBestDesign) {
  const auto given = RunProgram({PONDWRIGHT_PATH, "--picture", "given.png", "24", "9,5/3"}, folder_);
  EXPECT_EQ(given.status, 0) << given.err;
  // The name is printed as it was given, relative to the working directory, and nothing else is
  // printed.
  EXPECT_EQ(given.out, "given.png\n");
  EXPECT_TRUE(IsPng(In("given.png")));
  const auto best = RunProgram({PONDWRIGHT_PATH, "--picture", "best.png", "30"}, folder_);
  EXPECT_EQ(best.status, 0) << best.err;
  EXPECT_TRUE(IsPng(In("best.png")));
}

TEST_F(PictureCommands, FaultsGiveTheirStatusAndSayWhat) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Wrong arguments give status 2, and so does a data file that is missing for --plot. A picture
  // that cannot be written gives status 1, as its arguments were right. The range "9..8" is
  // refused and not turned round.
  const Case cases[] = {
      {{PONDWRIGHT_PATH, "--best", "2..5"}, 2, "pondwright: option '--best' expects orders from 3 to 150"},
      {{PONDWRIGHT_PATH, "--best", "151"}, 2, "pondwright: option '--best' expects orders from 3 to 150"},
      {{PONDWRIGHT_PATH, "--best", "9..8"}, 2, "pondwright: option '--best' expects orders"},
      {{PONDWRIGHT_PATH, "--csv"}, 2, "pondwright: option '--csv' needs --best"},
      {{PONDWRIGHT_PATH, "--best", "5", "--picture", "p.png"}, 2, "pondwright: options '--best' and '--picture'"},
      {{PONDWRIGHT_PATH, "--picture", "p.png"}, 2, "pondwright: option '--picture' takes ORDER"},
      {{PONDWRIGHT_PATH, "--picture", "p.png", "2"}, 2, "pondwright: ORDER must be a whole number from 3 to 150"},
      {{PONDWRIGHT_PATH, "--picture", "p.png", "8", "9"}, 2,
       "pondwright: corner 1: a line of 9 is too long (at order 8 at most 5)"},
      {{PONDWRIGHT_PATH, "8"}, 2, "pondwright: unexpected argument '8'"},
      {{PONDWRIGHT_PATH, "--picture", "no/such/folder.png", "8"}, 1,
       "pondwright: no/such/folder.png: No such file or directory"},
      {{TARNQUIST_PATH, "--plot", "missing data.csv"}, 2, "tarnquist: missing data.csv: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto outcome = RunProgram(c.args, folder_);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    // substr takes what there is when the error text is shorter than the message, so a mismatch
    // fails with both texts shown and does not throw.
    EXPECT_EQ(outcome.err.substr(0, c.message.size()), c.message);
    EXPECT_EQ(outcome.out, "");
  }
  // Several of the cases above name p.png, and none of them may leave even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(In("p.png")));
}

TEST_F(PictureCommands, PlotDrawsTheHistogramBesideTheDataFile) {
  std::ofstream(In("RN-N 5x5 data.csv"), std::ios::binary)
      << "Order,5\r\nNumbers,random\r\nFrom,0\r\nTo,9\r\n\r\n"
         "Water,Squares,Average,11.5\r\n\r\n10,2\r\n11,0\r\n12,2\r\n";
  const auto plot = RunProgram({TARNQUIST_PATH, "--plot", "RN-N 5x5 data.csv"}, folder_);
  EXPECT_EQ(plot.status, 0) << plot.err;
  // The picture's name comes from the data file's: " data.csv" at the end becomes "
  // histogram.png".
  EXPECT_EQ(plot.out, "RN-N 5x5 histogram.png\n");
  EXPECT_EQ(plot.err, "");
  EXPECT_TRUE(IsPng(In("RN-N 5x5 histogram.png")));
}

// A picture never replaces a file: a second one of the same name takes " (2)"
// before ".png", and the name it took is the one printed. A data file that
// took a clash number gives the picture of that number.
TEST_F(PictureCommands, PicturesNeverReplaceAFile) {
  const std::string data =
      "Order,5\r\nNumbers,random\r\nFrom,0\r\nTo,9\r\n\r\nWater,Squares,Average,11.5\r\n\r\n10,2\r\n";
  std::ofstream(In("RN-N 5x5 data.csv"), std::ios::binary) << data;
  std::ofstream(In("RN-N 5x5 data (3).csv"), std::ios::binary) << data;
  std::ofstream(In("RN-N 5x5 histogram.png"), std::ios::binary) << "an older picture";
  std::ofstream(In("given.png"), std::ios::binary) << "a picture of something else";
  // The order of these cases matters, as each run leaves its picture for the next. The first takes
  // (2), so the same command then takes (3). The data file numbered (3) asks for "histogram
  // (3).png", which the second run has just taken, and so gets "histogram (3) (2).png".
  const struct {
    std::vector<std::string> args;
    const char* printed;
  } cases[] = {
      {{TARNQUIST_PATH, "--plot", "RN-N 5x5 data.csv"}, "RN-N 5x5 histogram (2).png\n"},
      {{TARNQUIST_PATH, "--plot", "RN-N 5x5 data.csv"}, "RN-N 5x5 histogram (3).png\n"},
      {{TARNQUIST_PATH, "--plot", "RN-N 5x5 data (3).csv"}, "RN-N 5x5 histogram (3) (2).png\n"},
      {{PONDWRIGHT_PATH, "--picture", "given.png", "8"}, "given (2).png\n"},
  };
  for (const auto& c : cases) {
    const auto outcome = RunProgram(c.args, folder_);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.printed);
    // The last character of the output is the line end; without it the rest is the file name.
    EXPECT_TRUE(IsPng(In(outcome.out.substr(0, outcome.out.size() - 1)))) << outcome.out;
  }
  // Read only after all the runs, so a replacement by any one of them would show. The old contents
  // are plain text and cannot be mistaken for a new picture.
  std::ifstream older(In("RN-N 5x5 histogram.png"), std::ios::binary), other(In("given.png"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "an older picture");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "a picture of something else");
}

}  // namespace
