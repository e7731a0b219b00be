// The Qt runtime with real widgets on Qt's headless platform: events reach the
// program's handlers only inside the runtime's calls, boxes and dialogs answer
// with the numbers the programs expect.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/qt/qt_runtime.h"

namespace {

using namespace std::chrono_literals;

class QtRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = rt::CreateQtRuntime(argc_, argv_);
    runtime_->OpenWindow("Runtime test", "Courier New", 14, true);
    runtime_->SetHandlers({
        [this] { ++closes_; },
        [this](int key) { keys_.push_back(key); },
        [this] { clicks_.emplace_back(runtime_->MouseX(), runtime_->MouseY()); },
    });
  }

  static QWidget* Window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1String("window1")) return widget;
    }
    return nullptr;
  }
  static QWidget* Canvas() { return Window()->findChild<QWidget*>(QStringLiteral("canvas")); }
  static QScrollArea* ScrollArea() { return Window()->findChild<QScrollArea*>(); }

  // Calls ProcessEvents, as a program's loop does, until `done` holds or two
  // seconds have passed.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      runtime_->ProcessEvents();
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }

  int argc_ = 1;
  char name_[16] = "runtime_qt_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<rt::Runtime> runtime_;
  std::vector<int> keys_;
  std::vector<std::pair<double, double>> clicks_;
  int closes_ = 0;
};

// ---- window events -----------------------------------------------------------

TEST_F(QtRuntimeTest, KeysReachTheHandlerOnlyInsideProcessEvents) {
  struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;  // what the key types
    int code;          // -1: the key types nothing and is not delivered
  };
  const KeyCase cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 'a'},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
      {Qt::Key_5, Qt::NoModifier, "5", '5'},
      {Qt::Key_Shift, Qt::ShiftModifier, "", -1},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
      {Qt::Key_Return, Qt::NoModifier, "\r", 13},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
      {Qt::Key_Left, Qt::NoModifier, "", -1},
  };
  std::vector<int> expected;
  for (const KeyCase& c : cases) {
    QTest::sendKeyEvent(QTest::Click, Canvas(), c.key, QString::fromLatin1(c.text), c.modifiers);
    if (c.code >= 0) expected.push_back(c.code);
  }
  EXPECT_TRUE(keys_.empty()) << "a handler ran inside Qt's event dispatch";
  ASSERT_TRUE(PumpUntil([&] { return keys_.size() >= expected.size(); }));
  EXPECT_EQ(keys_, expected);
}

TEST_F(QtRuntimeTest, ClickAndCloseButtonGoToTheirHandlers) {
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(123, 45));
  Window()->close();
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(closes_, 0);
  ASSERT_TRUE(PumpUntil([&] { return closes_ == 1; }));
  ASSERT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(clicks_[0], std::make_pair(123.0, 45.0));
  // The window stays: closing it is the close handler's decision.
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_TRUE(runtime_->WindowIsOpen());
}

TEST_F(QtRuntimeTest, WaitEventHandlesOneQueuedEventPerCall) {
  QTest::keyClick(Canvas(), Qt::Key_X);
  QTest::keyClick(Canvas(), Qt::Key_Y);
  runtime_->WaitEvent();
  EXPECT_EQ(keys_, std::vector<int>{'x'});
  runtime_->WaitEvent();
  EXPECT_EQ(keys_, (std::vector<int>{'x', 'y'}));
}

TEST_F(QtRuntimeTest, WaitEventReturnsOnceTheWindowIsClosed) {
  runtime_->CloseWindow(1);
  EXPECT_FALSE(runtime_->WindowIsOpen());
  EXPECT_FALSE(Window()->isVisible());
  runtime_->WaitEvent();  // must not block with no window to wait on
  EXPECT_TRUE(keys_.empty());
}

