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
#include <QScreen>
#include <QGuiApplication>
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
#include "tests/support/shown_window.h"

namespace {

using namespace std::chrono_literals;

class QtRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = rt::CreateQtRuntime(argc_, argv_);
    runtime_->OpenWindow("Runtime test", "Courier New", 14, true);
    // The window may still take its opening size (a maximized one on a small
    // screen); that resize goes before the tests' own events.
    PumpUntil([] { return false; }, 50ms);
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

  // Calls ProcessEvents, as a program's loop does, until `done` holds or the
  // limit has passed.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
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

// Notes the screen model's version each time the canvas paints.
class PaintWatcher : public QObject {
 public:
  PaintWatcher(QWidget* canvas, const rt::ScreenModel& screen) : screen_(screen) {
    canvas->installEventFilter(this);
  }
  uint64_t PaintedVersion() const { return painted_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_ = screen_.Version();
    return false;
  }

 private:
  const rt::ScreenModel& screen_;
  uint64_t painted_ = UINT64_MAX;
};

// Calls ProcessEvents until the runtime has passed through Qt's event loop
// once (a posted event arrives only there), as a program's next poll does.
void PollOnce(rt::Runtime& runtime) {
  bool passed = false;
  QObject marker;
  QMetaObject::invokeMethod(&marker, [&passed] { passed = true; }, Qt::QueuedConnection);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!passed && std::chrono::steady_clock::now() < deadline) runtime.ProcessEvents();
  ASSERT_TRUE(passed) << "ProcessEvents never looked at the window system";
}

// A change is never left unpainted: one made right after a repaint is
// painted by a later poll although nothing changes any more, and the poll
// that takes a change over paints it before it returns (the program may
// compute for seconds before its next poll, and a platform may hold a
// requested repaint until its next frame).
TEST_F(QtRuntimeTest, EveryChangeIsPaintedByThePollThatTakesItOver) {
  PaintWatcher watcher(Canvas(), runtime_->Screen());
  const auto painted = [&] { return watcher.PaintedVersion() == runtime_->Screen().Version(); };
  runtime_->PrintLine("start");
  ASSERT_TRUE(PumpUntil(painted));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    runtime_->PrintLine("count " + std::to_string(round));
    PollOnce(*runtime_);
    EXPECT_TRUE(PumpUntil(painted)) << "a change made within the repaint period was dropped";

    std::this_thread::sleep_for(40ms);  // longer than the repaint period
    runtime_->PrintLine("after a pause " + std::to_string(round));
    PollOnce(*runtime_);
    EXPECT_TRUE(painted()) << "the poll took the change over without painting it";
  }
}

// The window opens at 1280 x 900 where the screen's available area holds
// that, else filling the available area; it can be resized, and a new height
// of the drawing area reaches the resize handler.
TEST_F(QtRuntimeTest, OpensLargeAndReportsResizes) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  // Where 1280 x 900 does not fit, the frame fills the available area.
  const bool fits = room.width() >= 1280 && room.height() >= 900;
  ASSERT_TRUE(PumpUntil([&] {
    const QSize size = fits ? Window()->size() : Window()->frameGeometry().size();
    return size.width() >= std::min(1280, room.width()) &&
           size.height() >= std::min(900, room.height());
  })) << Window()->frameGeometry().width() << " x " << Window()->frameGeometry().height()
      << " in " << room.width() << " x " << room.height();
  EXPECT_TRUE(room.contains(Window()->geometry()));
  EXPECT_EQ(Window()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_TRUE(Window()->windowFlags() & Qt::WindowMaximizeButtonHint);

  int resizes = 0;
  int heightSeen = 0;
  runtime_->SetHandlers({.Resize = [&] {
    ++resizes;
    heightSeen = runtime_->WindowHeight();
  }});
  const int before = runtime_->WindowHeight();
  Window()->showNormal();
  Window()->resize(Window()->width() - 40, Window()->height() - 120);
  ASSERT_TRUE(PumpUntil([&] { return resizes > 0; }));
  EXPECT_EQ(heightSeen, runtime_->WindowHeight());
  EXPECT_EQ(runtime_->WindowHeight(), before - 120);
  EXPECT_EQ(resizes, 1);
}

