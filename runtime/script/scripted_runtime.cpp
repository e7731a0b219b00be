/*
 * Runs a program without a display by playing a scripted user, and records what the program shows
 * so that a test can check it. RunProgram calls the program; boxes, dialogs and waits take their
 * answers from queues the test filled beforehand, and a wait with nothing left to take ends the
 * run. Ending works by exception: EndRun throws ProgramEnded through the program's own frames, and
 * RunProgram turns it into a RunOutcome. Window events hang on a count of ProcessEvents calls, so
 * a script replays at the same points whatever the speed of the machine. Dialog events go through
 * a separate queue that WaitDialogEvent empties one at a time.
 */
#include "runtime/script/scripted_runtime.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "runtime/typed_number.h"

namespace rt {
namespace {

// A dialog whose answers keep it open this often is looping: end the run.
constexpr int kMaxAnswerRounds = 1000;

// One more than the number of separators: "Yes|No|Cancel" has two bars and gives 3. An empty
// string still counts as one button, so the result is at least 1, which the clamp in Answer relies
// on.
int CaptionCount(std::string_view captions) {
  return static_cast<int>(std::count(captions.begin(), captions.end(), '|')) + 1;
}

// Builds the exception and leaves the throw to the caller.
std::invalid_argument NoControl(int identifier) {
  return std::invalid_argument("the dialog has no control with identifier " +
                               std::to_string(identifier));
}

}  // namespace

// ---- DialogRecord -------------------------------------------------------------

const ControlRecord* DialogRecord::Find(int identifier) const {
  // With duplicate identifiers the control created first wins.
  for (const ControlRecord& control : controls) {
    if (control.definition.identifier == identifier) return &control;
  }
  return nullptr;
}

const ControlRecord* DialogRecord::Find(std::string_view arrayName, int index) const {
  for (const ControlRecord& control : controls) {
    if (control.definition.arrayName == arrayName && control.definition.index == index) return &control;
  }
  return nullptr;
}

// ---- DialogHandle -------------------------------------------------------------

ControlRecord& DialogHandle::Need(int identifier) const {
  // A script that names a missing control gets an exception here, whereas the program's own
  // SetCheck, IsChecked and ControlText quietly accept an unknown identifier. The cast only undoes
  // the const that Find adds, since the record itself is not const.
  const ControlRecord* control = record_->Find(identifier);
  if (!control) throw NoControl(identifier);
  return const_cast<ControlRecord&>(*control);
}

int DialogHandle::IsChecked(int identifier) const { return Need(identifier).checked; }

// Only a text box has text of its own that can change; for other kinds the caption is the text.
// ControlText follows the same rule for the program.
std::string DialogHandle::Text(int identifier) const {
  const ControlRecord& control = Need(identifier);
  return control.definition.kind == ControlKind::TextBox ? control.text : control.definition.caption;
}

// Changes the state at once and queues no event, so the program notices only when it reads the
// control. Use Click when the program should also receive a command.
void DialogHandle::Tick(int identifier) {
  ControlRecord& control = Need(identifier);
  if (control.definition.kind == ControlKind::OptionButton) {
    ScriptedRuntime::Select(*record_, control);
  } else {
    control.checked = 1;
  }
}

// Clears just this one control; for an option button this leaves its group with nothing selected.
void DialogHandle::Untick(int identifier) { Need(identifier).checked = 0; }

void DialogHandle::SetText(int identifier, std::string_view text) {
  ControlRecord& control = Need(identifier);
  if (control.definition.kind != ControlKind::TextBox) {
    throw std::invalid_argument("control " + std::to_string(identifier) + " is no text box");
  }
  control.text.assign(text);
}

void DialogHandle::Click(int identifier) {
  // Called for its check alone: a wrong identifier fails here, in the script, and not later when
  // the event is taken.
  Need(identifier);
  // The identifier goes in twice: as the command the program reads and as the control to toggle or
  // select. The state changes only when WaitDialogEvent takes the event, so IsChecked still gives
  // the old value right after Click.
  runtime_->dialogEvents_.push_back({kCommandMessage, identifier, identifier});
}

void DialogHandle::PressCommand(int command) {
  // The 0 says that no control was clicked, so WaitDialogEvent changes no check state. The command
  // is not compared with the dialog's controls.
  runtime_->dialogEvents_.push_back({kCommandMessage, command, 0});
}

void DialogHandle::PressButton(int number) {
  // The button number is the index in the "D_Cmd" array; what the program receives is that
  // button's identifier.
  const ControlRecord* button = record_->Find("D_Cmd", number);
  if (!button) {
    throw std::invalid_argument("the dialog has no command button " + std::to_string(number));
  }
  PressCommand(button->definition.identifier);
}

void DialogHandle::PressEnter() {
  // Enter presses the default button; without one the dialog reports command 1.
  PressCommand(record_->defaultButton != 0 ? record_->defaultButton : 1);
}

void DialogHandle::PressEsc() { PressCommand(kCancelCommand); }

void DialogHandle::PressCloseBox() { PressCommand(kCancelCommand); }

void DialogHandle::PressWindowClose() {
  // Two queues are involved: the dialog gets its cancel command from the dialog events, while the
  // close request waits among the window events for the next ProcessEvents call or an earlier
  // wait.
  PressCommand(kCancelCommand);
  runtime_->QueueClose(1);
}

// ---- ScriptedRuntime: running -------------------------------------------------

ScriptedRuntime::ScriptedRuntime() {
  // ProcessEventsCalls measures calls as the distance between these two values, so they must start
  // out equal.
  countdownStart_ = pollCountdown_;
  textCellWidth_ = kCharWidth;
}

ScriptedRuntime::~ScriptedRuntime() = default;

// Only ProgramEnded is caught. Errors in the script, such as an answer out of range, pass through
// to the test as ordinary exceptions.
RunOutcome ScriptedRuntime::RunProgram(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramEnded& ended) {
    return {ended.how, ended.reason};
  }
  return {RunEnd::Returned, std::string(kReasonReturned)};
}