TEST_F(QtRuntimeTest, TypedNumberIsEchoedWhileOtherEventsReachTheHandlers) {
  // "\b" Backspace, "\r" Enter, "\x1b" Esc.
  struct TypedCase {
    const char* keys;
    double value;
    const char* row;
  };
  const TypedCase cases[] = {
      {"-4x2\b7\x1b\r", -47, " n = -47"},  // letters ignored, Backspace erases, Esc to the handler
      {"\r5\r", 5, " n = 5"},              // Enter before any digit is ignored
      {"3-1\r", 31, " n = 31"},            // a minus after a digit is ignored
      {"\b\b12\b\b\b9\r", 9, " n = 9 "},   // Backspace at the start does nothing
      {"5.5\r", 5.5, " n = 5.5"},           // the decimal point is kept, not dropped
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.keys);
    runtime_->ClearScreen();
    keys_.clear();
    clicks_.clear();
    runtime_->PrintText(" n = ");
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(5, 6));
    for (const char* k = c.keys; *k != '\0'; ++k) QTest::keyClick(Canvas(), *k);
    const std::optional<double> value = runtime_->ReadValue(-1);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
    EXPECT_EQ(runtime_->Screen().RowText(1), c.row);
    EXPECT_EQ(runtime_->Screen().CursorRow(), 2);
    EXPECT_EQ(clicks_.size(), 1u);
    EXPECT_EQ(keys_, std::string(c.keys).find('\x1b') != std::string::npos
                         ? std::vector<int>{27}
                         : std::vector<int>{});
  }
}

// ---- painting ----------------------------------------------------------------

TEST_F(QtRuntimeTest, CanvasGrowsToTextAndDrawingSoTheWindowScrolls) {
  const int viewportHeight = ScrollArea()->viewport()->height();
  EXPECT_EQ(runtime_->WindowHeight(), viewportHeight);
  EXPECT_GT(viewportHeight, 100);

  for (int row = 1; row <= 200; ++row) runtime_->PrintLine("row");
  ASSERT_TRUE(PumpUntil([&] { return ScrollArea()->verticalScrollBar()->maximum() > 0; }));
  EXPECT_GE(Canvas()->height(), 200 * QFontMetrics(Canvas()->font()).height() / 2);

  runtime_->FillBox(10, 10, 2999, 20);
  ASSERT_TRUE(PumpUntil([&] { return Canvas()->width() >= 3000; }));
  EXPECT_GT(ScrollArea()->horizontalScrollBar()->maximum(), 0);

  runtime_->ClearScreen();
  ASSERT_TRUE(PumpUntil([&] { return ScrollArea()->verticalScrollBar()->maximum() == 0; }));
  EXPECT_EQ(Canvas()->width(), ScrollArea()->viewport()->width());
}

TEST_F(QtRuntimeTest, SmallerFontGivesSmallerCells) {
  for (int row = 1; row <= 60; ++row) runtime_->PrintLine(std::string(150, 'M'));
  ASSERT_TRUE(PumpUntil([&] { return ScrollArea()->verticalScrollBar()->maximum() > 0; }));
  const QSize at14 = Canvas()->minimumSize();
  runtime_->SetFontSize(8);
  runtime_->SetFontBold(false);
  runtime_->ProcessEvents();
  const QSize at8 = Canvas()->minimumSize();
  EXPECT_LT(at8.width(), at14.width() * 3 / 4);
  EXPECT_LT(at8.height(), at14.height() * 3 / 4);
  EXPECT_GT(at8.width(), at14.width() / 3);
}

