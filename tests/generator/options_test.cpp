// "Morvane.ini", the options dialog, and the run parameters derived from it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "generator/morvane.h"
#include "runtime/script/scripted_runtime.h"
#include "support.h"
#include "tests/support/child_report.h"

namespace {

using generator::OptionEntries;
using generator_test::ReadAll;
using generator_test::SquareFiles;
using generator_test::WriteSettings;

// Identifiers of the dialog's controls, as Morvane's options table places them.
template <class Member>
constexpr int IdOf(Member OptionEntries::*member, int piece = 0) {
  return dialog::ControlId(generator::kOptionsTable, member, piece);
}
using E = OptionEntries;
// The enumeration is unscoped over int so that an identifier goes straight into Find, Tick and
// SetText. Shown() also counts up from kRandom, so the three pieces of NumbersChoice must keep
// consecutive identifiers.
enum Control : int {
  kRandom = IdOf(&E::NumbersChoice, 0), kDistinct = IdOf(&E::NumbersChoice, 1),
  kConsecutive = IdOf(&E::NumbersChoice, 2),
  kRows = IdOf(&E::MagicChoice, 0), kColumns = IdOf(&E::MagicChoice, 1),
  kDiagonals = IdOf(&E::MagicChoice, 2),
  kOrder = IdOf(&E::OrderEntry), kLow = IdOf(&E::LowEntry), kHigh = IdOf(&E::HighEntry),
  kCount = IdOf(&E::CountEntry),
  kComma = IdOf(&E::SeparatorChoice, 0), kSemicolon = IdOf(&E::SeparatorChoice, 1),
  kSave = IdOf(&E::SaveChoice),
};

// The entries are kept as text, not numbers, because the tests also check how a value is spelled,
// such as "12.5" or "0.0000001". A 0 in `numbers` means that no option was selected, and a 0 in
// `separator` that neither button was.
struct ShownOptions {
  int numbers;  // the option selected, 1..3
  int magic;    // bits of the ticked boxes
  std::string order, low, high, count;
  int separator;
  int save;
};

ShownOptions Shown(const rt::DialogRecord& d) {
  // A control that is not in the dialog reads as -1, and its text as "?", so it shows up as a
  // failed comparison instead of a null dereference.
  auto checked = [&](int id) { return d.Find(id) ? d.Find(id)->checked : -1; };
  auto text = [&](int id) { return d.Find(id) ? d.Find(id)->text : std::string("?"); };
  ShownOptions shown{};
  for (int k = 0; k < 3; ++k) {
    if (checked(kRandom + k) == 1) shown.numbers = k + 1;
  }
  shown.magic = (checked(kRows) == 1 ? 1 : 0) | (checked(kColumns) == 1 ? 2 : 0) |
                (checked(kDiagonals) == 1 ? 4 : 0);
  shown.order = text(kOrder);
  shown.low = text(kLow);
  shown.high = text(kHigh);
  shown.count = text(kCount);
  shown.separator = checked(kComma) == 1 ? 1 : (checked(kSemicolon) == 1 ? 2 : 0);
  shown.save = checked(kSave);
  return shown;
}

void ExpectShown(const ShownOptions& got, const ShownOptions& want, const std::string& where) {
  EXPECT_EQ(got.numbers, want.numbers) << where;
  EXPECT_EQ(got.magic, want.magic) << where;
  EXPECT_EQ(got.order, want.order) << where;
  EXPECT_EQ(got.low, want.low) << where;
  EXPECT_EQ(got.high, want.high) << where;
  EXPECT_EQ(got.count, want.count) << where;
  EXPECT_EQ(got.separator, want.separator) << where;
  EXPECT_EQ(got.save, want.save) << where;
}

// One program start in the current folder; the dialog is answered by `answer`
// (Enter when empty) and the run ends at the idle wait.
struct Start {
  // The program keeps working with this runtime, so `rt` must stay declared before it: members are
  // built in this order and destroyed in reverse.
  rt::ScriptedRuntime rt;
  generator::Morvane program{rt};
  rt::RunOutcome outcome;
  explicit Start(rt::DialogAnswer answer = {}, int windowHeight = 700) {
    rt.SetWindowHeight(windowHeight);
    // Answer and close request must be queued before RunProgram, because the whole run takes place
    // inside this constructor. A test can therefore look at files, boxes and parameters as soon as
    // its Start is declared.
    if (answer) rt.QueueDialogAnswer(std::move(answer));
    rt.QueueClose();
    outcome = rt.RunProgram([&] { program.Main(); });
  }
  const rt::DialogRecord& Dialog() const { return rt.Dialogs().at(0); }
};

// Keeps the run short whatever the options: no squares.
void NoSquares(rt::DialogHandle& d) {
  d.SetText(kCount, "0");
  d.PressButton(1);
}

// Notes what the dialog shows before anything is changed, then runs no squares.
rt::DialogAnswer NoteThenNoSquares(ShownOptions& shown) {
  // `shown` is captured by reference and filled while Start is being constructed, so it must be
  // declared before the Start. The record is read before NoSquares, which would otherwise have put
  // "0" into the count.
  return [&shown](rt::DialogHandle& d) {
    shown = Shown(d.Record());
    NoSquares(d);
  };
}

// Consecutive numbers, every kind of line magic, order 25 with the numbers 1 to 625 (25 * 25), 100
// squares, semicolon, and the save box unticked.
const ShownOptions kDefaults{3, 7, "25", "1", "625", "100", 2, 0};

TEST(MorvaneSettings, DialogShowsTheDefaultsWithoutASettingsFile) {
  // The two heights lie on either side of the font limit: 700 still gets 12 points, 699 gets 10.
  for (int height : {700, 699}) {
    rt::ScopedTempFolder folder;
    ShownOptions shown{};
    Start start(NoteThenNoSquares(shown), height);
    ASSERT_EQ(start.rt.Dialogs().size(), 1u);
    ExpectShown(shown, kDefaults, "no file");
    EXPECT_EQ(start.Dialog().caption, "Square Generator Options   ");
    EXPECT_EQ(start.Dialog().fontFace, "Arial");
    EXPECT_EQ(start.Dialog().fontPoints, height < 700 ? 10 : 12);
    EXPECT_FALSE(rt::FileChannels::Exists("Morvane.ini")) << "nothing saved unless asked";
  }
}

TEST(MorvaneSettings, FilesOfEveryShapeFillWhatTheyHold) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    ShownOptions shown;
  };
  // Lines come in the order numbers, magic, order, low, high, count, separator. A line that is no
  // number ends the reading: with "2", "abc", "40" the choice 2 counts, but the order stays 25,
  // not 40. A choice out of range does not end it: after "1e300" and "8" the order 7.25 is still
  // taken. The byte-order mark is a literal of its own because "\xBF1" would be read as one longer
  // escape.
  const Case cases[] = {
      {"full", {"1", "5", "12", "3", "400", "7", "1"}, {1, 5, "12", "3", "400", "7", 1, 0}},
      {"three lines", {"1", "0", "12"}, {1, 0, "12", "1", "625", "100", 2, 0}},
      {"garbage in line 2", {"2", "abc", "40", "5"}, {2, 7, "25", "1", "625", "100", 2, 0}},
      {"empty", {}, kDefaults},
      {"binary noise", {"\x01\x02\xff", "3"}, kDefaults},
      {"choices out of range", {"1e300", "8", "7.25", "0", "123456", "-3", "0"},
       {3, 0, "7.25", "0", "123456", "-3", 1, 0}},
      {"byte-order mark", {"\xEF\xBB\xBF" "1", "5", "12"}, {1, 5, "12", "1", "625", "100", 2, 0}},
      {"cr line ends", {"1\r5\r12\r3\r400\r7\r1"}, {1, 5, "12", "3", "400", "7", 1, 0}},
      // A line of more than a few kilobytes is a bad value; nothing after it is read.
      {"overlong line", {"1", std::string(5000, ' ') + "5", "12"}, {1, 7, "25", "1", "625", "100", 2, 0}},
      // "nan" is no number: the lines before it count, the rest keep their defaults.
      {"NaN in the order", {"1", "5", "nan", "3"}, {1, 5, "25", "1", "625", "100", 2, 0}},
      {"NaN in a choice", {"nan", "5", "12"}, kDefaults},
  };
  for (const Case& c : cases) {
    rt::ScopedTempFolder folder;
    // For the "empty" case this creates a file of length zero, which is a different start from
    // having no file at all.
    WriteSettings(c.lines);
    const std::string before = ReadAll("Morvane.ini");
    ShownOptions shown{};
    Start start(NoteThenNoSquares(shown));
    ASSERT_EQ(start.rt.Dialogs().size(), 1u) << c.name;
    ExpectShown(shown, c.shown, c.name);
    EXPECT_EQ(ReadAll("Morvane.ini"), before) << c.name << ": loading leaves the file alone";
  }
}

