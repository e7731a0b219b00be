// The dialog engine on the Qt runtime: a real dialog over the program window
// on Qt's headless platform, driven with QTest while DlgShow waits for it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "dialog/dialog_engine.h"
#include "runtime/qt/qt_runtime.h"
#include "tests/support/shown_window.h"

namespace {

// The working values of the survey program's options dialog, with its defaults.
struct SurveyOptions {
  int32_t numbers = 3, magic = 0, lake = 0;
  double order = 15, low = 1, high = 225, count = 10000;
  int32_t show = 2, files = 0, save = 0, button = 1;

  void AddTo(dialog::DialogEngine& engine, int points) {
    engine.DlgBegin("Water Retention Options");
    engine.DlgFontName = "Arial";
    engine.DlgFontSize = points;
    engine.DlgFontSwitch1 = 1;
    engine.DlgFontSwitch2 = 0;
    engine.DlgOptionGroup("Numbers?|random|distinct|consecutive", numbers);
    engine.DlgCheckGroup("Magic?|rows|columns|diagonals", magic);
    engine.DlgCheckGroup("Lake?", lake);
    engine.DlgNumberField("Order:", order);
    engine.DlgNumberField("Lowest number:", low);
    engine.DlgNumberField("Highest number:", high);
    engine.DlgNumberField("How many squares?", count);
    engine.DlgCheckGroup("Show squares?|minima|maxima", show);
    engine.DlgCheckGroup("Create files?|squares (min, max)|retention data", files);
    engine.DlgCheckGroup("Save options?", save);
    engine.DlgButtons("Ok|Cancel", button);
    engine.DlgDefaultButton = 1;
  }
};

template <typename Widget>
Widget* FindByText(QDialog* dialog, const QString& text) {
  for (Widget* widget : dialog->findChildren<Widget*>())
    if (widget->text() == text) return widget;
  return nullptr;
}

// Clicks a check box or option button on its indicator, where a person clicks.
void ClickIndicator(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

class DialogQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = rt::CreateQtRuntime(argc_, argv_);
    runtime_->OpenWindow("Dialog test", "Courier New", 10, false);
    engine_ = std::make_unique<dialog::DialogEngine>(*runtime_);
    engine_->DlgInit();
  }
  void TearDown() override {
    engine_.reset();
    runtime_.reset();
  }

  // Runs DlgShow; `act` runs once the dialog is on the screen, from the
  // runtime's event wait, and must press a button, Esc or the close box.
  // Returns false when the dialog never appeared.
  bool ShowAndDo(const std::function<void(QDialog*)>& act) {
    bool acted = false;
    int visibleTicks = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = test_support::ShownWindow<QDialog>();
      if (dialog == nullptr || !dialog->isVisible() || acted) return;
      // The first tick may come from ShowDialog's own pass through the event
      // loop, before the initial states are set; the second one comes from
      // the engine's wait for a dialog event.
      if (++visibleTicks < 2) return;
      acted = true;
      poll.stop();
      act(dialog);
    });
    poll.start();
    // A dialog still open after a few seconds (it never showed, or `act` failed
    // before closing it) is cancelled, so that a fault ends the test instead
    // of hanging it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      if (QWidget* open = test_support::ShownWindow<QDialog>()) open->close();
    });
    watchdog.start(5000);
    engine_->DlgShow();
    return acted;
  }

  int argc_ = 1;
  char arg0_[16] = "dialog_qt_tests";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<rt::Runtime> runtime_;
  std::unique_ptr<dialog::DialogEngine> engine_;
};

TEST_F(DialogQtTest, ClickAndTypingChangeTheValuesAfterOk) {
  SurveyOptions options;
  options.AddTo(*engine_, 12);
  bool overWindow = false, columnsTicked = false;
  ASSERT_TRUE(ShowAndDo([&](QDialog* dialog) {
    overWindow = dialog->parentWidget() != nullptr &&
                 dialog->parentWidget()->objectName() == QLatin1String("window1");
    QCheckBox* columns = FindByText<QCheckBox>(dialog, "columns");
    QLineEdit* order = FindByText<QLineEdit>(dialog, "15");
    QLineEdit* count = FindByText<QLineEdit>(dialog, "10000");
    QPushButton* ok = FindByText<QPushButton>(dialog, "Ok");
    ASSERT_TRUE(columns && order && count && ok);
    ClickIndicator(columns);
    columnsTicked = columns->isChecked();
    order->setFocus();
    order->selectAll();
    QTest::keyClicks(order, "12,5");
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "2 000");
    QTest::mouseClick(ok, Qt::LeftButton);
  }));
  EXPECT_TRUE(overWindow);
  EXPECT_TRUE(columnsTicked);
  EXPECT_EQ(options.button, 1);
  EXPECT_EQ(options.magic, 2);
  EXPECT_EQ(options.order, 12.5);
  EXPECT_EQ(options.count, 2000);
  // Untouched controls give back what they showed.
  EXPECT_EQ(options.numbers, 3);
  EXPECT_EQ(options.show, 2);
  EXPECT_EQ(options.low, 1);
  EXPECT_EQ(options.high, 225);
  EXPECT_EQ(options.save, 0);
}