TEST_F(QtRuntimeTest, PaintsTextAndDrawingInThePackedColours) {
  // 0xC83200 is red 0, green 50, blue 200.
  runtime_->SetTextColor(0xC83200);
  runtime_->FillBox(300, 300, 339, 339);
  runtime_->SetTextColor(rt::MakeColour(0, 160, 0));
  runtime_->DrawLine(300, 360, 399, 360);
  runtime_->SetTextColor(rt::MakeColour(200, 0, 0));
  runtime_->PrintText("MMMMMMMM");
  ASSERT_TRUE(PumpUntil([&] { return Canvas()->height() >= 340 && Canvas()->width() >= 340; }));
  runtime_->ProcessEvents();

  const QImage image = Canvas()->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const qreal scale = image.devicePixelRatio();
  auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * scale); };
  EXPECT_EQ(at(300, 300), QColor(0, 50, 200));
  EXPECT_EQ(at(339, 339), QColor(0, 50, 200));  // both corners belong to the box
  EXPECT_EQ(at(340, 320), QColor(Qt::white));
  EXPECT_EQ(at(350, 360), QColor(0, 160, 0));
  EXPECT_EQ(at(350, 361), QColor(Qt::white));

  // Some pixel of the first text row carries the red of the text.
  bool redText = false;
  for (int y = 0; y < 20 && !redText; ++y) {
    for (int x = 0; x < 60 && !redText; ++x) {
      const QColor c = at(x, y);
      redText = c.red() > 150 && c.green() < 60 && c.blue() < 60;
    }
  }
  EXPECT_TRUE(redText);
}

// ---- boxes -------------------------------------------------------------------

// Runs `answer` on the next message box once it is on the screen.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        timer_.stop();
        seen_ = box->text();
        answer_(*box);
      }
    });
    timer_.start(10);
  }
  const QString& Text() const { return seen_; }

 private:
  std::function<void(QMessageBox&)> answer_;
  QTimer timer_;
  QString seen_;
};

QAbstractButton* ButtonNamed(QMessageBox& box, const QString& caption) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}

TEST_F(QtRuntimeTest, AlertReturnsTheNumberOfTheButtonPressed) {
  struct AlertCase {
    const char* action;  // a caption to click, "Esc" or "Enter"
    int defaultButton;
    int result;
  };
  const AlertCase cases[] = {
      {"Exit", 2, 1}, {"Continue", 1, 2}, {"Later", 1, 3},
      {"Esc", 1, 3},    // Esc chooses the last button
      {"Enter", 2, 2},  // Enter chooses the preselected button
      {"Enter", 1, 1},
  };
  for (const AlertCase& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " default " + std::to_string(c.defaultButton));
    const QString action = QString::fromLatin1(c.action);
    BoxAnswerer answerer([&](QMessageBox& box) {
      if (action == QLatin1String("Esc")) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else if (action == QLatin1String("Enter")) {
        QTest::keyClick(&box, Qt::Key_Return);
      } else if (QAbstractButton* button = ButtonNamed(box, action)) {
        button->click();
      } else {
        ADD_FAILURE() << "no button " << c.action;
        QTest::keyClick(&box, Qt::Key_Escape);
      }
    });
    EXPECT_EQ(runtime_->Alert(1, "Do you want to stop|and exit?", c.defaultButton,
                              "Exit|Continue|Later"),
              c.result);
    EXPECT_EQ(answerer.Text(), QStringLiteral("Do you want to stop\nand exit?"));
  }
}