TEST(MorvaneSettings, SavedValuesAreTheEnteredOnesAndComeBackNextStart) {
  rt::ScopedTempFolder folder;
  Start first([](rt::DialogHandle& d) {
    d.Tick(kRandom);
    d.Untick(kRows);
    d.Untick(kColumns);
    d.Untick(kDiagonals);
    d.SetText(kOrder, "1200");
    d.SetText(kLow, "-5");
    // A decimal comma is accepted on entry. The file then holds the value with a point, and the
    // next start shows it that way.
    d.SetText(kHigh, "12,5");
    d.SetText(kCount, "0");
    d.Tick(kComma);
    d.Tick(kSave);
    d.PressButton(1);
  });
  // The file holds what was entered; the run uses the corrected values.
  const std::string saved = ReadAll("Morvane.ini");
  // Seven lines, with none for the save box itself. Order 1200 and low -5 appear as entered
  // although the run cannot use them.
  EXPECT_EQ(saved, "1\r\n0\r\n1200\r\n-5\r\n12.5\r\n0\r\n1\r\n");
  const core::SquareState& s = first.program.Square;
  // Here the corrections show: order 1200 is cut to 1000, low -5 raised to 0 and high 12.5 rounded
  // to 13. The number mode counts from 0, so the first choice gives 0.
  EXPECT_EQ(s.Order, 1000);
  EXPECT_EQ(s.LowNumber, 0);
  EXPECT_EQ(s.HighNumber, 13);
  EXPECT_EQ(s.NumberMode, 0);
  EXPECT_EQ(s.MagicLines, 0);
  EXPECT_EQ(first.program.Run.Separator, ",");

  ShownOptions shown{};
  Start second(NoteThenNoSquares(shown));
  // The dialog must be filled from the entered 1200, not from the 1000 of the first run. The save
  // box is unticked again because its state is not in the file.
  ExpectShown(shown, {1, 0, "1200", "-5", "12.5", "0", 1, 0}, "second start");
  EXPECT_EQ(ReadAll("Morvane.ini"), saved) << "not ticked the second time: not rewritten";
}