// WindowHeight leaves the horizontal scroll bar out, so a drawing sized to it
// does not change its own size when it gets wider than the window.
TEST_F(QtRuntimeTest, WindowHeightStaysWhenAScrollBarComes) {
  const int height = runtime_->WindowHeight();
  runtime_->FillBox(10, 10, 6000, 20);
  ASSERT_TRUE(PumpUntil([&] { return ScrollArea()->horizontalScrollBar()->isVisible(); }));
  EXPECT_LT(ScrollArea()->viewport()->height(), height);
  EXPECT_EQ(runtime_->WindowHeight(), height);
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
      if (auto* box = test_support::ShownWindow<QMessageBox>()) {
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

// The window's close button while a box is open: the box goes at once with
// the answer Esc gives, keys and clicks sent to the window meanwhile are
// dropped, and the close request reaches the close handler afterwards.
TEST_F(QtRuntimeTest, ACloseRequestAnswersAnOpenBoxThenReachesTheHandler) {
  struct BoxCase {
    const char* name;
    std::function<int()> show;
    int escAnswer;
  };
  const BoxCase cases[] = {
      {"stop question", [&] { return runtime_->Alert(1, "Stop?", 1, "Exit|Continue"); }, 2},
      {"start question", [&] { return runtime_->Alert(3, "Start?", 2, "Start|  Cancel  "); }, 2},
      {"one button", [&] { return runtime_->Alert(3, "No room.", 1, "  Exit  "); }, 1},
      {"Continue?", [&] { return runtime_->MessageBox("Continue?", " Solution 1 of 2", 1); }, 2},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    closes_ = 0;
    keys_.clear();
    clicks_.clear();
    bool closedWhileShown = false;
    BoxAnswerer answerer([&](QMessageBox& box) {
      QTest::keyClick(Canvas(), Qt::Key_Escape);
      QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(30, 30));
      Window()->close();
      closedWhileShown = true;
      // Should the box stay, a button other than its Esc answer ends the
      // wait, which the expectations below then report.
      QTimer::singleShot(3000, &box, [&box] {
        QAbstractButton* other = box.escapeButton();
        for (QAbstractButton* button : box.buttons()) {
          if (button != box.escapeButton()) other = button;
        }
        other->click();
      });
    });
    const auto start = std::chrono::steady_clock::now();
    const int answer = c.show();
    EXPECT_TRUE(closedWhileShown);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the box waited for an answer";
    EXPECT_EQ(answer, c.escAnswer);
    EXPECT_EQ(test_support::ShownWindow<QMessageBox>(), nullptr) << "the box is still shown";
    EXPECT_EQ(closes_, 0) << "the handler ran inside the box";
    ASSERT_TRUE(PumpUntil([&] { return closes_ == 1; }));
    EXPECT_TRUE(keys_.empty()) << "a key to the window behind the box was taken";
    EXPECT_TRUE(clicks_.empty()) << "a click on the window behind the box was taken";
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

// The window's close button while the dialog waits: the dialog reports the
// cancel command, and the close request waits for the close handler. Keys and
// clicks sent to the window behind the dialog are dropped.
TEST_F(QtDialogTest, ACloseRequestCancelsTheDialogAndKeysBehindItAreDropped) {
  QTest::keyClick(Canvas(), Qt::Key_Q);
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(40, 40));
  QTimer::singleShot(20, Window(), [] { Window()->close(); });
  // Should the close be lost, OK ends the wait, which the check below reports.
  QTimer::singleShot(3000, Dialog(), [this] { Control<QPushButton>("D_Cmd(1)")->click(); });
  EXPECT_EQ(NextDialogEvent(), std::make_pair(rt::kCommandMessage, rt::kCancelCommand));
  EXPECT_EQ(closes_, 0);
  runtime_->CloseDialog(kDialog);
  ASSERT_TRUE(PumpUntil([&] { return closes_ == 1; }));
  EXPECT_TRUE(keys_.empty());
  EXPECT_TRUE(clicks_.empty());

  // Once the dialog is closed the window takes keys again.
  QTest::keyClick(Canvas(), Qt::Key_Q);
  ASSERT_TRUE(PumpUntil([&] { return !keys_.empty(); }));
  EXPECT_EQ(keys_, std::vector<int>{'q'});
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