void ScriptedRuntime::EndRun(RunEnd how, std::string_view reason) {
  // The files are closed before the throw, so what the program wrote is complete on disk when the
  // test looks at it.
  files_.CloseAll();
  throw ProgramEnded{how, std::string(reason)};
}

void ScriptedRuntime::EndProgram() { EndRun(RunEnd::EndProgram, kReasonEndProgram); }

// ---- window -------------------------------------------------------------------

void ScriptedRuntime::OpenWindow(std::string_view caption, std::string_view fontFace, int points,
                                 bool bold) {
  window_.caption.assign(caption);
  window_.fontFace.assign(fontFace);
  window_.points = points;
  window_.bold = bold;
  window_.open = true;
  ++window_.openCount;
}

void ScriptedRuntime::CloseWindow(int) {
  window_.open = false;
  ++window_.closeCount;
}

// ---- boxes --------------------------------------------------------------------

int ScriptedRuntime::Answer(int buttonCount, int fallback) {
  // Without a scripted answer the default button is pressed, forced into the valid range: a
  // default of 0 gives 1, and a default of 5 in a box with 3 buttons gives 3.
  if (boxAnswers_.empty()) return std::clamp(fallback, 1, buttonCount);
  const int answer = boxAnswers_.front();
  boxAnswers_.pop_front();
  if (answer == kCloseRequest) {
    // As in the window: the box is answered as Esc answers it, and the close
    // request waits for the next event processing.
    Schedule(Event{Event::Kind::Close}, 1);
    // The last button stands for Esc: in a MessageBox with OK and Cancel this is 2, Cancel; in a
    // box with OK alone it is 1.
    return buttonCount;
  }
  if (answer < 1 || answer > buttonCount) {
    throw std::invalid_argument("box answer " + std::to_string(answer) + " but the box has " +
                                std::to_string(buttonCount) + " buttons");
  }
  return answer;
}

