// The histogram a picture is drawn from: built from a finished run, read back
// from the data file that run wrote, broken data files refused with the line
// at fault, the picture's file name, and the picture written beside the data
// file (or its failure told).
#include <filesystem>

#include "survey_test_support.h"

namespace survey_test {
namespace {

// Random numbers, no magic lines, the given result files.
Entry RunOf(const char* order, const char* low, const char* high, const char* count, int files) {
  Entry e = Seeded(1, 0, order, low, high, count);
  e.files = files;
  return e;
}

void ExpectSameHistogram(const survey::HistogramData& a, const survey::HistogramData& b) {
  EXPECT_EQ(a.Order, b.Order);
  EXPECT_EQ(a.NumberMode, b.NumberMode);
  EXPECT_EQ(a.LowNumber, b.LowNumber);
  EXPECT_EQ(a.HighNumber, b.HighNumber);
  EXPECT_EQ(a.MagicLines, b.MagicLines);
  EXPECT_EQ(a.Lake, b.Lake);
  EXPECT_EQ(a.Average, b.Average);
  EXPECT_EQ(a.ClassWidth, b.ClassWidth);
  ASSERT_EQ(a.Classes.size(), b.Classes.size());
  for (size_t i = 0; i < a.Classes.size(); ++i) {
    EXPECT_EQ(a.Classes[i].Label, b.Classes[i].Label) << "class " << i;
    EXPECT_EQ(a.Classes[i].Count, b.Classes[i].Count) << "class " << i;
  }
}

struct PictureCall {
  survey::HistogramData histogram;
  std::string path;
};

class HistogramOfRun : public SurveyFlow {
 protected:
  // Records what the program hands to the picture writer, answering `result`.
  void RecordPictures(bool result, std::string reason = {}) {
    Program().PictureWriter = [this, result, reason](const survey::HistogramData& h,
                                                     const std::string& path, std::string& png,
                                                     std::string& why) {
      png = "picture";
      calls_.push_back({h, path});
      why = reason;
      return result;
    };
  }
  std::vector<PictureCall> calls_;
};

// Width 1 (order 5, 0..9) and width 5 (order 15, 1..225), a one-square run: the
// classes read back from the data file are those of the run, the total of the
// counts is the number of squares, and the picture goes beside the data file.
TEST_F(HistogramOfRun, DataFileReadsBackAsTheRunsHistogram) {
  struct Case {
    Entry entry;
    int64_t width;
  };
  Entry magic = RunOf("6", "1", "0", "40", 2);
  magic.numbers = 3;
  magic.magic = 5;
  Entry lake = RunOf("9", "1", "0", "20", 2);
  lake.numbers = 3;
  lake.lake = true;
  for (const Case& c : {Case{RunOf("5", "0", "9", "300", 2), 1}, Case{RunOf("15", "1", "225", "200", 3), 5},
                        Case{RunOf("7", "5", "50", "1", 2), 1}, Case{magic, 1}, Case{lake, 1}}) {
    Fresh();
    calls_.clear();
    RecordPictures(true);
    ASSERT_EQ(Start(c.entry).reason, rt::kReasonWaitEvent);
    const survey::Tarnquist& p = Program();
    std::string error;
    const std::optional<survey::HistogramData> read = formats::ReadHistogramData(p.Run.DataFileName, error);
    ASSERT_TRUE(read) << error;
    ExpectSameHistogram(*read, p.RunHistogram());
    EXPECT_EQ(read->ClassWidth, c.width);
    EXPECT_EQ(read->SquareCount(), p.Run.SquaresDone);
    ASSERT_GE(read->Classes.size(), 1u);
    EXPECT_LE(read->Classes.front().Label, p.Run.MinRetention + 1);
    EXPECT_GE(read->Classes.back().Label + read->ClassWidth, p.Run.MaxRetention + 1);

    ASSERT_EQ(calls_.size(), 1u);
    ExpectSameHistogram(calls_[0].histogram, *read);
    const std::string& data = p.Run.DataFileName;
    EXPECT_EQ(calls_[0].path, data.substr(0, data.size() - std::string("data.csv").size()) + "histogram.png");
  }
}

TEST_F(HistogramOfRun, NoPictureWithoutADataFile) {
  RecordPictures(true);
  Start(RunOf("5", "0", "9", "20", 1));  // squares file only
  EXPECT_TRUE(calls_.empty());
}

TEST_F(HistogramOfRun, PictureThatCannotBeWrittenIsToldWithItsNameAndReason) {
  RecordPictures(false, "No space left on device");
  Start(RunOf("5", "0", "9", "20", 3));
  ASSERT_EQ(calls_.size(), 1u);
  bool told = false;
  for (const rt::BoxRecord& alert : Rt().Boxes()) {
    if (alert.lines.find(calls_[0].path) != std::string::npos &&
        alert.lines.find("No space left on device") != std::string::npos)
      told = true;
  }
  EXPECT_TRUE(told);
  // The data and squares files are still there.
  EXPECT_TRUE(std::filesystem::exists(Program().Run.DataFileName));
  EXPECT_TRUE(std::filesystem::exists(Program().Run.SquaresFileName));
}

constexpr const char* kGoodFile =
    "Order,5\r\nNumbers,random\r\nFrom,0\r\nTo,9\r\nMagic,Rows\r\nMagic,Diagonals\r\n\r\n"
    "Water,Squares,Average,12.5\r\n\r\n10,1\r\n11,0\r\n12,4\r\n13,2\r\n";

TEST(HistogramDataFile, ReadsParametersAverageAndClasses) {
  std::string error;
  const std::optional<survey::HistogramData> h = formats::ParseHistogramData(kGoodFile, error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->Order, 5);
  EXPECT_EQ(h->LowNumber, 0);
  EXPECT_EQ(h->HighNumber, 9);
  EXPECT_EQ(h->MagicLines, 5);
  EXPECT_EQ(h->Average, 12.5);
  EXPECT_EQ(h->KindText(), "5x5, random numbers from 0 to 9, magic rows and diagonals");
  ASSERT_EQ(h->Classes.size(), 4u);
  EXPECT_EQ(h->Classes[2].Label, 12);
  EXPECT_EQ(h->Classes[2].Count, 4);
  EXPECT_EQ(h->SquareCount(), 7);

  // Plain "\n" line ends, and a later block after an empty line, read the
  // same; the block's lake line reaches the kind.
  std::string unix = rt::ReplaceAll(kGoodFile, "\r\n", "\n") + "\nSquares,7\nLake,1\n";
  const std::optional<survey::HistogramData> again = formats::ParseHistogramData(unix, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->Classes.size(), 4u);
  EXPECT_EQ(again->KindText(), "5x5, random numbers from 0 to 9, magic rows and diagonals, with a lake");
}

TEST(HistogramDataFile, BrokenFilesNameTheLineAndWhatWasExpected) {
  struct Case {
    std::string find, replace;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"Order,5", "Order,2", "line 1: expected Order, and a whole number from 3 to 250"},
      {"Order,5", "Ordre,5", "line 1: expected Order"},
      {"Numbers,random", "Numbers,odd", "line 2: expected Numbers, and random, distinct or consecutive"},
      {"From,0", "From,zero", "line 3: expected From"},
      {"To,9", "To,-1", "line 4: expected To, and a whole number not below From"},
      {"Magic,Rows", "Magic,Squares", "line 5: expected Magic, and Rows, Columns or Diagonals"},
      {"Diagonals\r\n\r\n", "Diagonals\r\n", "line 7: expected an empty line after the parameters"},
      {"Average,12.5", "Average,", "line 8: expected Water,Squares,Average, and a number"},
      {"12,4", "12,four", "line 12: expected a class"},
      {"12,4", "12,-4", "line 12: expected a class"},
      {"12,4", "14,4", "line 12: expected the class label 12 (classes of width 1 in order)"},
      {"11,0", std::string("11\0,\xff", 5), "line 11: expected a class"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replace);
    std::string text = kGoodFile;
    text.replace(text.find(c.find), c.find.size(), c.replace);
    std::string error;
    EXPECT_FALSE(formats::ParseHistogramData(text, error));
    EXPECT_EQ(error.substr(0, c.message.size()), c.message);
  }
  std::string error;
  EXPECT_FALSE(formats::ParseHistogramData("", error));
  EXPECT_EQ(error.substr(0, 7), "line 1:");
  EXPECT_FALSE(formats::ReadHistogramData("/nonexistent/x data.csv", error));
  EXPECT_EQ(error, "no such file");
  EXPECT_FALSE(formats::ReadHistogramData("/tmp", error));
  EXPECT_EQ(error, "not a regular file");
}

TEST(HistogramDataFile, PictureNameReplacesTheWordData) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"RN-N 15x15 from 1 to 225 at 2026-12-18-14-05-09 data.csv",
       "RN-N 15x15 from 1 to 225 at 2026-12-18-14-05-09 histogram.png"},
      {"out/run data.csv", "out/run histogram.png"},
      {"data.csv", "histogram.png"},
      {"merged.csv", "merged histogram.png"},
      {"metadata.csv", "metadata histogram.png"},
      {"a.b/survey", "a.b/survey histogram.png"},
  };
  for (const auto& [data, picture] : names) EXPECT_EQ(survey::HistogramPictureName(data), picture) << data;
}

}  // namespace
}  // namespace survey_test
