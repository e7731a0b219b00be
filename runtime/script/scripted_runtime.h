#pragma once
// The window runtime for tests. It keeps the same screen model and file
// channels as the Qt runtime, records what the program shows (window, boxes,
// dialogs and their controls), answers boxes and dialogs from a script,
// delivers key, click and close events at chosen points, feeds typed input to
// ReadValue(-1), and lets a test set the free space, the clock and the date.
//
// A test runs a program's main sequence with RunProgram. EndProgram, and any
// wait that the script leaves with nothing to deliver, throws ProgramEnded,
// which RunProgram catches; so a program run always ends and never ends the
// test process.
//
//   rt::ScriptedRuntime rt;
//   rt.QueueKey(rt::kEscKey, 500);     // Esc inside the 500th ProcessEvents call
//   rt.QueueBoxAnswer(1);              // the alert it raises is answered "Exit"
//   rt::RunOutcome out = rt.RunProgram([&] { program.Main(); });
//
// Text metrics are fixed whatever the font, so that dialog geometry is exact:
// TextWidth is kCharWidth (8) pixels per character (UTF-8 code point, so "Ä"
// counts once) and TextHeight is kLineHeight (16) pixels for any text.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/typed_number.h"

namespace rt {

// How a program run ended.
enum class RunEnd {
  Returned,         // the main sequence returned
  EndProgram,       // the program called EndProgram
  ScriptExhausted,  // a wait found nothing left to deliver (see the reasons below)
};

// Thrown to end a program run. Deliberately not derived from std::exception,
// so that program code catching std::exception cannot swallow it.
struct ProgramEnded {
  RunEnd how = RunEnd::EndProgram;
  std::string reason;
};

struct RunOutcome {
  RunEnd how = RunEnd::Returned;
  std::string reason;  // "returned", "EndProgram" or one of the reasons below
};

inline constexpr std::string_view kReasonEndProgram = "EndProgram";
inline constexpr std::string_view kReasonReturned = "returned";
// Reasons of RunEnd::ScriptExhausted: the wait that found nothing to deliver.
inline constexpr std::string_view kReasonWaitEvent = "WaitEvent with no events";
inline constexpr std::string_view kReasonDialog = "WaitDialogEvent with no answer";
inline constexpr std::string_view kReasonTyped = "ReadValue with no typed input";

// The window as the program set it up.
struct WindowRecord {
  std::string caption;
  std::string fontFace;
  int points = 0;
  bool bold = false;
  bool open = false;
  int openCount = 0;   // OpenWindow calls
  int closeCount = 0;  // CloseWindow calls
};

// One Alert or MessageBox, as shown.
struct BoxRecord {
  enum class Kind { Alert, MessageBox };
  Kind kind = Kind::Alert;
  // Alert
  int icon = 0;
  std::string lines;    // "|" separates lines
  int defaultButton = 0;
  std::string buttons;  // "|" separates captions
  // MessageBox
  std::string prompt;
  std::string title;
  int buttonSet = 0;    // 1: OK and Cancel
  // The screen rows (1..RowCount) at the moment the box was shown.
  std::vector<std::string> screen;
  int answer = 0;       // button returned, from 1
};

// One control of a dialog with its live state.
struct ControlRecord {
  ControlSpec definition;
  int checked = 0;    // check boxes and option buttons
  std::string text;   // text boxes: starts as the caption
  int group = 0;      // option buttons: number of their group (from 1), else 0
};

// One dialog from CreateDialog to CloseDialog.
struct DialogRecord {
  int dialog = 0;
  std::string caption;
  std::string fontFace;
  int fontPoints = 0, fontSwitch1 = 0, fontSwitch2 = 0;
  int outerWidth = 0, outerHeight = 0;
  std::vector<ControlRecord> controls;  // in creation order
  int defaultButton = 0;  // identifier given to SetDefaultButton (0: none)
  int cancelButton = 0;   // identifier given to SetCancelButton (0: none)
  bool shown = false;
  bool closed = false;
  int waits = 0;                                  // WaitDialogEvent calls
  std::vector<std::pair<int, int>> events;        // (EventMessage, EventCommand) delivered

  const ControlRecord* Find(int identifier) const;             // nullptr when absent
  const ControlRecord* Find(std::string_view arrayName, int index) const;
};

class ScriptedRuntime;

// What a dialog answer callback works with. Changes made with Tick, Untick and
// SetText apply at once; Click and the presses queue events that the following
// WaitDialogEvent calls deliver in order. An unknown identifier throws
// std::invalid_argument (a fault of the test script).
class DialogHandle {
 public:
  const DialogRecord& Record() const { return *record_; }
  // How many times the answer callback has been called for this dialog (from 1).
  int Round() const { return round_; }

  int IsChecked(int identifier) const;
  std::string Text(int identifier) const;

  // Check box: ticked. Option button: selected, the others of its group cleared.
  void Tick(int identifier);
  void Untick(int identifier);
  void SetText(int identifier, std::string_view text);