TEST_F(DialogQtTest, OptionButtonsOfOneGroupExcludeEachOther) {
  SurveyOptions options;
  options.AddTo(*engine_, 12);
  ASSERT_TRUE(ShowAndDo([&](QDialog* dialog) {
    QRadioButton* random = FindByText<QRadioButton>(dialog, "random");
    QRadioButton* consecutive = FindByText<QRadioButton>(dialog, "consecutive");
    ASSERT_TRUE(random && consecutive);
    EXPECT_TRUE(consecutive->isChecked());
    ClickIndicator(random);
    EXPECT_TRUE(random->isChecked());
    EXPECT_FALSE(consecutive->isChecked());
    QTest::keyClick(dialog, Qt::Key_Return);  // the default button, Ok
  }));
  EXPECT_EQ(options.button, 1);
  EXPECT_EQ(options.numbers, 1);
}

TEST_F(DialogQtTest, EscAndTheCloseBoxCancel) {
  struct Case {
    const char* name;
    std::function<void(QDialog*)> close;
  };
  const Case cases[] = {
      {"Esc", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"close box", [](QDialog* d) { d->close(); }},
      {"Cancel", [](QDialog* d) { QTest::mouseClick(FindByText<QPushButton>(d, "Cancel"),
                                                    Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurveyOptions options;
    options.AddTo(*engine_, 12);
    ASSERT_TRUE(ShowAndDo([&](QDialog* dialog) {
      ClickIndicator(FindByText<QCheckBox>(dialog, "rows"));
      QLineEdit* order = FindByText<QLineEdit>(dialog, "15");
      order->selectAll();
      QTest::keyClicks(order, "99");
      c.close(dialog);
    }));
    EXPECT_EQ(options.button, 2);
    EXPECT_EQ(options.magic, 0);
    EXPECT_EQ(options.order, 15);
  }
}

// At both font sizes every control lies inside the dialog, each box inside the
// frame of its group, and no two boxes or fields overlap.
TEST_F(DialogQtTest, ControlsFitTheDialogAndTheirFrames) {
  for (const int points : {12, 10}) {
    SCOPED_TRACE(points);
    SurveyOptions options;
    options.AddTo(*engine_, points);
    ASSERT_TRUE(ShowAndDo([&](QDialog* dialog) {
      const QRect inside = dialog->rect();
      QList<QWidget*> boxes;
      for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(inside.contains(child->geometry()))
            << child->objectName().toStdString() << " outside the dialog";
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child))
          boxes.push_back(child);
      }
      for (qsizetype a = 0; a < boxes.size(); ++a)
        for (qsizetype b = a + 1; b < boxes.size(); ++b)
          EXPECT_FALSE(boxes[a]->geometry().intersects(boxes[b]->geometry()))
              << boxes[a]->objectName().toStdString() << " overlaps "
              << boxes[b]->objectName().toStdString();
      // A frame's border crosses no box: each box lies wholly inside or
      // wholly outside every frame.
      for (const QFrame* frame : dialog->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
        if (!frame->objectName().startsWith("D_G")) continue;
        for (const QWidget* box : boxes)
          EXPECT_TRUE(frame->geometry().contains(box->geometry()) ||
                      !frame->geometry().intersects(box->geometry()))
              << frame->objectName().toStdString() << " crosses "
              << box->objectName().toStdString();
      }
      const QFrame* numbersFrame = dialog->findChild<QFrame*>("D_G(1)");
      ASSERT_NE(numbersFrame, nullptr);
      for (const char* text : {"random", "distinct", "consecutive"})
        EXPECT_TRUE(numbersFrame->geometry().contains(
            FindByText<QRadioButton>(dialog, text)->geometry()))
            << text;
      // Every box text is drawn in full: the style's room for it beside the
      // indicator holds the text.
      for (QAbstractButton* box : dialog->findChildren<QAbstractButton*>()) {
        const bool check = qobject_cast<QCheckBox*>(box) != nullptr;
        if (!check && qobject_cast<QRadioButton*>(box) == nullptr) continue;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect room = box->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, box);
        EXPECT_GE(room.width(), box->fontMetrics().horizontalAdvance(box->text()))
            << box->text().toStdString();
      }
      QTest::keyClick(dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(options.button, 2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The tests open real widgets; without a display they use Qt's headless one.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
