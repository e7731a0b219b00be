// Options dialog, "Retention.ini" and the derivation of the run parameters.
#include <cmath>
#include <limits>

#include <sys/stat.h>

#include <filesystem>

#include "survey_test_support.h"
#include "tests/support/child_report.h"

namespace survey_test {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Expects the recorded options dialog to show exactly these working values.
void ExpectDialogShows(const rt::DialogRecord& d, const survey::SurveyOptions& o) {
  for (int choice = 1; choice <= 3; ++choice) {
    ASSERT_NE(d.Find(kNumbersOption + choice), nullptr);
    EXPECT_EQ(d.Find(kNumbersOption + choice)->checked, choice == o.NumbersChoice ? 1 : 0)
        << "numbers option " << choice;
  }
  const std::pair<int, int> boxes[] = {
      {kMagicRows, o.MagicChoice & 1},        {kMagicColumns, (o.MagicChoice >> 1) & 1},
      {kMagicDiagonals, (o.MagicChoice >> 2) & 1}, {kLakeBox, o.LakeChoice & 1},
      {kShowMinima, o.ShowChoice & 1},        {kShowMaxima, (o.ShowChoice >> 1) & 1},
      {kFilesSquares, o.FilesChoice & 1},     {kFilesData, (o.FilesChoice >> 1) & 1},
      {kSaveBox, 0}};
  for (const auto& [id, state] : boxes) {
    ASSERT_NE(d.Find(id), nullptr) << id;
    EXPECT_EQ(d.Find(id)->checked, state) << "check box " << id;
  }
  const std::pair<int, double> fields[] = {{kOrderField, o.OrderEntry},
                                           {kLowField, o.LowEntry},
                                           {kHighField, o.HighEntry},
                                           {kCountField, o.CountEntry}};
  for (const auto& [id, value] : fields) {
    ASSERT_NE(d.Find(id), nullptr) << id;
    const std::optional<double> shown = rt::TextValue(d.Find(id)->text);
    ASSERT_TRUE(shown.has_value()) << "field " << id << " shows '" << d.Find(id)->text << "'";
    EXPECT_EQ(*shown, value) << "field " << id;
  }
}

using OptionsFlow = SurveyFlow;

TEST_F(OptionsFlow, NoSettingsFileShowsTheDefaultsInTheNamedDialog) {
  Entry cancel;
  cancel.button = 2;
  Start(cancel);
  ASSERT_EQ(Rt().Dialogs().size(), 1u);
  const rt::DialogRecord& d = Rt().Dialogs()[0];
  EXPECT_EQ(d.caption, "Water Retention Options   ");
  EXPECT_EQ(d.fontFace, "Arial");
  EXPECT_EQ(d.fontPoints, 12);
  EXPECT_EQ(d.fontSwitch1, 1);
  EXPECT_EQ(d.fontSwitch2, 0);
  ExpectDialogShows(d, survey::SurveyOptions{});
  // The labels of the eleven items, in order.
  const char* labels[] = {"Numbers?",        "Magic?",           "Lake?",
                          "Order:",          "Lowest number:",   "Highest number:",
                          "How many squares?", "Show squares?",  "Create files?",
                          "Save options?"};
  const int entries[] = {1, 4, 7, 8, 9, 10, 11, 12, 14, 16};
  for (size_t i = 0; i < std::size(entries); ++i) {
    const rt::ControlRecord* label = d.Find("D_L", entries[i]);
    ASSERT_NE(label, nullptr) << labels[i];
    EXPECT_EQ(label->definition.caption, labels[i]);
  }
  ASSERT_NE(d.Find("D_Cmd", 1), nullptr);
  EXPECT_EQ(d.Find("D_Cmd", 1)->definition.caption, "Ok");
  EXPECT_EQ(d.Find("D_Cmd", 2)->definition.caption, "Cancel");
  EXPECT_EQ(d.defaultButton, 101);
}

TEST_F(OptionsFlow, SmallWindowGivesTheSmallerDialogFont) {
  Rt().SetWindowHeight(699);
  Entry cancel;
  cancel.button = 2;
  Start(cancel);
  ASSERT_EQ(Rt().Dialogs().size(), 1u);
  EXPECT_EQ(Rt().Dialogs()[0].fontPoints, 10);
}

TEST_F(OptionsFlow, DefaultsRunOrderFifteenWithConsecutiveNumbers) {
  Entry entry;
  entry.count = "3";
  Start(entry);
  const core::SquareState& s = Program().Square;
  EXPECT_EQ(s.Order, 15);
  EXPECT_EQ(s.NumberMode, 2);
  EXPECT_EQ(s.LowNumber, 1);
  EXPECT_EQ(s.HighNumber, 225);
  EXPECT_EQ(s.MagicLines, 0);
  EXPECT_EQ(s.LakeFlag, 0);
  EXPECT_EQ(Program().Params.ShowSquares, 2);
  EXPECT_EQ(Program().Params.CreateFiles, 0);
  EXPECT_FALSE(Rt().FileExists("Retention.ini"));
}

TEST_F(OptionsFlow, SavedFileHoldsTheValuesAsEnteredAndComesBackNextStart) {
  Entry entry;
  entry.numbers = 2;
  entry.magic = 5;
  entry.order = "300";
  entry.low = "2.5";
  entry.high = "1 000";
  entry.count = "4";
  entry.show = 1;
  entry.files = 2;
  entry.save = true;
  Start(entry);
  // The run uses the corrected values ...
  EXPECT_EQ(Program().Square.Order, 250);
  EXPECT_EQ(Program().Square.LowNumber, 2);  // 2.5 to the even neighbour
  // ... the file keeps what was entered, one value per line.
  const std::vector<std::string> lines = ReadLines("Retention.ini");
  const double expected[] = {2, 5, 0, 300, 2.5, 1000, 4, 1, 2};
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(rt::TextValue(lines[i]), expected[i]) << "line " << i + 1 << ": " << lines[i];
  }

