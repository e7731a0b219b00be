// The scripted runtime that drives the program tests: event delivery at
// exact ProcessEvents calls, waits that end the run, boxes, dialogs, typed
// input, the machine settings and the ending of a program run.
#include "runtime/script/scripted_runtime.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rt::RunEnd;
using rt::ScriptedRuntime;

// What the handlers saw: the event and the ProcessEvents call it came in.
struct Seen {
  std::string what;
  int64_t call;
  bool operator==(const Seen&) const = default;
};

class ScriptedEvents : public testing::Test {
 protected:
  void SetUp() override {
    rt_.OpenWindow("Test", "Courier New", 10, true);
    rt::WindowHandlers handlers;
    handlers.KeyPress = [this](int key) { seen_.push_back({"key " + std::to_string(key), Calls()}); };
    handlers.Click = [this] {
      seen_.push_back({"click " + std::to_string(static_cast<int>(rt_.MouseX())) + "," +
                           std::to_string(static_cast<int>(rt_.MouseY())),
                       Calls()});
    };
    handlers.Close = [this] { seen_.push_back({"close", Calls()}); };
    rt_.SetHandlers(handlers);
  }
  int64_t Calls() const { return insideWait_ ? -1 : rt_.ProcessEventsCalls(); }
  void Process(int times) {
    for (int i = 0; i < times; ++i) rt_.ProcessEvents();
  }

  ScriptedRuntime rt_;
  std::vector<Seen> seen_;
  bool insideWait_ = false;
};

TEST_F(ScriptedEvents, AnEventArrivesInsideTheKthCall) {
  for (int64_t k : {1, 2, 3, 17, 1000, 100000}) {
    SCOPED_TRACE(k);
    seen_.clear();
    const int64_t before = rt_.ProcessEventsCalls();
    rt_.QueueKey(27, k);
    EXPECT_TRUE(seen_.empty()) << "delivered outside ProcessEvents";
    Process(static_cast<int>(k) - 1);
    EXPECT_TRUE(seen_.empty()) << "delivered before its call";
    Process(1);
    EXPECT_EQ(seen_, (std::vector<Seen>{{"key 27", before + k}}));
    Process(50);
    EXPECT_EQ(seen_.size(), 1u) << "delivered twice";
    EXPECT_EQ(rt_.ProcessEventsCalls(), before + k + 50);
  }
}

TEST_F(ScriptedEvents, EventsComeInCallOrderThenQueueOrder) {
  rt_.QueueClose(5);
  rt_.QueueKey(65, 2);
  rt_.QueueClick(10, 20, 5);
  rt_.QueueKey(66, 2);
  Process(10);
  EXPECT_EQ(seen_, (std::vector<Seen>{
                       {"key 65", 2}, {"key 66", 2}, {"close", 5}, {"click 10,20", 5}}));
}

TEST_F(ScriptedEvents, AHandlerMayQueueTheNextEvent) {
  rt::WindowHandlers handlers;
  handlers.KeyPress = [this](int key) {
    seen_.push_back({"key " + std::to_string(key), rt_.ProcessEventsCalls()});
    if (key < 3) rt_.QueueKey(key + 1, 10);
  };
  rt_.SetHandlers(handlers);
  rt_.QueueKey(1, 4);
  Process(100);
  EXPECT_EQ(seen_, (std::vector<Seen>{{"key 1", 4}, {"key 2", 14}, {"key 3", 24}}));
}

TEST_F(ScriptedEvents, CountsCallsExactlyWithAndWithoutEvents) {
  EXPECT_EQ(rt_.ProcessEventsCalls(), 0);
  Process(7);
  EXPECT_EQ(rt_.ProcessEventsCalls(), 7);
  rt_.QueueKey(1, 3);
  Process(3);
  EXPECT_EQ(rt_.ProcessEventsCalls(), 10);
  Process(5);
  EXPECT_EQ(rt_.ProcessEventsCalls(), 15);
  EXPECT_EQ(rt_.PendingEvents(), 0u);
}

TEST_F(ScriptedEvents, WaitEventTakesCountedEventsFirstThenWaitingOnes) {
  rt_.QueueKey(1);  // for the wait
  rt_.QueueKey(2, 500);
  insideWait_ = true;
  rt_.WaitEvent();
  rt_.WaitEvent();
  EXPECT_EQ(seen_, (std::vector<Seen>{{"key 2", -1}, {"key 1", -1}}));
  EXPECT_EQ(rt_.WaitEventCalls(), 2);
  insideWait_ = false;
  Process(1000);
  EXPECT_EQ(seen_.size(), 2u) << "ProcessEvents must not deliver what the waits took";
}