TEST_F(QtRuntimeTest, MessageBoxGivesOneForOkAndTwoForCancel) {
  {
    BoxAnswerer answerer([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(runtime_->MessageBox("Continue?", " Solution 1 of 2", 1), 1);
  }
  {
    BoxAnswerer answerer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(runtime_->MessageBox("Continue?", " Solution 1 of 2", 1), 2);
  }
  {
    BoxAnswerer answerer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(runtime_->MessageBox("Continue?", " Solution 1 of 2", 1), 1);
  }
}

// ---- dialogs -------------------------------------------------------------------

class QtDialogTest : public QtRuntimeTest {
 protected:
  static constexpr int kDialog = 9;
  // Check and option buttons take clicks on their box and their text only.
  static constexpr QPoint kOnIndicator{8, 10};

  void SetUp() override {
    QtRuntimeTest::SetUp();
    runtime_->CreateDialog(kDialog, "Options   ");
    runtime_->SetDialogFont("Arial", 12, 1, 0);
    runtime_->SetDialogSize(320, 300);
    for (const rt::ControlSpec& control : controls_) runtime_->CreateControl(control);
    runtime_->SetDefaultButton(101);
    runtime_->SetCancelButton(102);
    runtime_->ShowDialog(kDialog);
  }

  static QDialog* Dialog() {
    return qobject_cast<QDialog*>(
        Window()->findChild<QWidget*>(QStringLiteral("dialog"), Qt::FindDirectChildrenOnly));
  }
  template <class W>
  static W* Control(const char* name) {
    return Dialog()->findChild<W*>(QString::fromLatin1(name));
  }
  std::pair<int, int> NextDialogEvent() {
    runtime_->WaitDialogEvent();
    return {runtime_->EventMessage(), runtime_->EventCommand()};
  }

  using K = rt::ControlKind;
  using S = rt::ControlStyle;
  // Two option groups (the second starts after the check box), a text box and
  // two buttons, laid out as the dialog engine lays out its rows.
  const std::vector<rt::ControlSpec> controls_ = {
      {K::Label, "D_L", 1, "Numbers?", 401, 10, 15, 90, 22, S::Static},
      {K::Frame, "D_G", 1, "", 0, 107, 2, 126, 72, S::Static},
      {K::OptionButton, "D_B", 1, "random", 601, 110, 15, 120, 20, S::AutoOptionNoTab},
      {K::OptionButton, "D_B", 2, "distinct", 602, 110, 45, 120, 20, S::AutoOptionNoTab},
      {K::CheckBox, "D_B", 3, "rows", 503, 110, 75, 120, 20, S::AutoCheckTabStop},
      {K::OptionButton, "D_B", 4, "left", 604, 110, 105, 120, 20, S::AutoOptionNoTab},
      {K::OptionButton, "D_B", 5, "right", 605, 110, 135, 120, 20, S::AutoOptionNoTab},
      {K::TextBox, "D_TB", 6, "12,5", 206, 110, 165, 120, 26, S::SingleLineScroll},
      {K::CommandButton, "D_Cmd", 1, "OK", 101, 10, 225, 70, 30, S::TabStop},
      {K::CommandButton, "D_Cmd", 2, "Cancel", 102, 85, 225, 70, 30, S::TabStop},
  };
};

TEST_F(QtDialogTest, ControlsStandWhereTheyWerePlacedAndFitTheDialog) {
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(Dialog()->isVisible());
  EXPECT_TRUE(Dialog()->isModal());
  for (const rt::ControlSpec& control : controls_) {
    const std::string name = control.arrayName + "(" + std::to_string(control.index) + ")";
    SCOPED_TRACE(name);
    const QWidget* widget = Control<QWidget>(name.c_str());
    ASSERT_NE(widget, nullptr);
    const QRect placed(control.x, control.y, control.width, control.height);
    if (control.kind == K::Frame) {
      // A frame draws its border like a group box, from half a line below the
      // top of its rectangle; it still holds its group's option buttons.
      EXPECT_TRUE(placed.contains(widget->geometry()));
      EXPECT_TRUE(widget->geometry().contains(Control<QWidget>("D_B(1)")->geometry()));
      EXPECT_TRUE(widget->geometry().contains(Control<QWidget>("D_B(2)")->geometry()));
    } else {
      EXPECT_EQ(widget->geometry(), placed);
    }
    EXPECT_TRUE(Dialog()->rect().contains(widget->geometry()));
  }
  EXPECT_EQ(runtime_->ControlText(kDialog, 206), "12,5");
  EXPECT_TRUE(Control<QPushButton>("D_Cmd(1)")->isDefault());
  EXPECT_FALSE(Control<QPushButton>("D_Cmd(2)")->isDefault());
}

TEST_F(QtDialogTest, OptionButtonsExcludeEachOtherOnlyWithinTheirGroup) {
  runtime_->SetCheck(kDialog, 601, 1);
  runtime_->SetCheck(kDialog, 604, 1);
  runtime_->SetCheck(kDialog, 503, 1);
  QTest::mouseClick(Control<QRadioButton>("D_B(2)"), Qt::LeftButton, {}, kOnIndicator);
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, 602));
  EXPECT_EQ(runtime_->IsChecked(kDialog, 601), 0);
  EXPECT_EQ(runtime_->IsChecked(kDialog, 602), 1);
  EXPECT_EQ(runtime_->IsChecked(kDialog, 604), 1);
  EXPECT_EQ(runtime_->IsChecked(kDialog, 605), 0);

  QTest::mouseClick(Control<QRadioButton>("D_B(5)"), Qt::LeftButton, {}, kOnIndicator);
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, 605));
  EXPECT_EQ(runtime_->IsChecked(kDialog, 602), 1);
  EXPECT_EQ(runtime_->IsChecked(kDialog, 604), 0);

  QTest::mouseClick(Control<QCheckBox>("D_B(3)"), Qt::LeftButton, {}, kOnIndicator);
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, 503));
  EXPECT_EQ(runtime_->IsChecked(kDialog, 503), 0);
}