int ScriptedRuntime::Alert(int icon, std::string_view lines, int defaultButton,
                           std::string_view buttons) {
  BoxRecord box;
  box.kind = BoxRecord::Kind::Alert;
  box.icon = icon;
  box.lines.assign(lines);
  box.defaultButton = defaultButton;
  box.buttons.assign(buttons);
  for (int row = 1; row <= screen_.RowCount(); ++row) box.screen.emplace_back(screen_.RowText(row));
  boxes_.push_back(std::move(box));
  // The record is addressed by index from here on, because the hook may run code that adds further
  // boxes. The hook runs before the answer is taken, so it can still queue one for this very box.
  const size_t index = boxes_.size() - 1;
  if (boxHook_) boxHook_(boxes_[index]);
  const int answer = Answer(CaptionCount(buttons), defaultButton);
  boxes_[index].answer = answer;
  return answer;
}

int ScriptedRuntime::MessageBox(std::string_view prompt, std::string_view title, int buttons) {
  BoxRecord box;
  box.kind = BoxRecord::Kind::MessageBox;
  box.prompt.assign(prompt);
  box.title.assign(title);
  box.buttonSet = buttons;
  for (int row = 1; row <= screen_.RowCount(); ++row) box.screen.emplace_back(screen_.RowText(row));
  boxes_.push_back(std::move(box));
  const size_t index = boxes_.size() - 1;
  if (boxHook_) boxHook_(boxes_[index]);
  // Button set 1 is OK and Cancel; any other shows OK alone.
  const int answer = Answer(buttons == 1 ? 2 : 1, 1);
  boxes_[index].answer = answer;
  return answer;
}

// ---- dialogs ------------------------------------------------------------------

DialogRecord& ScriptedRuntime::CurrentDialog() {
  // The newest dialog counts as the current one, even after CloseDialog, since records stay for
  // the test to inspect.
  if (dialogs_.empty()) throw std::logic_error("dialog operation before CreateDialog");
  return dialogs_.back();
}

DialogRecord* ScriptedRuntime::FindDialog(int dialog) {
  // Searched from the newest back, so that a dialog number used again means the latest dialog and
  // not an earlier record with the same number.
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
    if (it->dialog == dialog) return &*it;
  }
  return nullptr;
}

const DialogRecord* ScriptedRuntime::FindDialog(int dialog) const {
  return const_cast<ScriptedRuntime*>(this)->FindDialog(dialog);
}

void ScriptedRuntime::Select(DialogRecord& record, ControlRecord& control) {
  // The loop clears the chosen button too, so the mark must be set after it. Groups are compared
  // by number, and buttons of other groups keep their state.
  for (ControlRecord& other : record.controls) {
    if (other.definition.kind == ControlKind::OptionButton && other.group == control.group) {
      other.checked = 0;
    }
  }
  control.checked = 1;
}

void ScriptedRuntime::CreateDialog(int dialog, std::string_view caption) {
  DialogRecord record;
  record.dialog = dialog;
  record.caption.assign(caption);
  dialogs_.push_back(std::move(record));
  // Everything that belongs to the previous dialog is reset: group numbers start again at 1,
  // leftover events cannot answer the new dialog, and its first wait without events takes the next
  // scripted answer.
  nextGroup_ = 0;
  dialogEvents_.clear();
  answerRounds_ = 0;
  answerTaken_ = false;
  currentAnswer_ = nullptr;
}

void ScriptedRuntime::SetDialogFont(std::string_view face, int points, int switch1, int switch2) {
  DialogRecord& record = CurrentDialog();
  record.fontFace.assign(face);
  record.fontPoints = points;
  record.fontSwitch1 = switch1;
  record.fontSwitch2 = switch2;
}

double ScriptedRuntime::TextWidth(std::string_view text) const {
  // Count UTF-8 code points: every byte that does not continue a sequence.
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes have the form 10xxxxxx and are skipped: "für" is four bytes, but the
    // second byte of "ü" (0xBC) masks to 0x80, so 3 characters are counted.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return static_cast<double>(characters) * kCharWidth;
}