TEST_F(ScriptedEvents, ProcessEventsLeavesEventsForTheWait) {
  rt_.QueueClose();
  Process(1000);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(rt_.PendingEvents(), 1u);
}

TEST_F(ScriptedEvents, AWaitWithNothingLeftEndsTheRun) {
  const struct { const char* name; bool windowOpen; int queued; } cases[] = {
      {"nothing queued", true, 0},
      {"window closed", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRuntime rt;
    if (c.windowOpen) rt.OpenWindow("w", "Arial", 10, false);
    for (int i = 0; i < c.queued; ++i) rt.QueueKey(27);
    int waits = 0;
    const rt::RunOutcome outcome = rt.RunProgram([&] {
      for (;;) {
        rt.WaitEvent();
        ++waits;
      }
    });
    EXPECT_EQ(outcome.how, RunEnd::ScriptExhausted);
    EXPECT_EQ(outcome.reason, rt::kReasonWaitEvent);
    EXPECT_EQ(waits, 0);
  }
}

TEST_F(ScriptedEvents, AResizeSetsTheHeightBeforeItsHandlerRuns) {
  std::vector<int> heights;
  rt::WindowHandlers handlers;
  handlers.Resize = [&] { heights.push_back(rt_.WindowHeight()); };
  rt_.SetHandlers(handlers);
  rt_.QueueResize(950, 2);
  rt_.QueueResize(420);
  Process(1);
  EXPECT_EQ(rt_.WindowHeight(), 700) << "changed before its call";
  Process(1);
  EXPECT_EQ(heights, std::vector<int>{950});
  rt_.WaitEvent();
  EXPECT_EQ(heights, (std::vector<int>{950, 420}));
}

// A close request while a box is open answers the box as Esc does and reaches
// the close handler at the next ProcessEvents, not inside the box.
TEST_F(ScriptedEvents, ACloseRequestAtABoxAnswersItAsEscThenCloses) {
  rt_.QueueBoxAnswer(ScriptedRuntime::kCloseRequest);
  EXPECT_EQ(rt_.Alert(1, "Stop?", 1, "Exit|Continue"), 2);
  rt_.QueueBoxAnswer(ScriptedRuntime::kCloseRequest);
  EXPECT_EQ(rt_.Alert(3, "Start?", 1, "Start|  Cancel  "), 2);
  rt_.QueueBoxAnswer(ScriptedRuntime::kCloseRequest);
  EXPECT_EQ(rt_.MessageBox("Continue?", " Solution 1 of 2", 1), 2);
  EXPECT_TRUE(seen_.empty());
  Process(1);
  EXPECT_EQ(seen_, (std::vector<Seen>{{"close", 1}, {"close", 1}, {"close", 1}}));
}

TEST_F(ScriptedEvents, ClickPositionHoldsDuringTheHandler) {
  rt_.QueueClick(123.5, 45.25, 1);
  double x = 0, y = 0;
  rt::WindowHandlers handlers;
  handlers.Click = [&] { x = rt_.MouseX(), y = rt_.MouseY(); };
  rt_.SetHandlers(handlers);
  Process(1);
  EXPECT_EQ(x, 123.5);
  EXPECT_EQ(y, 45.25);
}

TEST(ScriptedRun, EndProgramEndsTheRunAndClosesFiles) {
  rt::ScopedTempFolder folder;
  ScriptedRuntime rt;
  bool after = false;
  bool caughtAsStdException = false;
  const rt::RunOutcome outcome = rt.RunProgram([&] {
    ASSERT_TRUE(rt.OpenFile(2, rt::FileMode::Writing, "left.txt"));
    ASSERT_TRUE(rt.WriteLine(2, "written"));
    try {
      rt.EndProgram();
    } catch (const std::exception&) {
      caughtAsStdException = true;
    }
    after = true;
  });
  EXPECT_EQ(outcome.how, RunEnd::EndProgram);
  EXPECT_EQ(outcome.reason, rt::kReasonEndProgram);
  EXPECT_FALSE(after);
  EXPECT_FALSE(caughtAsStdException);
  EXPECT_FALSE(rt.Files().IsOpen(2));
  std::ifstream in("left.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "written\r\n");
}

TEST(ScriptedRun, AProgramThatReturns) {
  ScriptedRuntime rt;
  int ran = 0;
  const rt::RunOutcome outcome = rt.RunProgram([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(outcome.how, RunEnd::Returned);
  EXPECT_EQ(outcome.reason, rt::kReasonReturned);
}

TEST(ScriptedRun, EndingInsideAHandlerLeavesTheLoop) {
  ScriptedRuntime rt;
  rt.OpenWindow("w", "Arial", 10, false);
  rt::WindowHandlers handlers;
  handlers.Close = [&] {
    rt.CloseWindow(1);
    rt.EndProgram();
  };
  rt.SetHandlers(handlers);
  rt.QueueClose(250);
  int64_t squares = 0;
  const rt::RunOutcome outcome = rt.RunProgram([&] {
    for (;;) {
      ++squares;
      rt.ProcessEvents();
    }
  });
  EXPECT_EQ(outcome.how, RunEnd::EndProgram);
  EXPECT_EQ(squares, 250);
  EXPECT_FALSE(rt.WindowIsOpen());
  EXPECT_EQ(rt.Window().closeCount, 1);
}

TEST(ScriptedWindow, RecordsWhatTheProgramSetUp) {
  ScriptedRuntime rt;
  EXPECT_FALSE(rt.WindowIsOpen());
  EXPECT_EQ(rt.WindowHeight(), 700);
  rt.SetWindowHeight(480);
  rt.OpenWindow("Water Retention", "Courier New", 10, true);
  rt.SetFontSize(12);
  rt.SetFontBold(false);
  EXPECT_TRUE(rt.WindowIsOpen());
  EXPECT_EQ(rt.WindowHeight(), 480);
  EXPECT_EQ(rt.Window().caption, "Water Retention");
  EXPECT_EQ(rt.Window().fontFace, "Courier New");
  EXPECT_EQ(rt.Window().points, 12);
  EXPECT_FALSE(rt.Window().bold);
  EXPECT_EQ(rt.Window().openCount, 1);
}

TEST(ScriptedBoxes, AnswersFromTheQueueThenDefaults) {
  ScriptedRuntime rt;
  rt.QueueBoxAnswer(2);
  rt.QueueBoxAnswer(2);
  EXPECT_EQ(rt.Alert(1, "Stop?|Really?", 1, "Exit|Continue"), 2);
  EXPECT_EQ(rt.MessageBox("Continue?", " Solution 1 of 2", 1), 2);
  EXPECT_EQ(rt.Alert(3, "Start?", 2, "Start|  Cancel  "), 2) << "default button";
  EXPECT_EQ(rt.Alert(3, "No room.", 1, "  Exit  "), 1);
  EXPECT_EQ(rt.MessageBox("Continue?", "t", 1), 1) << "OK by default";
  ASSERT_EQ(rt.Boxes().size(), 5u);
  const rt::BoxRecord& first = rt.Boxes()[0];
  EXPECT_EQ(first.kind, rt::BoxRecord::Kind::Alert);
  EXPECT_EQ(first.icon, 1);
  EXPECT_EQ(first.lines, "Stop?|Really?");
  EXPECT_EQ(first.defaultButton, 1);
  EXPECT_EQ(first.buttons, "Exit|Continue");
  EXPECT_EQ(first.answer, 2);
  const rt::BoxRecord& second = rt.Boxes()[1];
  EXPECT_EQ(second.kind, rt::BoxRecord::Kind::MessageBox);
  EXPECT_EQ(second.prompt, "Continue?");
  EXPECT_EQ(second.title, " Solution 1 of 2");
  EXPECT_EQ(second.buttonSet, 1);
  EXPECT_EQ(rt.Boxes()[2].answer, 2);
}

TEST(ScriptedBoxes, AnAnswerOutsideTheButtonsIsAScriptFault) {
  ScriptedRuntime rt;
  rt.QueueBoxAnswer(3);
  EXPECT_THROW(rt.Alert(1, "x", 1, "Exit|Continue"), std::invalid_argument);
  rt.QueueBoxAnswer(0);
  EXPECT_THROW(rt.MessageBox("x", "y", 1), std::invalid_argument);
}

TEST(ScriptedBoxes, TheHookSeesTheScreenAndMayAnswer) {
  ScriptedRuntime rt;
  rt.PrintLine("Squares: 5000");
  std::vector<std::string> screenAtBox;
  rt.SetBoxHook([&](const rt::BoxRecord& box) {
    screenAtBox = box.screen;
    rt.QueueBoxAnswer(2);
  });
  EXPECT_EQ(rt.Alert(1, "Stop?", 1, "Exit|Continue"), 2);
  EXPECT_EQ(screenAtBox, (std::vector<std::string>{"Squares: 5000"}));
  EXPECT_EQ(rt.Boxes()[0].screen, screenAtBox);
}

// A dialog built as the options engine builds one: a number field, an option
// group of three, a second option group of two, a check group of two, buttons.
class ScriptedDialog : public testing::Test {
 protected:
  static constexpr int kDialog = 9;
  void Build() {
    using rt::ControlKind;
    using rt::ControlStyle;
    rt_.CreateDialog(kDialog, "Options   ");
    rt_.SetDialogFont("Arial", 14, 1, 0);
    rt_.SetDialogSize(300, 400);
    auto add = [&](ControlKind kind, const char* array, int index, const char* caption, int id,
                   ControlStyle style) {
      rt_.CreateControl({kind, array, index, caption, id, 10, 10 * index, 50, 16, style});
    };
    add(ControlKind::Label, "D_L", 1, "Order:", 401, ControlStyle::Static);
    add(ControlKind::TextBox, "D_TB", 1, "15", 201, ControlStyle::SingleLineScroll);
    add(ControlKind::Label, "D_L", 2, "Numbers?", 402, ControlStyle::Static);
    add(ControlKind::Frame, "D_G", 2, "", 0, ControlStyle::Static);
    add(ControlKind::OptionButton, "D_B", 2, "random", 602, ControlStyle::AutoOptionNoTab);
    add(ControlKind::OptionButton, "D_B", 3, "distinct", 603, ControlStyle::AutoOptionNoTab);
    add(ControlKind::OptionButton, "D_B", 4, "consecutive", 604, ControlStyle::AutoOptionNoTab);
    add(ControlKind::Label, "D_L", 5, "Lake?", 405, ControlStyle::Static);
    add(ControlKind::Frame, "D_G", 5, "", 0, ControlStyle::Static);
    add(ControlKind::OptionButton, "D_B", 5, "no", 605, ControlStyle::AutoOptionNoTab);
    add(ControlKind::OptionButton, "D_B", 6, "yes", 606, ControlStyle::AutoOptionNoTab);
    add(ControlKind::Label, "D_L", 7, "Magic?", 407, ControlStyle::Static);
    add(ControlKind::Frame, "D_G", 7, "", 0, ControlStyle::Static);
    add(ControlKind::CheckBox, "D_B", 7, "rows", 507, ControlStyle::AutoCheckTabStop);
    add(ControlKind::CheckBox, "D_B", 8, "columns", 508, ControlStyle::AutoCheckTabStop);
    add(ControlKind::CommandButton, "D_Cmd", 1, "Ok", 101, ControlStyle::TabStop);
    add(ControlKind::CommandButton, "D_Cmd", 2, "Cancel", 102, ControlStyle::TabStop);
    rt_.SetDefaultButton(101);
    rt_.SetCancelButton(102);
    rt_.ShowDialog(kDialog);
    rt_.SetCheck(kDialog, 602, 1);
    rt_.SetCheck(kDialog, 605, 1);
    rt_.SetCheck(kDialog, 507, 1);
  }
  std::vector<std::pair<int, int>> WaitUntilCommandBelow150() {
    std::vector<std::pair<int, int>> events;
    do {
      rt_.WaitDialogEvent();
      events.emplace_back(rt_.EventMessage(), rt_.EventCommand());
    } while (rt_.EventCommand() >= 150);
    return events;
  }
  ScriptedRuntime rt_;
};

TEST_F(ScriptedDialog, RecordsTheDialogAsBuilt) {
  Build();
  ASSERT_EQ(rt_.Dialogs().size(), 1u);
  const rt::DialogRecord& d = rt_.Dialogs()[0];
  EXPECT_EQ(d.dialog, kDialog);
  EXPECT_EQ(d.caption, "Options   ");
  EXPECT_EQ(d.fontFace, "Arial");
  EXPECT_EQ(d.fontPoints, 14);
  EXPECT_EQ(d.fontSwitch1, 1);
  EXPECT_EQ(d.fontSwitch2, 0);
  EXPECT_EQ(d.outerWidth, 300);
  EXPECT_EQ(d.outerHeight, 400);
  EXPECT_EQ(d.controls.size(), 17u);
  EXPECT_EQ(d.defaultButton, 101);
  EXPECT_EQ(d.cancelButton, 102);
  EXPECT_TRUE(d.shown);
  ASSERT_NE(d.Find("D_Cmd", 2), nullptr);
  EXPECT_EQ(d.Find("D_Cmd", 2)->definition.caption, "Cancel");
  EXPECT_EQ(d.Find(999), nullptr);
  EXPECT_EQ(rt_.ControlText(kDialog, 201), "15");
  EXPECT_EQ(rt_.ControlText(kDialog, 603), "distinct");
  // Groups: the frame before each run of option buttons starts a new one.
  EXPECT_EQ(d.Find(602)->group, d.Find(604)->group);
  EXPECT_NE(d.Find(604)->group, d.Find(605)->group);
  EXPECT_EQ(d.Find(605)->group, d.Find(606)->group);
  EXPECT_EQ(d.Find(507)->group, 0);
}

TEST_F(ScriptedDialog, OptionButtonsOfAGroupExcludeEachOther) {
  Build();
  const struct { int select; std::vector<int> checked; } cases[] = {
      {603, {603, 605}}, {604, {604, 605}}, {606, {604, 606}}, {602, {602, 606}},
  };
  for (const auto& c : cases) {
    rt_.SetCheck(kDialog, c.select, 1);
    for (int id : {602, 603, 604, 605, 606}) {
      const bool expected = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
      EXPECT_EQ(rt_.IsChecked(kDialog, id), expected ? 1 : 0) << "after " << c.select << ": " << id;
    }
  }
}

TEST_F(ScriptedDialog, TheAnswerEditsClicksAndPresses) {
  rt_.QueueDialogAnswer([](rt::DialogHandle& h) {
    EXPECT_EQ(h.Round(), 1);
    EXPECT_EQ(h.IsChecked(602), 1);
    h.Tick(604);           // option: clears 602
    h.Untick(507);
    h.SetText(201, "12,5");
    h.Click(508);          // toggles when delivered
    h.Click(606);          // selects when delivered
    h.PressButton(1);
  });
  Build();
  EXPECT_EQ(WaitUntilCommandBelow150(),
            (std::vector<std::pair<int, int>>{{273, 508}, {273, 606}, {273, 101}}));
  EXPECT_EQ(rt_.IsChecked(kDialog, 602), 0);
  EXPECT_EQ(rt_.IsChecked(kDialog, 604), 1);
  EXPECT_EQ(rt_.IsChecked(kDialog, 605), 0);
  EXPECT_EQ(rt_.IsChecked(kDialog, 606), 1);
  EXPECT_EQ(rt_.IsChecked(kDialog, 507), 0);
  EXPECT_EQ(rt_.IsChecked(kDialog, 508), 1);
  EXPECT_EQ(rt_.ControlText(kDialog, 201), "12,5");
  rt_.CloseDialog(kDialog);
  EXPECT_TRUE(rt_.Dialogs()[0].closed);
  EXPECT_EQ(rt_.Dialogs()[0].waits, 3);
}

TEST_F(ScriptedDialog, EscCloseBoxEnterAndDefault) {
  const struct { const char* name; rt::DialogAnswer answer; int command; } cases[] = {
      {"Esc", [](rt::DialogHandle& h) { h.PressEsc(); }, 2},
      {"close box", [](rt::DialogHandle& h) { h.PressCloseBox(); }, 2},
      {"window close", [](rt::DialogHandle& h) { h.PressWindowClose(); }, 2},
      {"Enter", [](rt::DialogHandle& h) { h.PressEnter(); }, 101},
      {"button 2", [](rt::DialogHandle& h) { h.PressButton(2); }, 102},
      {"raw command", [](rt::DialogHandle& h) { h.PressCommand(1); }, 1},
      {"no answer queued", nullptr, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer) rt_.QueueDialogAnswer(c.answer);
    Build();
    rt_.WaitDialogEvent();
    EXPECT_EQ(rt_.EventMessage(), rt::kCommandMessage);
    EXPECT_EQ(rt_.EventCommand(), c.command);
    rt_.CloseDialog(kDialog);
  }
  // The window's close request waits for the next event processing.
  EXPECT_EQ(rt_.PendingEvents(), 1u);
}

TEST_F(ScriptedDialog, TheAnswerIsAskedAgainWhileTheDialogWaits) {
  rt_.QueueDialogAnswer([](rt::DialogHandle& h) {
    if (h.Round() < 3) {
      h.Click(507);
    } else {
      h.PressButton(2);
    }
  });
  Build();
  EXPECT_EQ(WaitUntilCommandBelow150(),
            (std::vector<std::pair<int, int>>{{273, 507}, {273, 507}, {273, 102}}));
  EXPECT_EQ(rt_.IsChecked(kDialog, 507), 1) << "toggled twice";
}

TEST_F(ScriptedDialog, EachDialogTakesTheNextAnswer) {
  rt_.QueueDialogAnswer([](rt::DialogHandle& h) { h.PressButton(2); });
  rt_.QueueDialogAnswer([](rt::DialogHandle& h) { h.PressEsc(); });
  for (int expected : {102, 2, 101}) {
    Build();
    rt_.WaitDialogEvent();
    EXPECT_EQ(rt_.EventCommand(), expected);
    rt_.CloseDialog(kDialog);
  }
  EXPECT_EQ(rt_.Dialogs().size(), 3u);
}

TEST_F(ScriptedDialog, AnAnswerThatDoesNothingEndsTheRun) {
  rt_.QueueDialogAnswer([](rt::DialogHandle&) {});
  Build();
  const rt::RunOutcome outcome = rt_.RunProgram([&] { WaitUntilCommandBelow150(); });
  EXPECT_EQ(outcome.how, RunEnd::ScriptExhausted);
  EXPECT_EQ(outcome.reason, rt::kReasonDialog);
}

TEST_F(ScriptedDialog, UnknownControlsAreScriptFaults) {
  const std::vector<rt::DialogAnswer> faults = {
      [](rt::DialogHandle& h) { h.Tick(777); },
      [](rt::DialogHandle& h) { h.Click(777); },
      [](rt::DialogHandle& h) { h.SetText(602, "not a text box"); },
      [](rt::DialogHandle& h) { h.PressButton(3); },
  };
  for (const auto& fault : faults) {
    rt_.QueueDialogAnswer(fault);
    Build();
    EXPECT_THROW(rt_.WaitDialogEvent(), std::invalid_argument);
    rt_.CloseDialog(kDialog);
  }
}

TEST(ScriptedMetrics, FixedTextMetrics) {
  ScriptedRuntime rt;
  EXPECT_EQ(rt.TextWidth(""), 0);
  EXPECT_EQ(rt.TextWidth("WWWWWWWWWW"), 80);
  EXPECT_EQ(rt.TextWidth("\xC3\x84g|"), 24) << "a two-byte character counts once";
  EXPECT_EQ(rt.TextHeight("\xC3\x84g|"), 16);
}

TEST(ScriptedTyping, EchoesDigitsAndReadsTheNumber) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::optional<double> value;
    std::string row;
  } cases[] = {
      {"plain", {"15"}, 15, " n = 15"},
      {"minus", {"-7"}, -7, " n = -7"},
      {"other keys ignored", {"1a2 3"}, 123, " n = 123"},
      {"backspace", {"12\b3"}, 13, " n = 13"},
      {"backspaces leave blanks", {"123\b\b4"}, 14, " n = 14 "},
      {"backspace past the start erases nothing more", {"1\b\b\b2"}, 2, " n = 2"},
      {"minus only first", {"5-2"}, 52, " n = 52"},
      {"enter without digits is ignored", {"", "-", "8"}, -8, " n = -8"},
      {"at most fifteen digits", {"12345678901234567"}, 123456789012345.0, " n = 123456789012345"},
      // A decimal point is kept, so that "5.5" is not read as 55.
      {"decimal point", {"5.5"}, 5.5, " n = 5.5"},
      {"backspace erases a point", {"5.\b5"}, 55, " n = 55"},
      {"enter after a lone point is ignored", {".", "25"}, 0.25, " n = .25"},
      {"two points are no number", {"1.2.3"}, std::nullopt, " n = 1.2.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRuntime rt;
    rt.OpenWindow("w", "Courier New", 10, true);
    for (const auto& line : c.lines) rt.QueueTypedLine(line);
    rt.Locate(1, 6);
    rt.PrintText(" n = ");
    EXPECT_EQ(rt.ReadValue(-1), c.value);
    EXPECT_EQ(rt.Screen().RowText(6), c.row);
    EXPECT_EQ(rt.Screen().CursorRow(), 7);
    EXPECT_EQ(rt.Screen().CursorColumn(), 1);
  }
}

TEST(ScriptedTyping, EscGoesToTheKeyHandlerAndEventsArriveWhileWaiting) {
  ScriptedRuntime rt;
  rt.OpenWindow("w", "Courier New", 10, true);
  std::vector<std::string> seen;
  rt::WindowHandlers handlers;
  handlers.KeyPress = [&](int key) { seen.push_back("key " + std::to_string(key)); };
  handlers.Close = [&] {
    seen.push_back("close");
    rt.CloseWindow(1);
    rt.EndProgram();
  };
  rt.SetHandlers(handlers);
  rt.QueueTypedLine("4\x1b" "2");
  std::optional<double> first;
  rt.QueueClose();
  const rt::RunOutcome outcome = rt.RunProgram([&] {
    first = rt.ReadValue(-1);
    rt.ReadValue(-1);  // nothing typed: the close arrives while waiting
  });
  EXPECT_EQ(first, 42.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"key 27", "close"}));
  EXPECT_EQ(outcome.how, RunEnd::EndProgram);
}

TEST(ScriptedTyping, AClosedWindowGivesNoValue) {
  ScriptedRuntime rt;
  rt.OpenWindow("w", "Courier New", 10, true);
  rt::WindowHandlers handlers;
  handlers.Close = [&] { rt.CloseWindow(1); };
  rt.SetHandlers(handlers);
  rt.QueueTypedLine("-");  // Enter after a lone minus is ignored; typing goes on
  rt.QueueClose();
  rt.PrintText(" n = ");
  EXPECT_EQ(rt.ReadValue(-1), std::nullopt) << "closed while waiting";
  EXPECT_EQ(rt.Screen().RowText(1), " n = -");
  rt.QueueTypedLine("5");
  EXPECT_EQ(rt.ReadValue(-1), std::nullopt) << "closed before";
  EXPECT_EQ(rt.Screen().RowText(2), "") << "nothing echoed";
}

TEST(ScriptedTyping, NothingTypedEndsTheRun) {
  ScriptedRuntime rt;
  rt.OpenWindow("w", "Courier New", 10, true);
  const rt::RunOutcome outcome = rt.RunProgram([&] { rt.ReadValue(-1); });
  EXPECT_EQ(outcome.how, RunEnd::ScriptExhausted);
  EXPECT_EQ(outcome.reason, rt::kReasonTyped);
}

TEST(ScriptedMachine, ClockDateSpaceAndFolder) {
  ScriptedRuntime rt;
  rt.SetTimer(100, 0.5);
  EXPECT_EQ(rt.Timer(), 100);
  EXPECT_EQ(rt.Timer(), 100.5);
  EXPECT_EQ(rt.Timer(), 101);
  rt.SetTimer(7);
  EXPECT_EQ(rt.Timer(), 7);
  EXPECT_EQ(rt.Timer(), 7);
  rt.SetDate(2027, 3, 4);
  EXPECT_EQ(rt.DateText(), "2027-03-04");
  rt.SetDateSeparator('.');
  EXPECT_EQ(rt.DateText(), "2027.03.04");
  rt.SetTimeText("09:08:07");
  EXPECT_EQ(rt.TimeText(), "09:08:07");
  rt.SetDiskFreeSpace(2.0 * 1024 * 1024 * 1024);
  EXPECT_EQ(rt.DiskFreeSpace(), 2147483648.0);
  rt.SetProgramFolder("/somewhere");
  EXPECT_EQ(rt.ProgramFolder(), "/somewhere");
}

TEST(ScopedTempFolderTest, IsTheCurrentFolderWhileItLives) {
  const auto before = std::filesystem::current_path();
  std::string path;
  {
    rt::ScopedTempFolder folder;
    path = folder.Path();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(path));
    EXPECT_NE(std::filesystem::path(path), before);
    std::ofstream("file.txt") << "x";
    std::filesystem::create_directory("sub");
    std::ofstream("sub/inner.txt") << "y";
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