  // A click on a control: when delivered, a check box toggles, an option button
  // is selected, and the dialog reports message 273 with the control's identifier.
  void Click(int identifier);
  // Message 273 with command `command` (a command button's identifier is its
  // number + 100 in the dialog engine).
  void PressCommand(int command);
  // The command button "D_Cmd"(number): message 273 with its identifier.
  void PressButton(int number);
  // Enter: the default button's identifier.
  void PressEnter();
  // Esc and the close box: message 273 with command 2.
  void PressEsc();
  void PressCloseBox();
  // The program window's close button while the dialog is open: as in the
  // window, the dialog gets the cancel command and the close request waits
  // for the next event processing.
  void PressWindowClose();

 private:
  friend class ScriptedRuntime;
  DialogHandle(ScriptedRuntime& runtime, DialogRecord& record, int round)
      : runtime_(&runtime), record_(&record), round_(round) {}
  ControlRecord& Need(int identifier) const;
  ScriptedRuntime* runtime_;
  DialogRecord* record_;
  int round_;
};

using DialogAnswer = std::function<void(DialogHandle&)>;

class ScriptedRuntime : public Runtime {
 public:
  static constexpr int kCharWidth = 8;
  static constexpr int kLineHeight = 16;
  // Events given this delivery point wait for the next WaitEvent (or the wait
  // of ReadValue(-1) when no typed line is queued).
  static constexpr int64_t kAtWait = 0;

  ScriptedRuntime();
  ~ScriptedRuntime() override;

  // ---- running a program ----------------------------------------------------
  // Runs `program` and catches ProgramEnded; other exceptions pass through.
  RunOutcome RunProgram(const std::function<void()>& program);

  // ---- script: window -------------------------------------------------------
  void SetWindowHeight(int pixels) { windowHeight_ = pixels; }
  const WindowRecord& Window() const { return window_; }

  // ---- script: boxes --------------------------------------------------------
  // Answers for the next boxes, Alert and MessageBox alike, in order. With the
  // queue empty an Alert returns its default button and a MessageBox 1 (OK).
  // An answer outside the box's buttons throws std::invalid_argument.
  // kCloseRequest is the window's close button pressed while the box is open:
  // the box returns its Esc answer (the last button) and the close is
  // delivered at the next ProcessEvents or wait.
  static constexpr int kCloseRequest = -1;
  void QueueBoxAnswer(int button) { boxAnswers_.push_back(button); }
  // Called when a box is shown, after it was recorded and before its answer
  // is taken, so the hook may look at the screen or queue the answer.
  void SetBoxHook(std::function<void(const BoxRecord&)> hook) { boxHook_ = std::move(hook); }
  const std::vector<BoxRecord>& Boxes() const { return boxes_; }

  // ---- script: dialogs ------------------------------------------------------
  // One answer per dialog, in the order the dialogs are created. A dialog
  // without a queued answer is answered by pressing its default button (Enter).
  // The callback is called again whenever the dialog waits with nothing
  // queued; when it queues nothing the run ends (kReasonDialog).
  void QueueDialogAnswer(DialogAnswer answer) { dialogAnswers_.push_back(std::move(answer)); }
  const std::vector<DialogRecord>& Dialogs() const { return dialogs_; }

  // ---- script: window events ------------------------------------------------
  // Delivered inside the atCall-th ProcessEvents call from now (atCall >= 1;
  // events due at the same call are delivered in the order queued), or, with
  // kAtWait, by the next WaitEvent. WaitEvent delivers the earliest counted
  // event first, then those queued for the wait.
  void QueueKey(int key, int64_t atCall = kAtWait);
  void QueueClick(double x, double y, int64_t atCall = kAtWait);
  void QueueClose(int64_t atCall = kAtWait);
  // The drawing area becomes `height` pixels high (WindowHeight), then the
  // resize handler runs.
  void QueueResize(int height, int64_t atCall = kAtWait);
  // ProcessEvents calls made so far, exactly.
  int64_t ProcessEventsCalls() const;
  int64_t WaitEventCalls() const { return waitEventCalls_; }
  // Events still queued.
  size_t PendingEvents() const { return counted_.size() + atWait_.size(); }

  // ---- script: typed input for ReadValue(-1) --------------------------------
  // Lines of keys, without the Enter that ends each. Digits (up to
  // kMaxTypedDigits), a leading minus and decimal points are echoed at the
  // cursor, as in the window (rt::TypedNumber), '\b' erases
  // the last echoed character, '\x1b' is an Esc delivered to the key handler,
  // anything else is ignored. Enter with no digit typed is ignored, as in the
  // window: typing then goes on with the next queued line. After Enter the
  // cursor moves to the next row and the echoed text is read as a number.
  // With no line queued, pending events are delivered while waiting; with none
  // left the run ends (kReasonTyped). As in the window, ReadValue(-1) gives no
  // value when the window is closed, before the call or by a handler meanwhile.
  static constexpr size_t kMaxTypedDigits = TypedNumber::kMaxDigits;
  void QueueTypedLine(std::string_view line) { typed_.emplace_back(line); }

