// tarnquist --merge takes nothing on trust: a merged file names every range
// of squares it holds, so no square is counted twice however the files are
// merged again; gaps are told; and files edited by hand, cut short or that
// are not regular files are refused by name and reason before anything is
// written.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "survey_test_support.h"
#include "tests/support/program_run.h"

namespace survey_test {
namespace {

namespace fs = std::filesystem;

// Makes real survey files, then repeats, edits, cuts or replaces them and checks how the merge
// answers: by its status, its message and whether the output folder exists. Survey and Merge start
// the program inside folder_, so the folders it writes are given as bare names, while the test
// reaches the same places through In, whose full paths do not depend on the current directory.
// Most refusals leave the folder name free, so a loop can use the same one for each of its cases.
class MergeTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTarnquistProgram)) GTEST_SKIP() << "tarnquist not built";
  }
  // A batch run of `settings` (nine lines) with `seed` into folder `out`.
  void Survey(const std::string& settings, const std::string& seed, const std::string& out,
              const std::string& squares = "") {
    // Written by its full path but passed as a bare name, which the program resolves in folder_,
    // where it is started.
    WriteAll(In("run.ini"), settings);
    std::vector<std::string> args = {kTarnquistProgram, "--batch", "--settings", "run.ini",
                                     "--seed", seed, "--out", out};
    // Without the option the run makes all the squares of its settings, 0..299 for the two
    // settings below.
    if (!squares.empty()) args.insert(args.end(), {"--squares", squares});
    const auto outcome = test_support::RunProgram(args, folder_.Path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
  }
  // Nothing is asserted here, as a merge that fails is the expected outcome in many of the tests.
  test_support::ProgramOutcome Merge(const std::string& out, const std::vector<std::string>& files) {
    std::vector<std::string> args = {kTarnquistProgram, "--merge", out};
    args.insert(args.end(), files.begin(), files.end());
    return test_support::RunProgram(args, folder_.Path());
  }
  // The data and squares file of a run's folder.
  std::vector<std::string> Files(const std::string& folder) {
    return {Data(folder), OnlyFileIn(In(folder), " squares.csv")};
  }
  std::string Data(const std::string& folder) { return OnlyFileIn(In(folder), " data.csv"); }
  std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }

  rt::ScopedTempFolder folder_;
  // 300 squares of order 12, random numbers 1..60.
  const std::string random12_ = "1\r\n0\r\n0\r\n12\r\n1\r\n60\r\n300\r\n3\r\n3\r\n";
  // 300 squares of order 5, consecutive numbers, magic rows.
  const std::string rows5_ = "3\r\n1\r\n0\r\n5\r\n1\r\n25\r\n300\r\n3\r\n3\r\n";
};

TEST_F(MergeTrust, AMergedFileNamesItsPiecesSoThatNoSquareIsCountedTwice) {
  Survey(random12_, "1", "s1");
  Survey(random12_, "2", "s2");
  Survey(random12_, "3", "s3");
  const auto first = Merge("m12", {Data("s1"), Data("s2")});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find(" Pieces: squares 0..299 of seed 1, squares 0..299 of seed 2"), std::string::npos)
      << first.out;
  const std::string merged = ReadAll(Data("m12"));
  // The line ends on both sides show that the two pieces are whole lines, next to each other and
  // in the order of their seeds.
  EXPECT_NE(merged.find("\r\nPiece,1,0..299\r\nPiece,2,0..299\r\n"), std::string::npos) << merged;
  EXPECT_EQ(merged.find("Range,"), std::string::npos);

  // Deeper: a merge of the merge and a third seed still names all three.
  ASSERT_EQ(Merge("m123", {Data("m12"), Data("s3")}).status, 0);
  // The pieces of m12 are carried over one by one and not folded into a single entry for the file;
  // that is what lets a later merge recognise s1 inside m123.
  EXPECT_NE(ReadAll(Data("m123")).find("Piece,1,0..299\r\nPiece,2,0..299\r\nPiece,3,0..299"), std::string::npos);

  const struct {
    std::vector<std::string> files;
    std::string told;
  } twice[] = {
      {{Data("m12"), Data("s1")}, "squares 0..299 of seed 1 are in both "},
      {{Data("s2"), Data("m123")}, "squares 0..299 of seed 2 are in both "},
      {{Data("m12"), Data("m123"), Data("s3")}, "are in both "},
  };
  // In the last case m12 and m123 share both seed 1 and seed 2, so its text leaves open which of
  // them is named.
  for (const auto& c : twice) {
    const auto outcome = Merge("again", c.files);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(In("again")));
  }
}