double ScriptedRuntime::TextHeight(std::string_view) const { return kLineHeight; }

void ScriptedRuntime::SetDialogSize(int outerWidth, int outerHeight) {
  DialogRecord& record = CurrentDialog();
  record.outerWidth = outerWidth;
  record.outerHeight = outerHeight;
}

void ScriptedRuntime::CreateControl(const ControlSpec& control) {
  DialogRecord& record = CurrentDialog();
  ControlRecord created;
  created.definition = control;
  if (control.kind == ControlKind::TextBox) created.text = control.caption;
  if (control.kind == ControlKind::OptionButton) {
    // An option button right after another one joins its group; any other
    // control before it (the group's frame) starts a new group.
    const bool continues = !record.controls.empty() &&
                           record.controls.back().definition.kind == ControlKind::OptionButton;
    // For a frame, two option buttons, a label and another option button, the buttons get groups
    // 1, 1 and 2.
    created.group = continues ? record.controls.back().group : ++nextGroup_;
  }
  record.controls.push_back(std::move(created));
}

void ScriptedRuntime::SetDefaultButton(int identifier) { CurrentDialog().defaultButton = identifier; }

void ScriptedRuntime::SetCancelButton(int identifier) { CurrentDialog().cancelButton = identifier; }

void ScriptedRuntime::ShowDialog(int) { CurrentDialog().shown = true; }

void ScriptedRuntime::SetCheck(int dialog, int identifier, int state) {
  DialogRecord* record = FindDialog(dialog);
  if (!record) return;
  const ControlRecord* found = record->Find(identifier);
  if (!found) return;  // like a real dialog: an unknown control is ignored
  ControlRecord& control = const_cast<ControlRecord&>(*found);
  // Switching an option button on must clear the rest of its group; switching it off touches that
  // button alone.
  if (control.definition.kind == ControlKind::OptionButton && state != 0) {
    Select(*record, control);
  } else {
    control.checked = state != 0 ? 1 : 0;
  }
}

int ScriptedRuntime::IsChecked(int dialog, int identifier) const {
  const DialogRecord* record = FindDialog(dialog);
  const ControlRecord* control = record ? record->Find(identifier) : nullptr;
  return control ? control->checked : 0;
}

std::string ScriptedRuntime::ControlText(int dialog, int identifier) const {
  const DialogRecord* record = FindDialog(dialog);
  const ControlRecord* control = record ? record->Find(identifier) : nullptr;
  if (!control) return {};
  return control->definition.kind == ControlKind::TextBox ? control->text : control->definition.caption;
}

// Reports one event per call. When none is queued, the dialog's scripted answer is run to produce
// some; it may queue several, which later calls hand out before it runs again.
void ScriptedRuntime::WaitDialogEvent() {
  DialogRecord& record = CurrentDialog();
  ++record.waits;
  if (dialogEvents_.empty()) {
    // One answer is taken per dialog and kept for all its rounds. The flag is set even when the
    // queue is empty, so an answer queued later goes to the next dialog.
    if (!answerTaken_) {
      answerTaken_ = true;
      if (!dialogAnswers_.empty()) {
        currentAnswer_ = std::move(dialogAnswers_.front());
        dialogAnswers_.pop_front();
      }
    }
    // Only rounds that run the answer count, not single events. 1000 rounds are allowed and the
    // 1001st ends the run, which stops a program that rejects the same input again and again.
    if (++answerRounds_ > kMaxAnswerRounds) EndRun(RunEnd::ScriptExhausted, kReasonDialog);
    DialogHandle handle(*this, record, answerRounds_);
    if (currentAnswer_) {
      currentAnswer_(handle);
    } else {
      handle.PressEnter();
    }
    // An answer that queued nothing would leave the program waiting forever.
    if (dialogEvents_.empty()) EndRun(RunEnd::ScriptExhausted, kReasonDialog);
  }
  const DialogEvent event = dialogEvents_.front();
  dialogEvents_.pop_front();
  // The control changes before the event is reported, as with controls that toggle themselves, so
  // the program already reads the new state when it handles the command.
  if (event.clicked != 0) {
    if (const ControlRecord* found = record.Find(event.clicked)) {
      ControlRecord& control = const_cast<ControlRecord&>(*found);
      if (control.definition.kind == ControlKind::CheckBox) control.checked ^= 1;
      if (control.definition.kind == ControlKind::OptionButton) Select(record, control);
    }
  }
  eventMessage_ = event.message;
  eventCommand_ = event.command;
  record.events.emplace_back(event.message, event.command);
}

