/*
 * Builds a dialog from control specs and turns what the user does in it into entries of the shared
 * event queue. AddControl makes one widget per call, places it and files it by identifier; the
 * lookup, check and text methods go through that map, so a control must be added before they can
 * reach it. Widget signals, Esc and the close box all end in Send, which only appends a command.
 * Option buttons are grouped by the order of the AddControl calls.
 */
#include "runtime/qt/dialog_window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace rt::qt {

DialogWindow::DialogWindow(QWidget* parent, EventQueue& events)
    : QDialog(parent), events_(events) {
  setObjectName(QStringLiteral("dialog"));
  setSizeGripEnabled(false);
}

void DialogWindow::AddControl(const ControlSpec& control) {
  const QString caption = QString::fromUtf8(control.caption.data(),
                                            static_cast<qsizetype>(control.caption.size()));
  const int id = control.identifier;
  QWidget* widget = nullptr;
  bool isOption = false;
  switch (control.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(caption, this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      widget = label;
      break;
    }
    case ControlKind::Frame: {
      auto* frame = new QFrame(this);
      frame->setFrameShape(QFrame::Box);
      frame->setFrameShadow(QFrame::Sunken);
      // Clicks pass through the frame, so it cannot swallow those meant for the controls it
      // overlaps, whichever was added first.
      frame->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = frame;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(caption, this);
      connect(box, &QAbstractButton::clicked, this, [this, id] { Send(id); });
      widget = box;
      break;
    }
    case ControlKind::OptionButton: {
      auto* option = new QRadioButton(caption, this);
      option->setAutoExclusive(false);  // the group below does it
      // The sequence option, option, check box, option gives two groups, the first with two
      // buttons. The no-tab style is looked at only for later members, so the first button of a
      // group keeps its normal focus policy and the group stays reachable with Tab.
      if (!lastWasOption_) {
        optionGroup_ = new QButtonGroup(this);
        optionGroup_->setExclusive(true);
      } else if (control.style == ControlStyle::AutoOptionNoTab) {
        // One tab stop per group; the arrow keys move within it.
        option->setFocusPolicy(Qt::ClickFocus);
      }
      optionGroup_->addButton(option);
      connect(option, &QAbstractButton::clicked, this, [this, id] { Send(id); });
      widget = option;
      isOption = true;
      break;
    }
    case ControlKind::TextBox: {
      auto* edit = new QLineEdit(caption, this);
      // textEdited fires for the user's typing but not for setText, so text set by code records no
      // command.
      connect(edit, &QLineEdit::textEdited, this, [this, id] { Send(id); });
      widget = edit;
      break;
    }
    case ControlKind::CommandButton: {
      auto* button = new QPushButton(caption, this);
      button->setAutoDefault(false);  // Enter presses the one default button only
      connect(button, &QAbstractButton::clicked, this, [this, id] { Send(id); });
      widget = button;
      break;
    }
  }
  // Any control of another kind, a frame included, ends the current option group.
  lastWasOption_ = isOption;
  widget->setObjectName(QString::fromStdString(control.arrayName) + '(' +
                        QString::number(control.index) + ')');
  widget->setGeometry(control.x, control.y, control.width, control.height);
  if (control.kind == ControlKind::Frame) {
    // A group's frame rectangle begins half a line above its first box, where
    // a group box would carry its caption. The border is drawn from there, as
    // a group box draws it, so it runs in the gap above the first box instead
    // of through the row above.
    const int halfLine = qRound(QFontMetricsF(font()).height()) / 2;
    // The top moves down by as much as the height shrinks, so the bottom edge stays put: with a
    // font height of 17, halfLine is 8, and y 40 with height 100 becomes y 48 with height 92.
    widget->setGeometry(control.x, control.y + halfLine, control.width, std::max(1, control.height - halfLine));
  }
  if (control.kind != ControlKind::Frame) controls_[id] = widget;
}

QWidget* DialogWindow::Control(int identifier) const {
  const auto it = controls_.find(identifier);
  return it == controls_.end() ? nullptr : it->second;
}

void DialogWindow::SetDefaultButton(int identifier) {
  if (auto* button = qobject_cast<QPushButton*>(Control(identifier))) {
    button->setDefault(true);
    button->setFocus();
  }
}

void DialogWindow::SetCheck(int identifier, bool on) {
  // An unknown identifier or a control that is no button casts to null and is ignored. setChecked
  // does not emit clicked, so presetting a control records no command. The checked option of a
  // group cannot be switched off this way; switching on another one does it.
  if (auto* button = qobject_cast<QAbstractButton*>(Control(identifier))) {
    if (button->isCheckable()) button->setChecked(on);
  }
}

bool DialogWindow::IsChecked(int identifier) const {
  const auto* button = qobject_cast<const QAbstractButton*>(Control(identifier));
  return button && button->isCheckable() && button->isChecked();
}

QString DialogWindow::Text(int identifier) const {
  const QWidget* widget = Control(identifier);
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return {};
}

// QDialog::reject is not called, since it would hide the dialog before the program has handled the
// command.
void DialogWindow::reject() { Send(kCancelCommand); }

void DialogWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  Send(kCancelCommand);
}

}  // namespace rt::qt