TEST_F(MergeTrust, AGapInASeedsSquaresIsToldAndTheMergeHappens) {
  const std::string run600 = "1\r\n0\r\n0\r\n12\r\n1\r\n60\r\n600\r\n3\r\n3\r\n";
  // The first range ends at 255 and the second starts at 512, which leaves 256..511 of the 600
  // squares unmade.
  Survey(run600, "7", "low", "0..255");
  Survey(run600, "7", "high", "512..599");
  const auto outcome = Merge("m", {Data("low"), Data("high")});
  // A gap is no refusal: the status stays 0, and the gap is told on the error stream and in the
  // report.
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("squares 256..511 of seed 7 are in none of the files merged"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.out.find(" Gap: squares 256..511 of seed 7"), std::string::npos) << outcome.out;
  // The two ranges stay separate pieces though their seed is the same; joined as 0..599 they would
  // claim the squares of the gap.
  EXPECT_NE(ReadAll(Data("m")).find("Piece,7,0..255\r\nPiece,7,512..599"), std::string::npos);
}

// Replaces the first `from` of the text after `after` by `to`.
std::string Edited(std::string text, const std::string& after, const std::string& from, const std::string& to) {
  // The search for `from` begins where `after` begins, not behind it, so the two may overlap:
  // "\r\nTotal," finds the start of the line and "Total,..." is then replaced within it. The line
  // end keeps "\r\nSquares," from matching the heading "Water,Squares,Average".
  const size_t start = text.find(after);
  const size_t at = start == std::string::npos ? start : text.find(from, start);
  // An empty result means that nothing was found; the loop over the cases asserts against it, so
  // an edit that no longer fits the file format cannot pass unnoticed.
  if (at == std::string::npos) return {};
  return text.replace(at, from.size(), to);
}

// The value of "Name,value" in a data file.
std::string Value(const std::string& text, const std::string& name) {
  // The 3 stands for the line end before the name and the comma after it: for "\r\nTotal,123" the
  // value starts 2 + 5 + 1 = 8 characters on. The name has to be present and not on the first
  // line.
  const size_t at = text.find("\r\n" + name + ",") + name.size() + 3;
  return text.substr(at, text.find('\r', at) - at);
}

