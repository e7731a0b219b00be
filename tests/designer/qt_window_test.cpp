// Pondwright in a real window on Qt's headless platform: the order typed with
// key clicks, the listing, a mouse click on a cell, and the line it adds seen
// both in the screen model's drawing and in the pixels the window paints.
// The program ends the process (EndProgram), so it runs in a child process of
// a death test and reports through its exit status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "designer/pondwright.h"
#include "designer_test_util.h"
#include "runtime/qt/qt_runtime.h"

namespace designer {
namespace {

QWidget* Window() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("window1")) return widget;
  }
  return nullptr;
}

QWidget* Canvas() {
  QWidget* window = Window();
  return window ? window->findChild<QWidget*>(QStringLiteral("canvas")) : nullptr;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(2);
}

// Runs Pondwright with a timer that plays the user; never returns.
[[noreturn]] void DesignInWindow() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // headless unless a platform is chosen
  static int argc = 1;
  static char name[] = "designer_tests";
  static char* argv[] = {name, nullptr};
  auto runtime = rt::CreateQtRuntime(argc, argv);
  Pondwright program(*runtime);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int step = 0;
  int cellX = 0, cellY = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (std::chrono::steady_clock::now() > deadline) Fail("timed out at step " + std::to_string(step));
    QWidget* canvas = Canvas();
    if (canvas == nullptr) return;
    const rt::ScreenModel& screen = runtime->Screen();
    switch (step) {
      case 0:  // the start screen waits for the order
        if (screen.RowText(6) != " n = ") return;
        QTest::keyClicks(canvas, "8");
        QTest::keyClick(canvas, Qt::Key_Return);
        step = 1;
        return;
      case 1: {  // order 8 has one best design, (2, 2, 2, 2): no question
        if (program.Lake.Order != 8 || program.Display.CellSize == 0) return;
        if (screen.RowText(2) != " Square ...") return;
        const int size = program.Display.CellSize;
        // Cell (3, 3) lies on the line of length 3 at corner 1.
        cellX = program.Display.GridLeft + 2 * size + size / 2;
        cellY = program.Display.GridTop + 2 * size + size / 2;
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(cellX, cellY));
        step = 2;
        return;
      }
      case 2: {
        if (program.Lake.CornerLines[1][1] != 3) return;
        if (program.Lake.CornerLines[1][2] != 2) Fail("corner 1 does not hold 3 and 2");
        const rt::Colour orange = rt::MakeColour(255, 110, 40);
        if (testing::BoxColourAt(screen.Drawing(), cellX, cellY) != orange) {
          Fail("the drawing does not show the line");
        }
        const QColor painted = canvas->grab().toImage().pixelColor(cellX, cellY);
        if (painted != QColor(255, 110, 40)) {
          Fail("the window paints " + painted.name().toStdString() + " at the line");
        }
        std::fprintf(stderr, "line drawn\n");
        std::fflush(stderr);
        step = 3;
        Window()->close();  // the close handler ends the program
        return;
      }
      default:
        return;
    }
  });
  timer.start(20);
  program.Main();
  Fail("the program returned");
}

TEST(PondwrightWindow, TypedOrderAndClickDrawALine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DesignInWindow(), ::testing::ExitedWithCode(0), "line drawn");
}

}  // namespace
}  // namespace designer