TEST(MorvaneSettings, RoundAndTinyValuesAreSavedAndShownInPlainDigits) {
  rt::ScopedTempFolder folder;
  Start first([](rt::DialogHandle& d) {
    d.Tick(kRandom);
    d.SetText(kOrder, "3");
    // These two values would come out as 1e-07 and 6.22e+08 in the usual short floating-point
    // format, and the expected file and dialog allow no exponent.
    d.SetText(kLow, "0.0000001");
    d.SetText(kHigh, "622000000");
    d.SetText(kCount, "-100000");  // no squares
    d.Tick(kSave);
    d.PressButton(1);
  });
  EXPECT_EQ(ReadAll("Morvane.ini"), "1\r\n7\r\n3\r\n0.0000001\r\n622000000\r\n-100000\r\n2\r\n");

  ShownOptions shown{};
  Start second(NoteThenNoSquares(shown));
  ExpectShown(shown, {1, 7, "3", "0.0000001", "622000000", "-100000", 2, 0}, "second start");
}

TEST(MorvaneSettings, CancelAndEscEndTheProgramAndLeaveTheFile) {
  // Each answer ticks the save box first. Otherwise an unchanged file would prove nothing, since a
  // run without the tick does not write it either.
  const std::vector<std::pair<const char*, rt::DialogAnswer>> cases = {
      {"Cancel", [](rt::DialogHandle& d) { d.Tick(kSave); d.SetText(kOrder, "9"); d.PressButton(2); }},
      {"Esc", [](rt::DialogHandle& d) { d.Tick(kSave); d.PressEsc(); }},
      {"close box", [](rt::DialogHandle& d) { d.Tick(kSave); d.PressCloseBox(); }},
  };
  for (const auto& [name, answer] : cases) {
    rt::ScopedTempFolder folder;
    WriteSettings({"1", "0", "12", "3", "400", "7", "1"});
    const std::string before = ReadAll("Morvane.ini");
    Start start(answer);
    EXPECT_EQ(start.outcome.how, rt::RunEnd::EndProgram) << name;
    EXPECT_EQ(ReadAll("Morvane.ini"), before) << name;
    EXPECT_TRUE(SquareFiles().empty()) << name;
    // Order 0 is the state before any parameters are set, so leaving the dialog must end the
    // program before they are derived and stored.
    EXPECT_EQ(start.program.Square.Order, 0) << name << ": no run parameters";
  }
}

