/*
 * Shows message boxes and waits for the answer in a local event loop, during which the rest of the
 * application keeps receiving events. Both Run functions build a box, pass it to WaitForAnswer and
 * then read clickedButton. That stays null after an interruption, so each falls through to its
 * cancelling result.
 */
#include "runtime/qt/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace rt::qt {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon IconOf(int icon) {
  switch (icon) {
    case 1: return QMessageBox::Question;
    case 2: return QMessageBox::Information;
    case 3: return QMessageBox::Warning;
    case 4: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
  }
}

// Shows the box and processes events until it is answered or interrupted;
// an interrupted box is hidden unanswered.
void WaitForAnswer(QMessageBox& box, const Interruption& interrupted) {
  // `interrupted` is also asked before the first wait, so a condition that already holds ends the
  // box at once. Each wait sleeps until an event arrives, so a change in the condition is noticed
  // only after the next event.
  bool answered = false;
  QObject::connect(&box, &QDialog::finished, [&answered] { answered = true; });
  box.setWindowModality(Qt::NonModal);
  box.show();
  box.raise();
  box.activateWindow();
  while (!answered && !interrupted()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (!answered) box.hide();
}

}  // namespace

int RunAlert(QWidget* parent, const QString& title, int icon, std::string_view lines,
             int defaultButton, std::string_view buttons, const Interruption& interrupted) {
  QMessageBox box(parent);
  box.setWindowTitle(title);
  box.setIcon(IconOf(icon));
  box.setText(FromUtf8(lines).split(QLatin1Char('|')).join(QLatin1Char('\n')));
  // All buttons get the same role, so they stay in the order of their captions.
  std::vector<QPushButton*> pushButtons;
  // Splitting an empty text still gives one part, so there is at least one button and back() below
  // is valid.
  for (const QString& caption : FromUtf8(buttons).split(QLatin1Char('|'))) {
    pushButtons.push_back(box.addButton(caption, QMessageBox::ActionRole));
  }
  // A number outside 1..count sets no default button here.
  if (defaultButton >= 1 && defaultButton <= static_cast<int>(pushButtons.size())) {
    box.setDefaultButton(pushButtons[defaultButton - 1]);
  }
  box.setEscapeButton(pushButtons.back());
  WaitForAnswer(box, interrupted);
  for (size_t i = 0; i < pushButtons.size(); ++i) {
    if (box.clickedButton() == pushButtons[i]) return static_cast<int>(i) + 1;
  }
  // With three buttons, an interrupted box returns 3, the same as Esc.
  return static_cast<int>(pushButtons.size());
}

int RunOkCancel(QWidget* parent, std::string_view prompt, std::string_view title,
                const Interruption& interrupted) {
  QMessageBox box(parent);
  box.setWindowTitle(FromUtf8(title));
  box.setText(FromUtf8(prompt));
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  WaitForAnswer(box, interrupted);
  return box.clickedButton() == box.button(QMessageBox::Ok) ? 1 : 2;
}

}  // namespace rt::qt