void ScriptedRuntime::CloseDialog(int dialog) {
  if (DialogRecord* record = FindDialog(dialog)) record->closed = true;
  dialogEvents_.clear();
}

// ---- window events ------------------------------------------------------------

int64_t ScriptedRuntime::ProcessEventsCalls() const {
  // Calls counted up to the last Rearm plus those since: with a base of 10, a start of 3 and a
  // countdown of 1, two more calls were made and the result is 12.
  return callsBase_ + (countdownStart_ - pollCountdown_);
}

void ScriptedRuntime::Rearm() {
  // The count must be read before the countdown is overwritten, or the calls since the last Rearm
  // would be lost.
  const int64_t now = ProcessEventsCalls();
  callsBase_ = now;
  // The lower limit of 1 makes an event that is already due fire at the next ProcessEvents call.
  // With nothing queued the countdown is practically endless.
  const int64_t countdown =
      counted_.empty() ? INT64_MAX : std::max<int64_t>(1, counted_.front().dueCall - now);
  pollCountdown_ = countdown;
  countdownStart_ = countdown;
}

void ScriptedRuntime::Schedule(Event event, int64_t atCall) {
  if (atCall < 0) throw std::invalid_argument("events are due at a call from now (>= 1) or at a wait");
  if (atCall == kAtWait) {
    atWait_.push_back(event);
    return;
  }
  // Turned into an absolute call number: queued after 10 calls with atCall 3, the event is due at
  // call 13.
  event.dueCall = ProcessEventsCalls() + atCall;
  // upper_bound finds the place behind events with the same due call, so those are delivered in
  // the order they were queued.
  const auto later = std::upper_bound(
      counted_.begin(), counted_.end(), event.dueCall,
      [](int64_t due, const Event& queued) { return due < queued.dueCall; });
  counted_.insert(later, event);
  Rearm();
}

void ScriptedRuntime::QueueKey(int key, int64_t atCall) {
  Event event{Event::Kind::Key};
  event.key = key;
  Schedule(event, atCall);
}

void ScriptedRuntime::QueueClick(double x, double y, int64_t atCall) {
  Event event{Event::Kind::Click};
  event.x = x;
  event.y = y;
  Schedule(event, atCall);
}

void ScriptedRuntime::QueueClose(int64_t atCall) { Schedule(Event{Event::Kind::Close}, atCall); }

void ScriptedRuntime::QueueResize(int height, int64_t atCall) {
  Event event{Event::Kind::Resize};
  // The key field carries the new height for this kind of event.
  event.key = height;
  Schedule(event, atCall);
}

void ScriptedRuntime::Deliver(const Event& event) {
  switch (event.kind) {
    case Event::Kind::Key: DeliverKey(event.key); break;
    case Event::Kind::Click: DeliverClick(event.x, event.y); break;
    case Event::Kind::Close: DeliverClose(); break;
    case Event::Kind::Resize:
      // Stored before the handler runs, so that the handler works with the new height.
      windowHeight_ = event.key;
      DeliverResize();
      break;
  }
}

