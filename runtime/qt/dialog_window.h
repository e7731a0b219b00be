#pragma once
// A dialog built control by control at the pixel positions the dialog engine
// computes. Clicks on its controls, Esc and its close box are only recorded as
// command events; the dialog stays open until the runtime closes it.
#include <QDialog>
#include <map>

#include "runtime/qt/event_queue.h"
#include "runtime/runtime.h"

class QButtonGroup;

namespace rt::qt {

class DialogWindow : public QDialog {
 public:
  DialogWindow(QWidget* parent, EventQueue& events);

  void AddControl(const ControlSpec& control);
  // The control with this identifier, or null. Frames (identifier 0) are not kept.
  QWidget* Control(int identifier) const;
  void SetDefaultButton(int identifier);

  void SetCheck(int identifier, bool on);
  bool IsChecked(int identifier) const;
  QString Text(int identifier) const;

 protected:
  void reject() override;  // Esc
  void closeEvent(QCloseEvent* event) override;

 private:
  void Send(int command) { events_.dialog.push_back({kCommandMessage, command}); }

  EventQueue& events_;
  std::map<int, QWidget*> controls_;
  // Option buttons exclude each other within a group; a group starts at an
  // option button that does not follow another option button.
  QButtonGroup* optionGroup_ = nullptr;
  bool lastWasOption_ = false;
};

}  // namespace rt::qt