TEST_F(QtDialogTest, KeysAndClicksGiveTheirCommands) {
  QLineEdit* edit = Control<QLineEdit>("D_TB(6)");
  QTest::keyClick(edit, Qt::Key_3);
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, 206));
  EXPECT_EQ(runtime_->ControlText(kDialog, 206), "12,53");

  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, rt::kCancelCommand));
  Dialog()->close();  // the dialog's close box
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, rt::kCancelCommand));
  EXPECT_TRUE(Dialog()->isVisible()) << "the program closes the dialog, not Esc";

  QTest::keyClick(edit, Qt::Key_Return);  // Enter presses the default button
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, 101));
  QTest::mouseClick(Control<QPushButton>("D_Cmd(2)"), Qt::LeftButton);
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, 102));

  runtime_->CloseDialog(kDialog);
  for (const QDialog* dialog : Window()->findChildren<QDialog*>()) {
    EXPECT_FALSE(dialog->isVisible()) << "a closed dialog is still on the screen";
  }
  // With no dialog on the screen, waiting for one gives the cancel command at once.
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, rt::kCancelCommand));
}

TEST_F(QtDialogTest, TextIsMeasuredInTheDialogFont) {
  runtime_->SetDialogFont("Arial", 12, 1, 0);
  const double width12 = runtime_->TextWidth("Water Retention");
  const double height12 = runtime_->TextHeight("Äg|");
  runtime_->SetDialogFont("Arial", 24, 1, 0);
  EXPECT_NEAR(runtime_->TextWidth("Water Retention") / width12, 2.0, 0.25);
  EXPECT_NEAR(runtime_->TextHeight("Äg|") / height12, 2.0, 0.25);
  EXPECT_LT(runtime_->TextWidth("ii"), runtime_->TextWidth("WW"));
}

// ---- no display ----------------------------------------------------------------

// Starts the runtime as a program would, with only `display` (null: none)
// naming a display.
void StartWithDisplay(const char* display, rt::WindowlessRun windowless) {
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("WAYLAND_DISPLAY");
  if (display != nullptr) {
    setenv("DISPLAY", display, 1);
  } else {
    unsetenv("DISPLAY");
  }
  int argc = 1;
  char name[] = "runtime_qt_test";
  char* argv[] = {name, nullptr};
  const std::unique_ptr<rt::Runtime> runtime = rt::CreateQtRuntime(argc, argv, windowless);
}

TEST(QtRuntimeStartTest, WithoutADisplayOneSentenceAndStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using rt::WindowlessRun;
  struct DisplayCase {
    const char* name;
    const char* display;
    WindowlessRun windowless;
    const char* sentence;
  };
  // A program that has a batch mode names it; the others do not.
  const DisplayCase cases[] = {
      {"no DISPLAY", nullptr, WindowlessRun::None, "^No display found: [^\n-]*\\.\n$"},
      {"DISPLAY names no server", ":987", WindowlessRun::None, "^No display found: [^\n-]*\\.\n$"},
      {"no DISPLAY, batch", nullptr, WindowlessRun::Batch, "^No display found: [^\n]*--batch\\.\n$"},
      {"no server, batch", ":987", WindowlessRun::Batch, "^No display found: [^\n]*--batch\\.\n$"},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(StartWithDisplay(c.display, c.windowless), ::testing::ExitedWithCode(1), c.sentence);
  }
}

}  // namespace
