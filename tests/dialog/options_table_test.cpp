// The options table engine: rounding, the settings file read and written
// through a table, the strict batch check, and control lookups that match the
// dialog the engine builds.
#include "dialog/options_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>

#include "dialog/options_flow.h"
#include "dialog/shared_rows.h"
#include "runtime/script/scripted_runtime.h"

namespace {

// A choice, a real, a bit set, and the two rows that are never stored.
struct Fixture {
  // Each default differs from the values the files in the load test carry, so a field that still
  // holds 2, 1.5 or 1 was not assigned from a line. BitsChoice 1 is x alone; y adds 2.
  int32_t KindChoice = 2, BitsChoice = 1;
  double SizeEntry = 1.5;
  int32_t SaveChoice = 0, ButtonChoice = 1;
};

// Row order is line order in the settings file: Kind, Size, Bits. The bounds in the braces do not
// limit LoadSettings, as a Kind line of 1e300 loads as the largest int32_t although the row says 1
// to 3.
constexpr dialog::OptionRow<Fixture> kRows[] = {
    dialog::OptionGroup("Kind?|a|b|c", &Fixture::KindChoice, {"the kind", 1, 3, true}),
    dialog::NumberField("Size:", &Fixture::SizeEntry, {"the size", 0, 10, false}),
    dialog::CheckGroup("Bits?|x|y", &Fixture::BitsChoice, {"the bits", 0, 3, true}),
    dialog::SaveRow<Fixture>(),
    dialog::ButtonsRow<Fixture>(),
};

// The tests write and read this same relative file name themselves, so a change here has to be
// made there too.
constexpr dialog::OptionsTable<Fixture> kTable{
    .title = "Fixture Options", .settingsFile = "Fixture.ini", .rows = kRows};

TEST(RoundClamped, HalvesFollowTheRoundingAndEveryRealMapsIntoTheBounds) {
  using dialog::Rounding;
  // No double equals this bound: the nearest one is 2^63, one past it. Casting a real that large
  // to int64_t would be undefined, which is why 9.3e18 must stop at kTop while 9.2e18 still comes
  // back exactly.
  constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
  constexpr int64_t kBottom = std::numeric_limits<int64_t>::min();
  const double inf = std::numeric_limits<double>::infinity();
  // Rounding comes before the bounds: 2.5 in 3 to 250 goes to 2 by half-to-even, then up to 3. NaN
  // gives 0 where the bounds allow it, otherwise the bound nearest to 0, here 3.
  const struct {
    double value;
    int64_t lo, hi;
    int64_t even, away;
  } cases[] = {
      {2.5, 0, 100, 2, 3},         {3.5, 0, 100, 4, 4},       {-2.5, -100, 100, -2, -3},
      {2.4, 0, 100, 2, 2},         {2.5, 3, 250, 3, 3},       {1000.4, 3, 1000, 1000, 1000},
      {std::nan(""), 3, 250, 3, 3}, {std::nan(""), -5, 5, 0, 0}, {1e300, 0, kTop, kTop, kTop},
      {-inf, kBottom, 0, kBottom, kBottom}, {9.3e18, 0, kTop, kTop, kTop},
      {9.2e18, 0, kTop, 9200000000000000000, 9200000000000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog::RoundClamped(c.value, c.lo, c.hi, Rounding::HalfToEven), c.even) << c.value;
    EXPECT_EQ(dialog::RoundClamped(c.value, c.lo, c.hi, Rounding::HalfAwayFromZero), c.away) << c.value;
  }
}

class SettingsThroughTable : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the text is on disk before a load
  // reads it. Binary mode keeps the line ends as given.
  void Write(const std::string& text) { std::ofstream("Fixture.ini", std::ios::binary) << text; }
  // Declared before the runtime, so it is built first and destroyed last.
  rt::ScopedTempFolder folder_;
  rt::ScriptedRuntime rt_;
};

TEST_F(SettingsThroughTable, LoadKeepsTheValuesBeforeTheFirstBadLine) {
  // Reading stops at the bad line and does not skip it: in "3, nan, 2" Kind becomes 3, Size stays
  // 1.5, and Bits stays 1 although its own line is good. A file that ends early acts the same way.
  const struct {
    const char* text;
    int32_t kind;
    double size;
    int32_t bits;
  } cases[] = {
      {"3\r\n7.25\r\n2\r\n", 3, 7.25, 2},
      {"3\r\n", 3, 1.5, 1},
      // The text "nan" is no number, on a choice line and a real line alike.
      {"nan\r\n7.25\r\n2\r\n", 2, 1.5, 1},
      {"3\r\nnan\r\n2\r\n", 3, 1.5, 1},
      {"3\r\n7.25\r\nnan\r\n", 3, 7.25, 1},
      {"3\r\nabc\r\n2\r\n", 3, 1.5, 1},
      // A choice takes the nearest whole number by the table's rounding.
      {"2.5\r\n", 2, 1.5, 1},
      {"1e300\r\n", std::numeric_limits<int32_t>::max(), 1.5, 1},
  };
  for (const auto& c : cases) {
    Write(c.text);
    // Fresh defaults for each case; a reused Fixture would carry over values from the case before.
    Fixture options;
    dialog::LoadSettings(rt_, kTable, options);
    EXPECT_EQ(options.KindChoice, c.kind) << c.text;
    EXPECT_EQ(options.SizeEntry, c.size) << c.text;
    EXPECT_EQ(options.BitsChoice, c.bits) << c.text;
    EXPECT_EQ(options.SaveChoice, 0) << c.text;
  }
}