  Fresh();
  Entry cancel;
  cancel.button = 2;
  Start(cancel);
  ASSERT_EQ(Rt().Dialogs().size(), 1u);
  survey::SurveyOptions shown;
  shown.NumbersChoice = 2;
  shown.MagicChoice = 5;
  shown.OrderEntry = 300;
  shown.LowEntry = 2.5;
  shown.HighEntry = 1000;
  shown.CountEntry = 4;
  shown.ShowChoice = 1;
  shown.FilesChoice = 2;
  ExpectDialogShows(Rt().Dialogs()[0], shown);  // "Save options?" unchecked again
}

TEST_F(OptionsFlow, RoundAndTinyValuesAreSavedAndShownInPlainDigits) {
  Entry entry;
  entry.order = "3";
  entry.low = "0.0000001";
  entry.high = "2000000000";
  entry.count = "100000";
  entry.show = 0;
  entry.save = true;
  Start(entry);
  EXPECT_EQ(ReadLines("Retention.ini"),
            (std::vector<std::string>{"3", "0", "0", "3", "0.0000001", "2000000000", "100000", "0",
                                      "0"}));

  Fresh();
  Entry cancel;
  cancel.button = 2;
  Start(cancel);
  ASSERT_EQ(Rt().Dialogs().size(), 1u);
  const rt::DialogRecord& d = Rt().Dialogs()[0];
  EXPECT_EQ(d.Find(kLowField)->text, "0.0000001");
  EXPECT_EQ(d.Find(kHighField)->text, "2000000000");
  EXPECT_EQ(d.Find(kCountField)->text, "100000");
}

struct FileCase {
  const char* name;
  std::string content;
  survey::SurveyOptions shown;
};

