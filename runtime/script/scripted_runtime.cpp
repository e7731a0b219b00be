// Placeholder bodies; the full scripted runtime follows.
#include "runtime/script/scripted_runtime.h"

namespace rt {

const ControlRecord* DialogRecord::Find(int) const { return nullptr; }
const ControlRecord* DialogRecord::Find(std::string_view, int) const { return nullptr; }

int DialogHandle::IsChecked(int) const { return 0; }
std::string DialogHandle::Text(int) const { return {}; }
void DialogHandle::Tick(int) {}
void DialogHandle::Untick(int) {}
void DialogHandle::SetText(int, std::string_view) {}
void DialogHandle::Click(int) {}
void DialogHandle::PressCommand(int) {}
void DialogHandle::PressButton(int) {}
void DialogHandle::PressEnter() {}
void DialogHandle::PressEsc() {}
void DialogHandle::PressCloseBox() {}
ControlRecord& DialogHandle::Need(int) const { return record_->controls.front(); }

ScriptedRuntime::ScriptedRuntime() = default;
ScriptedRuntime::~ScriptedRuntime() = default;

RunOutcome ScriptedRuntime::RunProgram(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramEnded& ended) {
    return {ended.how, ended.reason};
  }
  return {RunEnd::Returned, std::string(kReasonReturned)};
}

void ScriptedRuntime::QueueKey(int, int64_t) {}
void ScriptedRuntime::QueueClick(double, double, int64_t) {}
void ScriptedRuntime::QueueClose(int64_t) {}
int64_t ScriptedRuntime::ProcessEventsCalls() const { return 0; }

void ScriptedRuntime::OpenWindow(std::string_view, std::string_view, int, bool) {}
void ScriptedRuntime::CloseWindow(int) {}
int ScriptedRuntime::Alert(int, std::string_view, int defaultButton, std::string_view) {
  return defaultButton;
}
int ScriptedRuntime::MessageBox(std::string_view, std::string_view, int) { return 1; }
void ScriptedRuntime::CreateDialog(int, std::string_view) {}
void ScriptedRuntime::SetDialogFont(std::string_view, int, int, int) {}
double ScriptedRuntime::TextWidth(std::string_view text) const {
  return static_cast<double>(text.size()) * kCharWidth;
}
double ScriptedRuntime::TextHeight(std::string_view) const { return kLineHeight; }
void ScriptedRuntime::SetDialogSize(int, int) {}
void ScriptedRuntime::CreateControl(const ControlSpec&) {}
void ScriptedRuntime::SetDefaultButton(int) {}
void ScriptedRuntime::SetCancelButton(int) {}
void ScriptedRuntime::ShowDialog(int) {}
void ScriptedRuntime::SetCheck(int, int, int) {}
int ScriptedRuntime::IsChecked(int, int) const { return 0; }
std::string ScriptedRuntime::ControlText(int, int) const { return {}; }
void ScriptedRuntime::WaitDialogEvent() {}
void ScriptedRuntime::CloseDialog(int) {}
void ScriptedRuntime::WaitEvent() { throw ProgramEnded{RunEnd::ScriptExhausted, std::string(kReasonWaitEvent)}; }
double ScriptedRuntime::Timer() const { return timer_; }
std::string ScriptedRuntime::DateText() const { return "2026-12-18"; }
void ScriptedRuntime::EndProgram() {
  files_.CloseAll();
  throw ProgramEnded{RunEnd::EndProgram, std::string(kReasonEndProgram)};
}
void ScriptedRuntime::PollEvents() { pollCountdown_ = INT64_MAX; }
std::optional<double> ScriptedRuntime::ReadTypedNumber() { return std::nullopt; }

ScopedTempFolder::ScopedTempFolder() {}
ScopedTempFolder::~ScopedTempFolder() {}

}  // namespace rt