TEST_F(MergeTrust, FilesEditedByHandAreRefusedWithTheirNameAndReason) {
  Survey(random12_, "1", "a");
  Survey(random12_, "2", "b");
  Survey(rows5_, "1", "rows");
  const std::string data = ReadAll(Data("a")), squares = ReadAll(OnlyFileIn(In("a"), " squares.csv"));
  const std::string rowsData = ReadAll(Data("rows"));
  const std::string rowsSquares = ReadAll(OnlyFileIn(In("rows"), " squares.csv"));
  const std::string total = Value(data, "Total"), maximum = Value(data, "Maximum");
  // The last listed class of order 12, numbers 1..60: 59 * 100 + 1.
  std::string beyondTop = data;
  const size_t classesEnd = beyondTop.find("\r\n\r\nSquares,");
  // classesEnd is itself at a line end, so the search backwards starts one character earlier to
  // find the line end before the last class.
  const int64_t lastLabel = std::stoll(beyondTop.substr(beyondTop.rfind("\r\n", classesEnd - 1) + 2));
  std::string extra;
  // The bound is 5900 and the width 1, so 5901 is the top class and 5902 the first label beyond
  // it. The labels between are filled in with 0, so the list has no hole that could be refused
  // instead.
  for (int64_t label = lastLabel + 1; label <= 5902; ++label) extra += "\r\n" + std::to_string(label) + ",0";
  beyondTop.insert(classesEnd, extra);
  // Squares files with one field of the maximum square's grid (0: its first
  // cell; 1: the first depth) replaced.
  const auto withField = [](const std::string& text, int grid, const std::function<std::string(const std::string&)>& by) {
    // Replaces the field between the first and second comma after the heading. `by` is given the
    // field that follows, so a case can copy its neighbour to make a number occur twice, or ignore
    // it and return a fixed text.
    size_t at = text.find("\r\nmax\r\n");
    // Searched from the max heading onwards, so that the water of the minimum square is not taken.
    if (grid == 1) at = text.find("water\r\n", at);
    const size_t first = text.find(',', at) + 1, end = text.find(',', first);
    const size_t second = end + 1;
    const std::string next = text.substr(second, text.find(',', second) - second);
    return text.substr(0, first) + by(next) + text.substr(end);
  };
  // The first class's count made the largest a count can be.
  std::string hugeCount = data;
  // The 4 passes the two line ends after the average, which leads to the first class line.
  const size_t firstClass = hugeCount.find("\r\n\r\n", hugeCount.find("Water,Squares,Average")) + 4;
  const size_t comma = hugeCount.find(',', firstClass);
  // With this count at 2^63 - 1, a single square in any other class takes the sum beyond int64_t.
  hugeCount.replace(comma + 1, hugeCount.find('\r', comma) - comma - 1, "9223372036854775807");

  // Each case changes one file of the pair and leaves the other as the run wrote it. With a class
  // width of 1 a label is the retention itself, so an edited minimum or maximum has to disagree
  // with the first or last label; numbers 1..26 are one too many for the 25 cells of order 5.
  const struct {
    const char* edit;
    const char* run;   // the folder of the run edited
    bool squaresFile;  // the edit is in the squares file (else the data file)
    std::string text;
    std::string told;
  } cases[] = {
      {"a negative total", "a", false, Edited(data, "\r\nTotal,", "Total," + total, "Total,-" + total),
       "is not what its classes can add up to"},
      {"the total times ten", "a", false, Edited(data, "\r\nTotal,", "Total," + total, "Total," + total + "0"),
       "is not what its classes can add up to"},
      {"a minimum of 100", "a", false,
       Edited(data, "\r\nMinimum,", "Minimum," + Value(data, "Minimum"), "Minimum,100"),
       "are not in its first and last class"},
      {"a maximum below the classes", "a", false, Edited(data, "\r\nMaximum,", "Maximum," + maximum, "Maximum,3"),
       "are not in its first and last class"},
      {"the greatest maximum", "a", false,
       Edited(data, "\r\nMaximum,", "Maximum," + maximum, "Maximum,2147483647"),
       "are not in its first and last class"},
      {"a class beyond the top", "a", false, beyondTop, "a class label up to 5901"},
      {"a count near the top of its type", "a", false, hugeCount, "more squares than a count holds"},
      {"two data files in one", "a", false, data + data, "unexpected 'Order,12' among the totals"},
      {"consecutive numbers that do not fill the cells", "rows", false, Edited(rowsData, "To,", "To,25", "To,26"),
       "for consecutive numbers"},
      {"an order line edited", "a", false, Edited(data, "Order,", "Order,12", "Order,2"), "Order, and a whole number"},
      {"a second Squares line", "a", false, Edited(data, "\r\nSquares,", "\r\nTotal,", "\r\nSquares,1\r\nTotal,"),
       "unexpected 'Squares,1'"},
      {"a range without its seed", "a", false, Edited(data, "\r\nSeed,", "\r\nSeed,1", ""), "Range and Seed together"},
      {"a cell out of range", "a", true, withField(squares, 0, [](const std::string&) { return "99"; }),
       "is outside 1..60"},
      {"a depth that is not the square's", "a", true, withField(squares, 1, [](const std::string&) { return "9"; }),
       "its water is not what the square holds"},
      {"a number twice", "rows", true, withField(rowsSquares, 0, [](const std::string& next) { return next; }),
       "is in it twice"},
      {"something after the squares", "a", true, squares + "max\r\n", "nothing may follow the squares"},
  };
  fs::create_directory(In("x"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    ASSERT_FALSE(c.text.empty()) << "the edit found nothing to change";
    const bool rows = std::string(c.run) == "rows";
    // Only the folder changes: a squares file is matched to its data file by name, so both copies
    // keep the names the run gave them.
    const std::string dataName = In("x/" + fs::path(Data(c.run)).filename().string());
    const std::string squaresName = In("x/" + fs::path(OnlyFileIn(In(c.run), " squares.csv")).filename().string());
    WriteAll(dataName, c.squaresFile ? (rows ? rowsData : data) : c.text);
    WriteAll(squaresName, c.squaresFile ? c.text : (rows ? rowsSquares : squares));
    const auto outcome = Merge("m", {dataName, squaresName});
    EXPECT_EQ(outcome.status, 2) << outcome.out;
    // The message has to name the edited file, not its unchanged partner.
    EXPECT_NE(outcome.err.find(c.squaresFile ? squaresName : dataName), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(In("m")));
    fs::remove(dataName);
    fs::remove(squaresName);
  }
}

TEST_F(MergeTrust, AFileCutShortAtAnyLineIsRefused) {
  // Every line of both files costs one run of the program, and order 5 keeps the grids short.
  Survey(rows5_, "3", "a");
  for (const bool squaresFile : {false, true}) {
    const std::string data = ReadAll(Data("a")), squares = ReadAll(OnlyFileIn(In("a"), " squares.csv"));
    const std::string& whole = squaresFile ? squares : data;
    fs::create_directories(In("cut"));
    const std::string dataName = In("cut/t data.csv"), squaresName = In("cut/t squares.csv");
    // Stepping 2 past each line end gives every beginning of the file that ends with a whole line.
    // No line is broken, so the refusal has to come from noticing what is absent.
    for (size_t end = whole.find("\r\n"); end != std::string::npos; end = whole.find("\r\n", end + 2)) {
      const std::string cut = whole.substr(0, end + 2);
      // The last beginning is the complete file, which would merge.
      if (cut == whole) break;
      // Without its last two lines the data file is one of a run that did
      // not name its squares: whole, and merged as such.
      if (!squaresFile && cut.ends_with("\r\nLake,0\r\n")) continue;
      SCOPED_TRACE((squaresFile ? "squares file to byte " : "data file to byte ") + std::to_string(cut.size()));
      WriteAll(dataName, squaresFile ? data : cut);
      WriteAll(squaresName, squaresFile ? cut : squares);
      const auto outcome = Merge("m", {dataName, squaresName});
      EXPECT_EQ(outcome.status, 2) << outcome.out;
      EXPECT_FALSE(fs::exists(In("m")));
    }
  }
}

TEST_F(MergeTrust, OnlyRegularFilesAreRead) {
  Survey(random12_, "1", "a");
  fs::create_directory(In("odd"));
  // Opening a FIFO to read waits for a writer, and none ever comes here, so the kind of file has
  // to be checked before it is opened or the test would hang.
  ASSERT_EQ(mkfifo(In("odd/fifo data.csv").c_str(), 0600), 0);
  // The link leads to a device that yields bytes without end; the check has to look at the target
  // and not at the link.
  fs::create_symlink("/dev/zero", In("odd/zero data.csv"));
  fs::create_directory(In("odd/folder data.csv"));
  for (const char* name : {"fifo data.csv", "zero data.csv", "folder data.csv"}) {
    SCOPED_TRACE(name);
    // The first file is a valid one, so only the odd one can be the cause of the refusal.
    const auto outcome = Merge("m", {Data("a"), In(std::string("odd/") + name)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(name), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("not a regular file"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(In("m")));
  }
  // A settings file that is a FIFO or a folder is called what it is.
  for (const char* settings : {"odd/fifo data.csv", "odd"}) {
    const auto outcome = test_support::RunProgram(
        {kTarnquistProgram, "--batch", "--settings", settings, "--out", "never"}, folder_.Path());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("not a regular file"), std::string::npos) << outcome.err;
  }
}

}  // namespace
}  // namespace survey_test