void ScriptedRuntime::PollEvents() {
  // Reached when the countdown runs out: the current call is the due call of
  // the first counted event. Handlers may queue events or call ProcessEvents
  // again, so the countdown is re-armed before each delivery.
  Rearm();
  // The call count is read afresh each time round: a handler that calls ProcessEvents itself moves
  // it on, and events that became due meanwhile are delivered too.
  while (!counted_.empty() && counted_.front().dueCall <= ProcessEventsCalls()) {
    // Copied and removed before delivery, so that a nested ProcessEvents call in the handler
    // cannot deliver the same event twice.
    const Event event = counted_.front();
    counted_.erase(counted_.begin());
    Rearm();
    Deliver(event);
  }
}

// A wait does not advance the call count, so the first counted event is delivered early, whatever
// its due call. Events queued for a wait come only after all counted ones. False means that
// nothing is left to deliver.
bool ScriptedRuntime::DeliverOneForWait() {
  if (!counted_.empty()) {
    const Event event = counted_.front();
    counted_.erase(counted_.begin());
    Rearm();
    Deliver(event);
    return true;
  }
  if (!atWait_.empty()) {
    const Event event = atWait_.front();
    atWait_.pop_front();
    Deliver(event);
    return true;
  }
  return false;
}

void ScriptedRuntime::WaitEvent() {
  ++waitEventCalls_;
  // With the window closed, queued events stay undelivered and the run ends, because no handler
  // could be reached any more.
  if (!window_.open || !DeliverOneForWait()) EndRun(RunEnd::ScriptExhausted, kReasonWaitEvent);
}

std::optional<double> ScriptedRuntime::ReadTypedNumber() {
  // Like the window: with no window there is nothing to type into.
  if (!window_.open) return std::nullopt;
  TypedNumber entry(screen_);
  // Lines are typed one after another, each ended by Enter, until an Enter
  // ends the entry; events may arrive while the program waits for typing (a
  // close, say).
  for (;;) {
    // Checked again after each event, since a handler may itself queue typing or close the window.
    while (typed_.empty()) {
      if (!DeliverOneForWait()) EndRun(RunEnd::ScriptExhausted, kReasonTyped);
      // A handler closed the window: the reading ends with what was typed.
      if (!window_.open) return entry.Finish();
    }
    // Taken off the queue before its characters are handled: Esc runs the key handler, and a
    // number read in there must not get this line again.
    const std::string line = std::move(typed_.front());
    typed_.pop_front();
    for (const char c : line) {
      if (c == '\x1b') {
        DeliverKey(kEscKey);
      } else {
        entry.Key(static_cast<unsigned char>(c));
      }
    }
    // Enter is refused until a digit was typed; an empty line therefore does not end the reading,
    // and the next typed line continues the same entry.
    if (entry.Key(13)) return entry.Finish();
  }
}

// ---- time ---------------------------------------------------------------------

double ScriptedRuntime::Timer() const {
  // Each reading moves the clock on by the step: from 100 with a step of 0.5, successive calls
  // give 100, 100.5 and 101. A positive step lets a loop that waits for a time to pass come to its
  // end.
  const double now = timer_;
  timer_ += timerStep_;
  return now;
}

void ScriptedRuntime::Pause(double seconds) {
  // The scripted clock moves by the full pause and the thread really sleeps as well, which gives
  // worker threads that the program polls time to run.
  timer_ += seconds;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string ScriptedRuntime::DateText() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", year_, dateSeparator_, month_,
                dateSeparator_, day_);
  return text;
}

// ---- ScopedTempFolder ---------------------------------------------------------

ScopedTempFolder::ScopedTempFolder() {
  // Remembered before the change of folder, for the destructor to return to. The current folder
  // belongs to the whole process, so two of these objects must not overlap on different threads.
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "ws-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place and creates the folder, so the pattern holds the
  // real path afterwards.
  if (!::mkdtemp(pattern.data())) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScopedTempFolder::~ScopedTempFolder() {
  std::error_code ignored;
  // Leaves the folder before deleting it. The error_code forms are used because an exception must
  // not leave a destructor; a failed cleanup is passed over.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace rt