// The defaults with these lines of the settings file (from 1) changed.
survey::SurveyOptions With(std::initializer_list<std::pair<int, double>> changes) {
  survey::SurveyOptions o;
  std::vector<double> lines = dialog::StoredValues(survey::kOptionsTable, o);
  for (const auto& [line, value] : changes) lines.at(static_cast<size_t>(line - 1)) = value;
  dialog::SetStoredValues(survey::kOptionsTable, lines, o);
  return o;
}

class SettingsFileCases : public SurveyFlow, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileCases, DialogShowsWhatTheFileGaveAndDefaultsForTheRest) {
  WriteAll("Retention.ini", GetParam().content);
  Entry cancel;
  cancel.button = 2;
  Start(cancel);
  ASSERT_EQ(Rt().Dialogs().size(), 1u);
  ExpectDialogShows(Rt().Dialogs()[0], GetParam().shown);
  EXPECT_EQ(ReadAll("Retention.ini"), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileCases,
    ::testing::Values(
        FileCase{"ThreeLines", "1\r\n7\r\n1\r\n", With({{1, 1}, {2, 7}, {3, 1}})},
        FileCase{"AllNine", "2\r\n3\r\n0\r\n12.5\r\n-4\r\n77\r\n123456\r\n1\r\n3\r\n",
                 With({{1, 2}, {2, 3}, {4, 12.5}, {5, -4}, {6, 77}, {7, 123456}, {8, 1}, {9, 3}})},
        FileCase{"GarbageOnLineTwo", "2\r\nabc\r\n1\r\n20\r\n", With({{1, 2}})},
        FileCase{"NanOnLineFour", "1\r\n0\r\n0\r\nnan\r\n5\r\n", With({{1, 1}})},
        FileCase{"BinaryGarbage", "\x01\x02\xff\xfe junk\r\n", With({})},
        FileCase{"EmptyFile", "", With({})},
        // A choice far outside int32 shows as the nearest valid one.
        FileCase{"HugeChoice", "1e300\r\n0\r\n0\r\n1e300\r\n", With({{1, 3}, {4, 1e300}})},
        FileCase{"NegativeChoice", "-1e300\r\n", With({{1, 1}})},
        // The text a byte-order mark and CR-only line ends carry.
        FileCase{"ByteOrderMark", "\xEF\xBB\xBF" "1\r\n7\r\n1\r\n", With({{1, 1}, {2, 7}, {3, 1}})},
        FileCase{"CrLineEnds", "2\r3\r0\r12.5\r-4\r77\r123456\r1\r3\r",
                 With({{1, 2}, {2, 3}, {4, 12.5}, {5, -4}, {6, 77}, {7, 123456}, {8, 1}, {9, 3}})},
        // A line of more than a few kilobytes is a bad value; nothing after it is read.
        FileCase{"OverlongLine", "2\r\n" + std::string(5000, ' ') + "3\r\n0\r\n", With({{1, 2}})}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(OptionsFlow, AFileThatCannotBeSavedIsToldAndTheRunStarts) {
  const struct { const char* name; void (*make)(); const char* reason; } cases[] = {
      {"a folder", [] { std::filesystem::create_directory("Retention.ini"); }, "Is a directory"},
      // Opening a FIFO for writing would wait for a reader for ever.
      {"a FIFO", [] { mkfifo("Retention.ini", 0644); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("Retention.ini");
    c.make();
    const std::string report = test_support::ReportFromChild([this] {
      Fresh();
      Entry e;
      e.count = "3";
      e.save = true;
      const rt::RunOutcome out = Start(e);
      std::string said;
      for (const rt::BoxRecord& box : Rt().Boxes()) {
        said += "box " + std::to_string(box.icon) + " " + box.lines + " " + box.buttons + "\n";
      }
      return said + out.reason + ", squares " + std::to_string(Program().Run.SquaresDone);
    });
    EXPECT_EQ(report, "box 3 The options could not be saved.|Retention.ini|" + std::string(c.reason) +
                          " OK\n" + std::string(rt::kReasonWaitEvent) + ", squares 3");
    EXPECT_FALSE(std::filesystem::is_regular_file("Retention.ini")) << "left as it was";
  }
}

TEST_F(OptionsFlow, CancelAndEscEndTheProgramAndLeaveTheFileAlone) {
  const std::string content = "1\r\n0\r\n0\r\n7\r\n1\r\n50\r\n99\r\n2\r\n0\r\n";
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancel");
    Fresh();
    WriteAll("Retention.ini", content);
    Rt().QueueDialogAnswer([esc](rt::DialogHandle& d) {
      d.SetText(kOrderField, "5");
      d.Tick(kSaveBox);
      if (esc) d.PressEsc(); else d.PressButton(2);
    });
    const rt::RunOutcome out = Rt().RunProgram([this] { Program().Main(); });
    EXPECT_EQ(out.how, rt::RunEnd::EndProgram);
    EXPECT_EQ(ReadAll("Retention.ini"), content);
    EXPECT_FALSE(ScreenHas(" Order"));  // no run was prepared
    EXPECT_TRUE(ScreenHas(" Squares with random number arrangements"));
  }
}

// ---- derivation of the run parameters -------------------------------------------

struct DeriveCase {
  const char* name;
  survey::SurveyOptions in;
  int32_t order, mode, low, high;
};

survey::SurveyOptions Opt(int numbers, int magic, int lake, double order, double low, double high) {
  survey::SurveyOptions o;
  o.NumbersChoice = numbers;
  o.MagicChoice = magic;
  o.LakeChoice = lake;
  o.OrderEntry = order;
  o.LowEntry = low;
  o.HighEntry = high;
  return o;
}

class DeriveCases : public SurveyFlow, public ::testing::WithParamInterface<DeriveCase> {};

TEST_P(DeriveCases, CorrectsTheValuesInTheirOrder) {
  const DeriveCase& c = GetParam();
  const survey::DerivedRun run = survey::Tarnquist::DeriveRunParameters(c.in);
  const core::SquareOptions& s = run.Square;
  EXPECT_EQ(s.Order, c.order);
  EXPECT_EQ(s.CellCount, c.order * c.order);
  EXPECT_EQ(s.NumberMode, c.mode);
  EXPECT_EQ(s.LowNumber, c.low);
  EXPECT_EQ(s.HighNumber, c.high);
  EXPECT_EQ(int64_t{s.NumberRange}, int64_t{c.high} - c.low + 1);
}

const int32_t kMax = std::numeric_limits<int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Rules, DeriveCases,
    ::testing::Values(
        DeriveCase{"Defaults", Opt(3, 0, 0, 15, 1, 225), 15, 2, 1, 225},
        DeriveCase{"OrderHalfGoesToEvenThenThree", Opt(3, 0, 0, 2.5, 1, 0), 3, 2, 1, 9},
        DeriveCase{"Order250Point4", Opt(3, 0, 0, 250.4, 1, 0), 250, 2, 1, 62500},
        DeriveCase{"Order1000", Opt(3, 0, 0, 1000, 1, 0), 250, 2, 1, 62500},
        DeriveCase{"OrderZeroFromNoNumber", Opt(3, 0, 0, 0, 1, 0), 3, 2, 1, 9},
        DeriveCase{"LakeAllLinesOrder5", Opt(1, 7, 1, 5, 1, 3), 9, 2, 1, 81},
        DeriveCase{"LakeRowsOrder5", Opt(1, 1, 1, 5, 1, 3), 5, 2, 1, 25},
        DeriveCase{"LakeAllLinesOrder12", Opt(3, 7, 1, 12, 1, 3), 12, 2, 1, 144},
        DeriveCase{"DistinctRaisedToCellCount", Opt(2, 0, 0, 10, 1, 50), 10, 1, 1, 100},
        DeriveCase{"DistinctKeepsWiderRange", Opt(2, 0, 0, 10, 1, 5000), 10, 1, 1, 5000},
        DeriveCase{"RandomAtLeastLowPlusOne", Opt(1, 0, 0, 4, 7, 3), 4, 0, 7, 8},
        DeriveCase{"ConsecutiveNegativeLow", Opt(3, 0, 0, 4, -5, 99), 4, 2, 0, 15},
        // Values a person can type that do not fit the run's integers.
        DeriveCase{"OrderHuge", Opt(3, 0, 0, 1e300, 1, 0), 250, 2, 1, 62500},
        DeriveCase{"OrderMinusHuge", Opt(3, 0, 0, -1e300, 1, 0), 3, 2, 1, 9},
        DeriveCase{"Order2point5e9", Opt(3, 0, 0, 2.5e9, 1, 0), 250, 2, 1, 62500},
        DeriveCase{"OrderNaN", Opt(3, 0, 0, std::nan(""), 1, 0), 3, 2, 1, 9},
        DeriveCase{"LowHugeConsecutive", Opt(3, 0, 0, 15, 1e300, 0), 15, 2, kMax - 224, kMax},
        DeriveCase{"Low2point5e9Distinct", Opt(2, 0, 0, 15, 2.5e9, 0), 15, 1, kMax - 224, kMax},
        DeriveCase{"LowHugeRandom", Opt(1, 0, 0, 15, 1e300, 0), 15, 0, kMax - 1, kMax},
        DeriveCase{"LowMinusHuge", Opt(3, 0, 0, 15, -1e300, 0), 15, 2, 0, 224},
        DeriveCase{"HighHugeRandom", Opt(1, 0, 0, 15, 0, 1e300), 15, 0, 0, kMax - 1},
        DeriveCase{"High2point5e9Random", Opt(1, 0, 0, 15, 5, 2.5e9), 15, 0, 5, kMax},
        DeriveCase{"HighMinusHugeRandom", Opt(1, 0, 0, 15, 5, -1e300), 15, 0, 5, 6},
        DeriveCase{"HighHugeDistinct", Opt(2, 0, 0, 15, 1, 1e300), 15, 1, 1, kMax},
        DeriveCase{"HighMinusHugeDistinct", Opt(2, 0, 0, 15, 1, -1e300), 15, 1, 1, 225},
        DeriveCase{"HighHugeConsecutive", Opt(3, 0, 0, 15, 1, 1e300), 15, 2, 1, 225},
        DeriveCase{"AllHugeOrder250", Opt(2, 0, 0, 1e300, 1e300, 1e300), 250, 1, kMax - 62499, kMax}),
    [](const auto& test) { return std::string(test.param.name); });

struct CountCase {
  double entry;
  int64_t count;
};

TEST_F(OptionsFlow, CountOfSquaresIsRoundedAndKeptInsideInt64) {
  const int64_t top = std::numeric_limits<int64_t>::max() - 1023;
  const CountCase cases[] = {{10000, 10000},   {2.5, 2},        {3.5, 4},
                             {-7.4, 0},        {2.5e9, 2500000000}, {1e300, top},
                             {-1e300, 0},      {std::nan(""), 0}, {9.3e18, top}};
  for (const CountCase& c : cases) {
    survey::SurveyOptions o;
    o.CountEntry = c.entry;
    EXPECT_EQ(survey::Tarnquist::DeriveRunParameters(o).SquareCount, c.count) << c.entry;
  }
}

TEST_F(OptionsFlow, NegativeCountMakesNoSquaresShownAsZero) {
  for (const char* count : {"-9223372036854774784", "-1"}) {
    SCOPED_TRACE(count);
    Fresh();
    Entry e;
    e.count = count;
    e.files = 2;
    EXPECT_EQ(Start(e).reason, rt::kReasonWaitEvent);
    EXPECT_EQ(Row(4), " Number of squares: 0 ");
    EXPECT_EQ(Program().Run.SquaresDone, 0);
  }
}

// Every clamped value also makes a run that works to the end, files included.
struct ClampRun {
  const char* name;
  Entry entry;
};

Entry ClampEntry(int numbers, const char* order, const char* low, const char* high) {
  Entry e;
  e.numbers = numbers;
  e.order = order;
  e.low = low;
  e.high = high;
  e.count = "2";
  e.show = 3;
  e.files = 3;
  return e;
}

class ClampRuns : public SurveyFlow, public ::testing::WithParamInterface<ClampRun> {};

TEST_P(ClampRuns, RunEndsWithBothFilesAndTheDerivedRange) {
  const rt::RunOutcome out = Start(GetParam().entry);
  EXPECT_EQ(out.reason, rt::kReasonWaitEvent);  // finished and waiting for the close
  EXPECT_TRUE(ScreenHas("  ** Done **"));
  EXPECT_TRUE(Rt().Boxes().empty());
  const core::SquareState& s = Program().Square;
  EXPECT_GE(s.LowNumber, 0);
  EXPECT_GT(s.HighNumber, s.LowNumber);
  EXPECT_LE(int64_t{s.LowNumber} + (s.NumberMode == 0 ? 1 : s.CellCount - 1), kInt32Max);
  const std::vector<std::string> data = FilesEndingIn(" data.csv");
  const std::vector<std::string> squares = FilesEndingIn(" squares.csv");
  ASSERT_EQ(data.size(), 1u);
  ASSERT_EQ(squares.size(), 1u);
  const std::vector<std::string> lines = ReadLines(squares[0]);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Order," + rt::IntText(s.Order));
  EXPECT_EQ(lines[2], "From," + rt::IntText(s.LowNumber));
  EXPECT_EQ(lines[3], "To," + rt::IntText(s.HighNumber));
  // Every written cell lies in the derived range.
  const int n = s.Order;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != "max" && lines[i] != "min") continue;
    for (int r = 0; r < n; ++r) {
      std::stringstream row(lines[i + 2 + r]);
      std::string field;
      std::getline(row, field, ',');  // the leading blank field
      for (int c = 0; c < n; ++c) {
        ASSERT_TRUE(std::getline(row, field, ','));
        const int64_t v = std::stoll(field);
        EXPECT_GE(v, s.LowNumber);
        EXPECT_LE(v, s.HighNumber);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Extremes, ClampRuns,
    ::testing::Values(ClampRun{"OrderHuge", ClampEntry(3, "1e300", "1", "225")},
                      ClampRun{"OrderMinusHuge", ClampEntry(3, "-1e300", "1", "225")},
                      ClampRun{"LowHuge", ClampEntry(3, "15", "1e300", "225")},
                      ClampRun{"LowMinusHuge", ClampEntry(2, "15", "-1e300", "225")},
                      ClampRun{"Low2point5e9Random", ClampEntry(1, "15", "2.5e9", "2.5e9")},
                      ClampRun{"HighHugeRandom", ClampEntry(1, "15", "0", "1e300")},
                      ClampRun{"HighHugeDistinct", ClampEntry(2, "20", "1", "1e300")},
                      ClampRun{"HighMinusHuge", ClampEntry(1, "15", "1", "-1e300")}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(OptionsFlow, HugeCountsStartARunThatEscStops) {
  const std::pair<const char*, std::string> cases[] = {
      {"1e300", rt::IntText(std::numeric_limits<int64_t>::max() - 1023)},
      {"2.5e9", "2500000000"}};
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text);
    Fresh();
    Entry e;
    e.order = "3";
    e.count = text;
    e.files = 3;
    Rt().QueueBoxAnswer(1);  // Exit
    const rt::RunOutcome out = StartThen(e, [this] { Rt().QueueKey(rt::kEscKey, RunCall(50)); });
    EXPECT_EQ(out.how, rt::RunEnd::EndProgram);
    EXPECT_EQ(Row(4), " Number of squares: " + shown + " ");
    EXPECT_GT(Program().Run.SquaresDone, 1000);
    EXPECT_TRUE(FilesEndingIn(".csv").empty());
  }
}

}  // namespace
}  // namespace survey_test