  // ---- script: machine ------------------------------------------------------
  void SetDiskFreeSpace(double bytes) { diskFree_ = bytes; }
  void SetProgramFolder(std::string_view folder) { programFolder_ = folder; }
  // Timer returns `seconds`, then advances by `stepPerCall` after every call.
  void SetTimer(double seconds, double stepPerCall = 0) {
    timer_ = seconds;
    timerStep_ = stepPerCall;
  }
  // DateText is built from these with the separator of SetDateSeparator.
  void SetDate(int year, int month, int day) { year_ = year, month_ = month, day_ = day; }
  void SetTimeText(std::string_view text) { timeText_ = text; }

  // ---- Runtime --------------------------------------------------------------
  void OpenWindow(std::string_view caption, std::string_view fontFace, int points,
                  bool bold) override;
  void CloseWindow(int window) override;
  bool WindowIsOpen() const override { return window_.open; }
  int WindowHeight() const override { return windowHeight_; }
  void SetFontSize(int points) override { window_.points = points; }
  void SetFontBold(bool on) override { window_.bold = on; }

  int Alert(int icon, std::string_view lines, int defaultButton,
            std::string_view buttons) override;
  int MessageBox(std::string_view prompt, std::string_view title, int buttons) override;

  void CreateDialog(int dialog, std::string_view caption) override;
  void SetDialogFont(std::string_view face, int points, int switch1, int switch2) override;
  double TextWidth(std::string_view text) const override;
  double TextHeight(std::string_view text) const override;
  void SetDialogSize(int outerWidth, int outerHeight) override;
  void CreateControl(const ControlSpec& control) override;
  void SetDefaultButton(int identifier) override;
  void SetCancelButton(int identifier) override;
  void ShowDialog(int dialog) override;
  void SetCheck(int dialog, int identifier, int state) override;
  int IsChecked(int dialog, int identifier) const override;
  std::string ControlText(int dialog, int identifier) const override;
  void WaitDialogEvent() override;
  void CloseDialog(int dialog) override;

  void WaitEvent() override;

  double DiskFreeSpace() const override { return diskFree_; }
  std::string ProgramFolder() const override { return programFolder_; }
  double Timer() const override;
  // Advances the clock by `seconds` and waits as long for real, so that
  // worker threads polled by the loop run as long as the clock says.
  void Pause(double seconds) override;
  std::string DateText() const override;
  std::string TimeText() const override { return timeText_; }

  [[noreturn]] void EndProgram() override;

 protected:
  void PollEvents() override;
  std::optional<double> ReadTypedNumber() override;

 private:
  friend class DialogHandle;
  struct Event {
    enum class Kind { Key, Click, Close, Resize };
    Kind kind;
    int key = 0;  // Key: the key code; Resize: the new height
    double x = 0, y = 0;
    int64_t dueCall = 0;  // absolute ProcessEvents call number; 0 for the wait queue
  };
  struct DialogEvent {
    int message;
    int command;
    int clicked;  // identifier of a clicked control to toggle/select, or 0
  };

  void Schedule(Event event, int64_t atCall);
  void Rearm();              // points pollCountdown_ at the next counted event
  void Deliver(const Event& event);
  bool DeliverOneForWait();  // false when nothing is queued
  [[noreturn]] void EndRun(RunEnd how, std::string_view reason);
  DialogRecord& CurrentDialog();
  const DialogRecord* FindDialog(int dialog) const;
  DialogRecord* FindDialog(int dialog);
  static void Select(DialogRecord& record, ControlRecord& control);
  int Answer(int buttonCount, int fallback);

  WindowRecord window_;
  int windowHeight_ = 700;

  std::vector<BoxRecord> boxes_;
  std::deque<int> boxAnswers_;
  std::function<void(const BoxRecord&)> boxHook_;

  std::vector<DialogRecord> dialogs_;
  std::deque<DialogAnswer> dialogAnswers_;
  DialogAnswer currentAnswer_;  // empty: press the default button
  bool answerTaken_ = false;    // the current dialog has taken its queued answer
  int answerRounds_ = 0;
  int nextGroup_ = 0;
  std::deque<DialogEvent> dialogEvents_;

  std::vector<Event> counted_;  // sorted by dueCall, stable
  std::deque<Event> atWait_;
  // ProcessEvents calls = callsBase_ + (countdownStart_ - pollCountdown_).
  int64_t callsBase_ = 0;
  int64_t countdownStart_ = 0;
  int64_t waitEventCalls_ = 0;

  std::deque<std::string> typed_;

  double diskFree_ = 100.0 * 1024 * 1024 * 1024;
  std::string programFolder_ = "/opt/watersquares/bin";
  mutable double timer_ = 1000.0;
  double timerStep_ = 0;
  int year_ = 2026, month_ = 12, day_ = 18;
  std::string timeText_ = "14:05:09";
};

// A fresh temporary folder that is the current folder while the object lives;
// the previous current folder is restored and the temporary one removed with
// everything in it on destruction.
class ScopedTempFolder {
 public:
  ScopedTempFolder();
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace rt