TEST_F(SettingsThroughTable, SavedValuesAreTheStoredRowsAsEnteredAndLoadBack) {
  Fixture entered;
  entered.KindChoice = 3;
  // Default stream formatting would print this as 1e-07; the file must hold plain decimals.
  entered.SizeEntry = 0.0000001;
  entered.BitsChoice = 2;
  entered.SaveChoice = 1;  // not stored
  dialog::SaveSettings(rt_, kTable, entered);
  std::ifstream in("Fixture.ini", std::ios::binary);
  // Braces keep this a variable; with parentheses the line could be parsed as a function
  // declaration.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "3\r\n0.0000001\r\n2\r\n");
  // The text built in memory and the file on disk must agree byte for byte.
  EXPECT_EQ(text, dialog::SettingsText(dialog::StoredValues(kTable, entered)));
  Fixture loaded;
  dialog::LoadSettings(rt_, kTable, loaded);
  EXPECT_EQ(loaded.KindChoice, 3);
  EXPECT_EQ(loaded.SizeEntry, 0.0000001);
  EXPECT_EQ(loaded.BitsChoice, 2);
  EXPECT_EQ(loaded.SaveChoice, 0);
}

TEST_F(SettingsThroughTable, ControlIdsNameTheControlsOfTheDialogBuiltFromTheTable) {
  // Queued before the run, because the answer is played while AskOptions has the dialog open.
  rt_.QueueDialogAnswer([](rt::DialogHandle& d) {
    d.SetText(dialog::ControlId(kTable, &Fixture::SizeEntry), "4,5");
    // The last argument counts from 0 while the stored choice counts from 1, so index 0 is "a" and
    // KindChoice ends as 1.
    d.Tick(dialog::ControlId(kTable, &Fixture::KindChoice, 0));
    // Index 1 is y, worth 2; with the starting 1 for x the result is 3.
    d.Tick(dialog::ControlId(kTable, &Fixture::BitsChoice, 1));
    d.Tick(dialog::ControlId(kTable, &Fixture::SaveChoice));
    d.PressButton(1);
  });
  Fixture options;
  const rt::RunOutcome out = rt_.RunProgram([&] {
    dialog::DialogEngine dlg(rt_);
    dlg.DlgInit();
    dialog::AskOptions(dlg, 700, kTable, options);
  });
  // Stops the test here if no dialog was recorded, since the next line indexes the first one.
  ASSERT_EQ(rt_.Dialogs().size(), 1u) << out.reason;
  const rt::DialogRecord& d = rt_.Dialogs()[0];
  EXPECT_EQ(d.caption, "Fixture Options   ");
  EXPECT_EQ(d.fontPoints, 12);
  const rt::ControlRecord* size = d.Find(dialog::ControlId(kTable, &Fixture::SizeEntry));
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->text, "4,5");
  const rt::ControlRecord* ok = d.Find(dialog::ControlId(kTable, &Fixture::ButtonChoice, 0));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->definition.caption, "Ok");
  EXPECT_EQ(options.KindChoice, 1);
  EXPECT_EQ(options.SizeEntry, 4.5);
  EXPECT_EQ(options.BitsChoice, 3);  // y ticked beside the file's x
  EXPECT_EQ(options.SaveChoice, 1);
  EXPECT_EQ(options.ButtonChoice, 1);
}

TEST(ReadCheckedSettings, EveryLineCheckedAndTheFirstFaultNamed) {
  rt::ScopedTempFolder folder;
  // One field per line, in order. The last member demands a whole number: 1.5 is refused here,
  // whereas LoadSettings rounds 2.5 to 2.
  const std::array<dialog::SettingsField, 3> fields = {{
      {"the choice", 1, 3, true},
      {"the size", 0, 10, false},
      {"the count", 1, 1000, true},
  }};
  // Both bounds are included, as the accepted 0, 1 and 1000 show. The explicit length 3 keeps the
  // zero byte in the last text, and each unprintable byte is reported as "?".
  const struct {
    std::string text;
    std::optional<std::string> fault;
  } cases[] = {
      {"2\r\n2.5\r\n1000\r\n", std::nullopt},
      {"2\n0\n1\nextra lines are not read\n", std::nullopt},
      {"0\r\n2.5\r\n10\r\n", "line 1: expected the choice, a whole number from 1 to 3, found 0"},
      {"1.5\r\n2.5\r\n10\r\n", "line 1: expected the choice, a whole number from 1 to 3, found 1.5"},
      {"2\r\n10.5\r\n10\r\n", "line 2: expected the size, a number from 0 to 10, found 10.5"},
      {"2\r\nbig\r\n10\r\n", "line 2: expected the size, a number from 0 to 10, found no number in \"big\""},
      {"2\r\n2\r\n", "line 3: expected the count, a whole number from 1 to 1000, found the end of the file"},
      {"", "line 1: expected the choice, a whole number from 1 to 3, found the end of the file"},
      {std::string("\x01\x02\x00", 3) + "\n2\n3\n",
       "line 1: expected the choice, a whole number from 1 to 3, found no number in \"???\""},
  };
  for (const auto& c : cases) {
    std::ofstream("settings.ini", std::ios::binary) << c.text;
    // New channels for each case, so number 3 is free to open again.
    rt::FileChannels files;
    ASSERT_TRUE(files.Open(3, rt::FileMode::Reading, "settings.ini"));
    std::array<double, 3> values{};
    EXPECT_EQ(dialog::ReadCheckedSettings(files, 3, fields, values), c.fault) << c.text;
    if (c.fault) continue;
    EXPECT_EQ(values[0], 2);
    // The two faultless texts differ in their line ends, which tells which count to expect.
    EXPECT_EQ(values[2], c.text.starts_with("2\r\n") ? 1000 : 1);
  }
}

}  // namespace
