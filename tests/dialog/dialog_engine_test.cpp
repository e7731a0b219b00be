// The dialog engine's behaviour with the scripted runtime: initial states,
// the event loop's result rules, the writing back of every kind of entry,
// cancelling, the built-in buttons, the reset after a dialog, and tables
// longer than twenty entries.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/dialog_engine.h"
#include "runtime/script/scripted_runtime.h"

namespace {

class DialogEngineTest : public ::testing::Test {
 protected:
  DialogEngineTest() : engine(runtime) {
    engine.DlgInit();
    engine.DlgBegin("Test");
  }

  // Shows the dialog with `answer` as the script's answer and expects DlgShow
  // to return.
  const rt::DialogRecord& Show(rt::DialogAnswer answer) {
    runtime.QueueDialogAnswer(std::move(answer));
    const rt::RunOutcome outcome = runtime.RunProgram([&] { engine.DlgShow(); });
    EXPECT_EQ(outcome.how, rt::RunEnd::Returned) << outcome.reason;
    return runtime.Dialogs().back();
  }

  rt::ScriptedRuntime runtime;
  dialog::DialogEngine engine;
};

// ---- buttons ---------------------------------------------------------------

TEST_F(DialogEngineTest, WithoutButtonsTheDialogGetsOkAndAbbruch) {
  int32_t save = 0;
  engine.DlgCheckGroup("Save options?", save);
  const rt::DialogRecord& rec = Show([](rt::DialogHandle& dlg) { dlg.PressButton(1); });
  ASSERT_NE(rec.Find("D_Cmd", 1), nullptr);
  ASSERT_NE(rec.Find("D_Cmd", 2), nullptr);
  EXPECT_EQ(rec.Find("D_Cmd", 3), nullptr);
  EXPECT_EQ(rec.Find("D_Cmd", 1)->definition.caption, "OK");
  EXPECT_EQ(rec.Find("D_Cmd", 2)->definition.caption, "Abbruch");
  EXPECT_EQ(rec.defaultButton, 101);
  EXPECT_EQ(rec.cancelButton, 102);
  // The built-in button row is the second entry.
  EXPECT_EQ(rec.outerHeight, 10 + 2 * 26 + 40);
}

// With the built-in buttons, "Abbruch" and Esc cancel and "OK" writes back.
TEST_F(DialogEngineTest, BuiltInAbbruchIsTheCancelButton) {
  struct Case {
    const char* name;
    std::function<void(rt::DialogHandle&)> close;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"OK", [](rt::DialogHandle& d) { d.PressButton(1); }, 1},
      {"Abbruch", [](rt::DialogHandle& d) { d.PressButton(2); }, 0},
      {"Esc", [](rt::DialogHandle& d) { d.PressEsc(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.DlgBegin("Test");
    int32_t save = 0;
    engine.DlgCheckGroup("Save options?", save);
    Show([&](rt::DialogHandle& dlg) {
      dlg.Tick(501);
      c.close(dlg);
    });
    EXPECT_EQ(save, c.expected);
  }
}

TEST_F(DialogEngineTest, ResultVariableGetsThePressedButton) {
  struct Case {
    const char* name;
    std::function<void(rt::DialogHandle&)> close;
    int32_t result;
    bool writesBack;
  };
  const std::vector<Case> cases = {
      {"first", [](rt::DialogHandle& d) { d.PressButton(1); }, 1, true},
      {"middle", [](rt::DialogHandle& d) { d.PressButton(2); }, 2, true},
      {"last is cancel", [](rt::DialogHandle& d) { d.PressButton(3); }, 3, false},
      {"Esc", [](rt::DialogHandle& d) { d.PressEsc(); }, 3, false},
      {"close box", [](rt::DialogHandle& d) { d.PressCloseBox(); }, 3, false},
      {"Enter", [](rt::DialogHandle& d) { d.PressEnter(); }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.DlgBegin("Test");
    double order = 15;
    int32_t button = -7;
    engine.DlgNumberField("Order:", order);
    engine.DlgButtons("Yes|No|Later", button);
    Show([&](rt::DialogHandle& dlg) {
      dlg.SetText(201, "20");
      c.close(dlg);
    });
    EXPECT_EQ(button, c.result);
    EXPECT_EQ(order, c.writesBack ? 20.0 : 15.0);
  }
}

TEST_F(DialogEngineTest, DefaultButtonOnlyWhenItIsOneOfTheButtons) {
  struct Case {
    int32_t defaultButton;
    int expectedIdentifier;
  };
  for (const Case c : {Case{1, 101}, Case{2, 102}, Case{0, 0}, Case{3, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.defaultButton);
    engine.DlgBegin("Test");
    int32_t button = 0;
    engine.DlgButtons("Ok|Cancel", button);
    engine.DlgDefaultButton = c.defaultButton;
    const rt::DialogRecord& rec = Show([](rt::DialogHandle& d) { d.PressButton(1); });
    EXPECT_EQ(rec.defaultButton, c.expectedIdentifier);
    EXPECT_EQ(rec.cancelButton, 102);
  }
}

// Clicks on boxes and the command with identifier 1 keep the dialog open; only
// a button (or the cancel command) ends it.
TEST_F(DialogEngineTest, ClicksAndCommandOneKeepTheDialogOpen) {
  int32_t magic = 0;
  int32_t button = 0;
  engine.DlgCheckGroup("Magic?|rows|columns|diagonals", magic);
  engine.DlgButtons("Ok|Cancel", button);
  const rt::DialogRecord& rec = Show([](rt::DialogHandle& dlg) {
    if (dlg.Round() == 1) {
      dlg.Click(502);
      dlg.PressCommand(1);
    } else if (dlg.Round() == 2) {
      dlg.PressButton(1);
    }
  });
  EXPECT_EQ(rec.waits, 3);
  EXPECT_EQ(button, 1);
  EXPECT_EQ(magic, 2);
}

// ---- initial states and writing back ---------------------------------------

TEST_F(DialogEngineTest, OptionPreselectionIsLimitedToTheGroup) {
  struct Case {
    int32_t value;
    int selected;
  };
  for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3},
                       Case{1000, 3}}) {
    SCOPED_TRACE(c.value);
    engine.DlgBegin("Test");
    int32_t numbers = c.value;
    int32_t button = 0;
    engine.DlgOptionGroup("Numbers?|random|distinct|consecutive", numbers);
    engine.DlgButtons("Ok|Cancel", button);
    std::vector<int> states;
    Show([&](rt::DialogHandle& dlg) {
      for (int id = 601; id <= 603; ++id) states.push_back(dlg.IsChecked(id));
      dlg.PressButton(1);
    });
    std::vector<int> expected(3, 0);
    expected[c.selected - 1] = 1;
    EXPECT_EQ(states, expected);
    EXPECT_EQ(numbers, c.selected);  // Ok without a change keeps the shown option
  }
}

TEST_F(DialogEngineTest, OptionGroupGivesTheSelectedNumber) {
  for (int chosen = 1; chosen <= 3; ++chosen) {
    SCOPED_TRACE(chosen);
    engine.DlgBegin("Test");
    int32_t numbers = 2;
    int32_t separator = 1;
    int32_t button = 0;
    engine.DlgOptionGroup("Numbers?|random|distinct|consecutive", numbers);
    engine.DlgOptionGroup("Separator?|, (colon)|; (semicolon)", separator);
    engine.DlgButtons("Ok|Cancel", button);
    Show([&](rt::DialogHandle& dlg) {
      dlg.Tick(600 + chosen);
      dlg.Tick(605);  // the second option of the second group
      dlg.PressButton(1);
    });
    EXPECT_EQ(numbers, chosen);
    EXPECT_EQ(separator, 2);
  }
}

TEST_F(DialogEngineTest, CheckGroupIsExactlyTheTickedBits) {
  struct Case {
    const char* name;
    int32_t initial;
    std::vector<int> shown;  // rows, columns, diagonals as preselected
    std::vector<int> ticked;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"rows and diagonals, then only columns", 5, {1, 0, 1}, {0, 1, 0}, 2},
      {"all kept", 7, {1, 1, 1}, {1, 1, 1}, 7},
      {"none to all", 0, {0, 0, 0}, {1, 1, 1}, 7},
      {"all to none", 7, {1, 1, 1}, {0, 0, 0}, 0},
      {"bits beyond the group are dropped", 8 | 2, {0, 1, 0}, {0, 1, 0}, 2},
      {"negative value", -1, {1, 1, 1}, {1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.DlgBegin("Test");
    int32_t magic = c.initial;
    int32_t button = 0;
    engine.DlgCheckGroup("Magic?|rows|columns|diagonals", magic);
    engine.DlgButtons("Ok|Cancel", button);
    std::vector<int> shown;
    Show([&](rt::DialogHandle& dlg) {
      for (int b = 0; b < 3; ++b) {
        shown.push_back(dlg.IsChecked(501 + b));
        if (c.ticked[b]) dlg.Tick(501 + b);
        else dlg.Untick(501 + b);
      }
      dlg.PressButton(1);
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(magic, c.result);
  }
}

TEST_F(DialogEngineTest, SingleCheckBoxWithoutTextOrFrame) {
  for (const int32_t initial : {0, 1}) {
    for (const bool tick : {false, true}) {
      SCOPED_TRACE(testing::Message() << "initial " << initial << " tick " << tick);
      engine.DlgBegin("Test");
      int32_t save = initial;
      int32_t button = 0;
      engine.DlgCheckGroup("Save options?", save);
      engine.DlgButtons("Ok|Cancel", button);
      EXPECT_EQ(engine.DlgEntryCount, 2);
      int shown = -1;
      const rt::DialogRecord& rec = Show([&](rt::DialogHandle& dlg) {
        shown = dlg.IsChecked(501);
        if (tick) dlg.Tick(501);
        else dlg.Untick(501);
        dlg.PressButton(1);
      });
      EXPECT_EQ(shown, initial);
      EXPECT_EQ(save, tick ? 1 : 0);
      ASSERT_NE(rec.Find("D_L", 1), nullptr);
      EXPECT_EQ(rec.Find("D_L", 1)->definition.caption, "Save options?");
      ASSERT_NE(rec.Find(501), nullptr);
      EXPECT_EQ(rec.Find(501)->definition.caption, "");
      EXPECT_EQ(rec.Find("D_G", 1), nullptr);
    }
  }
}

TEST_F(DialogEngineTest, EmptyPiecesGiveBoxesWithEmptyTexts) {
  int32_t bits = 0;
  engine.DlgCheckGroup("Pick||b|", bits);
  EXPECT_EQ(engine.DlgEntryCount, 3);
  const rt::DialogRecord& rec = Show([](rt::DialogHandle& dlg) {
    dlg.Tick(503);
    dlg.PressButton(1);
  });
  EXPECT_EQ(rec.Find(501)->definition.caption, "");
  EXPECT_EQ(rec.Find(502)->definition.caption, "b");
  EXPECT_EQ(rec.Find(503)->definition.caption, "");
  EXPECT_EQ(rec.Find("D_L", 2), nullptr);  // later rows of a group have no label
  EXPECT_EQ(bits, 4);
}

TEST_F(DialogEngineTest, NumberFieldReadsWhatWasTyped) {
  struct Case {
    const char* typed;
    double value;
  };
  const std::vector<Case> cases = {
      {"12,5", 12.5}, {"1 000", 1000},  {" 7 ", 7},   {"-3,25", -3.25}, {"2.5", 2.5},
      {"1e3", 1000},  {"abc", 0},       {"", 0},      {"1e999", 0},     {"-1e999", 0},
      {"inf", 0},     {"nan", 0},       {"12,5,1", 0}, {"1.5x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    engine.DlgBegin("Test");
    double order = 99;
    int32_t button = 0;
    engine.DlgNumberField("Order:", order);
    engine.DlgButtons("Ok|Cancel", button);
    Show([&](rt::DialogHandle& dlg) {
      dlg.SetText(201, c.typed);
      dlg.PressButton(1);
    });
    EXPECT_EQ(order, c.value);
  }
}

// A field shows its value so that Ok without typing gives back the same value.
TEST_F(DialogEngineTest, NumberFieldShowsItsValueReadableBack) {
  const double third = 1.0 / 3.0;
  for (const double value : {15.0, 225.0, 12.5, -7.0, 0.1, third, 1e300, 10000.0, 0.0}) {
    SCOPED_TRACE(value);
    engine.DlgBegin("Test");
    double entry = value;
    int32_t button = 0;
    engine.DlgNumberField("Order:", entry);
    engine.DlgButtons("Ok|Cancel", button);
    std::string shown;
    Show([&](rt::DialogHandle& dlg) {
      shown = dlg.Text(201);
      dlg.PressButton(1);
    });
    EXPECT_EQ(entry, value);
    EXPECT_EQ(shown.find_first_of(" ,"), std::string::npos) << shown;
  }
  engine.DlgBegin("Test");
  double order = 15;
  engine.DlgNumberField("Order:", order);
  const rt::DialogRecord& rec = Show([](rt::DialogHandle& d) { d.PressButton(1); });
  EXPECT_EQ(rec.Find(201)->definition.caption, "15");
}

// Every kind of entry changed in the dialog, then cancelled: only the result
// variable changes.
TEST_F(DialogEngineTest, CancelLeavesEveryVariableButTheResult) {
  struct Case {
    const char* name;
    std::function<void(rt::DialogHandle&)> close;
  };
  const std::vector<Case> cases = {
      {"Esc", [](rt::DialogHandle& d) { d.PressEsc(); }},
      {"close box", [](rt::DialogHandle& d) { d.PressCloseBox(); }},
      {"Cancel", [](rt::DialogHandle& d) { d.PressButton(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.DlgBegin("Test");
    int32_t numbers = 3, magic = 5, lake = 0, show = 2;
    double order = 15, count = 10000;
    int32_t button = 1;
    engine.DlgOptionGroup("Numbers?|random|distinct|consecutive", numbers);
    engine.DlgCheckGroup("Magic?|rows|columns|diagonals", magic);
    engine.DlgCheckGroup("Lake?", lake);
    engine.DlgNumberField("Order:", order);
    engine.DlgNumberField("How many squares?", count);
    engine.DlgCheckGroup("Show squares?|minima|maxima", show);
    engine.DlgButtons("Ok|Cancel", button);
    Show([&](rt::DialogHandle& dlg) {
      dlg.Tick(601);
      dlg.Untick(504);
      dlg.Tick(505);
      dlg.Tick(507);
      dlg.SetText(208, "7");
      dlg.SetText(209, "abc");
      dlg.Tick(510);
      c.close(dlg);
    });
    EXPECT_EQ(button, 2);
    EXPECT_EQ(numbers, 3);
    EXPECT_EQ(magic, 5);
    EXPECT_EQ(lake, 0);
    EXPECT_EQ(order, 15);
    EXPECT_EQ(count, 10000);
    EXPECT_EQ(show, 2);
  }
}

// ---- after the dialog -------------------------------------------------------

TEST_F(DialogEngineTest, NextDialogStartsEmptyAsDialogWithTheDefaultFont) {
  struct Case {
    int32_t beginSwitch2;
  };
  for (const Case c : {Case{0}, Case{1}}) {
    SCOPED_TRACE(c.beginSwitch2);
    engine.DlgBeginFontSwitch2 = c.beginSwitch2;
    engine.DlgBegin("Water Retention Options");
    engine.DlgFontName = "Courier New";
    engine.DlgFontSize = 12;
    engine.DlgFontSwitch1 = 0;
    engine.DlgFontSwitch2 = 0;
    double order = 15;
    int32_t button = 0;
    engine.DlgNumberField("Order:", order);
    engine.DlgButtons("Ok|Cancel", button);
    Show([](rt::DialogHandle& d) { d.PressButton(1); });
    EXPECT_EQ(engine.DlgEntryCount, 0);
    EXPECT_EQ(engine.DlgButtonCount, 0);

    // Nothing added: the reset dialog has only the built-in buttons.
    const rt::DialogRecord& rec = Show([](rt::DialogHandle& d) { d.PressButton(2); });
    EXPECT_EQ(rec.caption, "Dialog   ");
    EXPECT_EQ(rec.fontFace, "Arial");
    EXPECT_EQ(rec.fontPoints, 14);
    EXPECT_EQ(rec.fontSwitch1, 1);
    EXPECT_EQ(rec.fontSwitch2, c.beginSwitch2);
    ASSERT_EQ(rec.controls.size(), 2u);
    EXPECT_EQ(rec.controls[0].definition.caption, "OK");
    EXPECT_EQ(rec.controls[1].definition.caption, "Abbruch");
    EXPECT_EQ(rec.outerHeight, 10 + 26 + 40);
    EXPECT_EQ(button, 1);  // the earlier dialog's variable is no longer bound
  }
}

TEST_F(DialogEngineTest, PendingEventsAreProcessedAfterClosing) {
  for (const int32_t rounds : {1, 100}) {
    SCOPED_TRACE(rounds);
    engine.DlgBegin("Test");
    engine.DlgAfterCloseRounds = rounds;
    const int64_t before = runtime.ProcessEventsCalls();
    Show([](rt::DialogHandle& d) { d.PressButton(1); });
    EXPECT_EQ(runtime.ProcessEventsCalls() - before, rounds);
  }
}

// ---- beyond twenty entries ----------------------------------------------------

TEST_F(DialogEngineTest, MoreThanTwentyEntriesGrowTheTable) {
  constexpr int kFields = 30;
  std::vector<double> values(kFields + 1);
  for (int f = 1; f <= kFields; ++f) {
    values[f] = f;
    engine.DlgNumberField("Field " + std::to_string(f) + ":", values[f]);
  }
  int32_t bits = 0;
  std::string description = "Many?";
  for (int b = 0; b < 25; ++b) description += "|box " + std::to_string(b);
  engine.DlgCheckGroup(description, bits);
  int32_t button = 0;
  engine.DlgButtons("A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V", button);
  const int entries = kFields + 25 + 1;
  EXPECT_EQ(engine.DlgEntryCount, entries);
  EXPECT_EQ(engine.DlgButtonCount, 22);

  const rt::DialogRecord& rec = Show([&](rt::DialogHandle& dlg) {
    dlg.SetText(200 + kFields, "42");
    dlg.Tick(500 + kFields + 1);   // bit 0
    dlg.Tick(500 + kFields + 25);  // bit 24
    dlg.PressButton(21);
  });
  EXPECT_EQ(rec.outerHeight, 10 + entries * 26 + 40);
  ASSERT_NE(rec.Find("D_TB", kFields), nullptr);
  EXPECT_EQ(rec.Find("D_TB", kFields)->definition.caption, std::to_string(kFields));
  ASSERT_NE(rec.Find("D_Cmd", 22), nullptr);
  EXPECT_EQ(rec.Find("D_Cmd", 22)->definition.y, 15 + (entries - 1) * 26);
  EXPECT_EQ(rec.cancelButton, 122);
  EXPECT_EQ(button, 21);
  EXPECT_EQ(values[kFields], 42);
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(bits, 1 | (1 << 24));
}

// Boxes past the 32 bits of the variable show unticked and change nothing.
TEST_F(DialogEngineTest, CheckBoxesPastThirtyTwoBitsAreHarmless) {
  int32_t bits = -1;
  std::string description = "Bits?";
  for (int b = 0; b < 34; ++b) {
    description += '|';
    description += std::to_string(b);
  }
  engine.DlgCheckGroup(description, bits);
  std::vector<int> shown;
  Show([&](rt::DialogHandle& dlg) {
    for (int b = 0; b < 34; ++b) shown.push_back(dlg.IsChecked(501 + b));
    dlg.Tick(501 + 32);
    dlg.Tick(501 + 33);
    dlg.Untick(501 + 1);
    dlg.PressButton(1);
  });
  std::vector<int> expected(34, 1);
  expected[32] = expected[33] = 0;
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(bits, ~2);
}

}  // namespace