TEST(MorvaneSettings, AFileThatCannotBeSavedIsToldAndTheRunGoesOn) {
  const struct { const char* name; void (*make)(); const char* reason; } cases[] = {
      {"a folder", [] { std::filesystem::create_directory("Morvane.ini"); }, "Is a directory"},
      // Opening a FIFO for writing would wait for a reader for ever.
      {"a FIFO", [] { mkfifo("Morvane.ini", 0644); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    rt::ScopedTempFolder folder;
    c.make();
    // The lambda captures nothing and returns all it saw as one string. The case's reason is
    // therefore added outside, where boxes, order and file count are compared in one go.
    const std::string report = test_support::ReportFromChild([] {
      Start start([](rt::DialogHandle& d) {
        d.Tick(kSave);
        NoSquares(d);
      });
      std::string out;
      for (const rt::BoxRecord& box : start.rt.Boxes()) {
        out += "box " + std::to_string(box.icon) + " " + box.lines + " " + box.buttons + "\n";
      }
      // Order 25 and one square file tell that the run continued after the message: a cancelled
      // one has order 0 and no file. The file is there even though the count is 0.
      out += "order " + std::to_string(start.program.Square.Order) + "\n";
      out += "square files " + std::to_string(SquareFiles().size());
      return out;
    });
    EXPECT_EQ(report, "box 3 The options could not be saved.|Morvane.ini|" + std::string(c.reason) +
                          "   OK  \norder 25\nsquare files 1")
        << c.name;
    // The type is checked as well, so that saving cannot get round the obstacle by replacing the
    // folder or FIFO with a regular file.
    EXPECT_EQ(std::filesystem::status("Morvane.ini").type(),
              std::string(c.name) == "a folder" ? std::filesystem::file_type::directory
                                                : std::filesystem::file_type::fifo)
        << c.name << ": left as it was";
  }
}

struct DeriveCase {
  const char* name;
  OptionEntries entries;
  int32_t order, low, high;
  int64_t count;
};

// Magic lines are set to 0, and the separator keeps the default of OptionEntries, since the table
// below checks neither.
OptionEntries Entries(int numbers, double order, double low, double high, double count) {
  OptionEntries e;
  e.NumbersChoice = numbers;
  e.MagicChoice = 0;
  e.OrderEntry = order;
  e.LowEntry = low;
  e.HighEntry = high;
  e.CountEntry = count;
  return e;
}

TEST(MorvaneDerive, CorrectionsAndClampsGiveAValidRun) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Distinct numbers need one value per cell: order 10 from 5 raises high to 5 + 100 - 1 = 104.
  // When low is too large it moves down instead, so order 3 gets the nine values kMax - 8 to kMax.
  // Random numbers from 0 stop at kMax - 1, because 0 to kMax would be 2^31 values, one more than
  // an int32_t range can hold; from 5, kMax itself fits. Halves round up, as 3.5 to 4 and 99.5 to
  // 100.
  const DeriveCase cases[] = {
      {"order 2", Entries(1, 2, 1, 50, 1), 3, 1, 50, 1},
      {"order 3.5", Entries(1, 3.5, 1, 50, 1), 4, 1, 50, 1},
      {"order 1000.4", Entries(1, 1000.4, 1, 50, 1), 1000, 1, 50, 1},
      {"order 1e300", Entries(1, 1e300, 1, 50, 1), 1000, 1, 50, 1},
      {"order -1e300", Entries(1, -1e300, 1, 50, 1), 3, 1, 50, 1},
      {"order NaN", Entries(1, nan, 1, 50, 1), 3, 1, 50, 1},
      {"distinct raises high", Entries(2, 10, 5, 50, 1), 10, 5, 104, 1},
      {"random raises high", Entries(1, 5, 7, 7, 1), 5, 7, 8, 1},
      {"consecutive sets high", Entries(3, 4, 0, 999, 1), 4, 0, 15, 1},
      {"low -5", Entries(1, 5, -5, -20, 1), 5, 0, 1, 1},
      {"low 1e300 consecutive", Entries(3, 1000, 1e300, 0, 1), 1000, kMax - 999999, kMax, 1},
      {"low 2.5e9 distinct", Entries(2, 3, 2.5e9, 0, 1), 3, kMax - 8, kMax, 1},
      {"high 1e300 random", Entries(1, 3, 0, 1e300, 1), 3, 0, kMax - 1, 1},
      {"high 1e300 from 5", Entries(1, 3, 5, 1e300, 1), 3, 5, kMax, 1},
      {"high -1e300 distinct", Entries(2, 1000, 0, -1e300, 1), 1000, 0, 999999, 1},
      {"two billion distinct", Entries(2, 1000, 0, 2e9, 1), 1000, 0, 2000000000, 1},
      {"count 1e300", Entries(1, 3, 1, 9, 1e300), 3, 1, 9, kMax64},
      {"count 9.3e18", Entries(1, 3, 1, 9, 9.3e18), 3, 1, 9, kMax64},
      {"count 9.2e18", Entries(1, 3, 1, 9, 9.2e18), 3, 1, 9, 9200000000000000000},
      {"count 2.5e9", Entries(1, 3, 1, 9, 2.5e9), 3, 1, 9, 2500000000},
      {"count 99.5", Entries(1, 3, 1, 9, 99.5), 3, 1, 9, 100},
      {"count -7", Entries(1, 3, 1, 9, -7), 3, 1, 9, 0},
      {"count -1e300", Entries(1, 3, 1, 9, -1e300), 3, 1, 9, 0},
  };
  for (const DeriveCase& c : cases) {
    const generator::DerivedRun run = generator::Morvane::DeriveRunParameters(c.entries);
    const core::SquareOptions& s = run.Square;
    EXPECT_EQ(s.Order, c.order) << c.name;
    EXPECT_EQ(s.CellCount, c.order * c.order) << c.name;
    EXPECT_EQ(s.LowNumber, c.low) << c.name;
    EXPECT_EQ(s.HighNumber, c.high) << c.name;
    // Computed in 64 bits so that a range that wrapped around in 32 bits could not agree with an
    // expectation that wrapped the same way.
    EXPECT_EQ(int64_t{s.NumberRange}, int64_t{s.HighNumber} - s.LowNumber + 1) << c.name;
    EXPECT_EQ(run.SquareCount, c.count) << c.name;
    EXPECT_EQ(s.NumberMode, c.entries.NumbersChoice - 1) << c.name;
    // The invariants the filling relies on.
    if (s.NumberMode == 0) { EXPECT_GE(s.NumberRange, 2) << c.name; }
    // With fewer values than cells, distinct numbers could not fill the square. Consecutive ones
    // must use up the range exactly, as order 4 from 0 does with 0 to 15.
    if (s.NumberMode == 1) { EXPECT_GE(s.NumberRange, s.CellCount) << c.name; }
    if (s.NumberMode == 2) { EXPECT_EQ(s.NumberRange, s.CellCount) << c.name; }
  }
}

TEST(MorvaneDerive, ChoicesGiveModeLinesAndSeparator) {
  struct Case {
    int numbers, magic, separator;
    int mode, lines;
    const char* text;
  };
  const Case cases[] = {{1, 0, 1, 0, 0, ","}, {2, 5, 2, 1, 5, ";"}, {3, 7, 2, 2, 7, ";"},
                        {3, 2, 1, 2, 2, ","}};
  for (const Case& c : cases) {
    OptionEntries e;
    e.NumbersChoice = c.numbers;
    e.MagicChoice = c.magic;
    e.SeparatorChoice = c.separator;
    const generator::DerivedRun run = generator::Morvane::DeriveRunParameters(e);
    EXPECT_EQ(run.Square.NumberMode, c.mode);
    EXPECT_EQ(run.Square.MagicLines, c.lines);
    EXPECT_EQ(run.Separator, c.text);
  }
}

}  // namespace
