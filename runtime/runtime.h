#pragma once
// The window runtime: every operation the four programs call, as one
// interface. Text and drawing go into the shared screen model, files into the
// shared file channels, and the hot operations (RandomInt, ProcessEvents with
// nothing pending) are inline and non-virtual. Two implementations exist: Qt 6
// (runtime/qt) and a scripted one for tests (runtime/script).
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/file_channels.h"
#include "runtime/numbers.h"
#include "rng/random_source.h"
#include "runtime/screen_model.h"

namespace rt {

// The program's handlers of window 1. They run only inside ProcessEvents,
// WaitEvent and the other calls that say they process events.
//
// A close request is never lost: one that comes while a box is open answers
// the box as Esc does (an Alert gives its last button, a MessageBox Cancel)
// and one that comes while a dialog waits gives the dialog the cancel
// command; either way the request stays queued, and the close handler runs at
// the next event processing.
struct WindowHandlers {
  std::function<void()> Close{};           // Win_1_Close: the window's close button
  std::function<void(int)> KeyPress{};     // Win_1_KeyPress(key code); Esc is 27
  std::function<void()> Click{};           // Win_1_Click; MouseX/MouseY hold the position
  std::function<void()> Resize{};          // the drawing area changed size; see WindowHeight
};

// Dialog controls, as the dialog engine creates them.
enum class ControlKind { Label, Frame, CheckBox, OptionButton, TextBox, CommandButton };
enum class ControlStyle {
  Static,             // labels and frames
  SingleLineScroll,   // text box: one line, scrolls horizontally
  AutoCheckTabStop,   // check box: toggles itself when clicked; tab stop
  AutoOptionNoTab,    // option button: selects itself when clicked; no tab stop
  TabStop,            // command button
};

struct ControlSpec {
  ControlKind kind;
  std::string arrayName;  // "D_L", "D_G", "D_B", "D_TB", "D_Cmd"
  int index;              // entry number (button number for command buttons)
  std::string caption;
  int identifier;
  int x, y, width, height;  // pixels inside the dialog
  ControlStyle style;
};

constexpr int kCommandMessage = 273;  // EventMessage of a command (button, Esc, close box)
constexpr int kCancelCommand = 2;     // EventCommand that Esc and the close box send
constexpr int kEscKey = 27;

class Runtime {
 public:
  virtual ~Runtime();

  // ---- window and text ----------------------------------------------------
  virtual void OpenWindow(std::string_view caption, std::string_view fontFace, int points,
                          bool bold) = 0;
  virtual void CloseWindow(int window) = 0;
  virtual bool WindowIsOpen() const = 0;
  // Height of the drawing area in pixels, the same whether a scroll bar shows
  // or not, so that a drawing sized to it does not change with its own width.
  virtual int WindowHeight() const = 0;
  // Width in pixels of one character cell of the window's text, so that text
  // can keep clear of a drawing beside it.
  double TextCellWidth() const { return textCellWidth_; }
  virtual void SetFontSize(int points) = 0;
  virtual void SetFontBold(bool on) = 0;
  void SetHandlers(WindowHandlers handlers) { handlers_ = std::move(handlers); }

  void ClearScreen() { screen_.Clear(); }
  void Locate(int column, int row) { screen_.Locate(column, row); }
  void SetTextColor(Colour colour) { screen_.SetColour(colour); }
  void PrintText(std::string_view text) { screen_.Print(text); }
  void PrintLine(std::string_view text = {}) {
    screen_.Print(text);
    screen_.NewLine();
  }
  void NewLine() { screen_.NewLine(); }
  void PrintNumber(int64_t value) { screen_.Print(PrintNumberText(value)); }
  void PrintNumber(double value) { screen_.Print(PrintNumberText(value)); }
  void PrintNumber(int value) { PrintNumber(static_cast<int64_t>(value)); }
  void PrintNumberLine(int64_t value) { PrintNumber(value), screen_.NewLine(); }
  void PrintNumberLine(double value) { PrintNumber(value), screen_.NewLine(); }
  void PrintNumberLine(int value) { PrintNumberLine(static_cast<int64_t>(value)); }
  ScreenModel& Screen() { return screen_; }
  const ScreenModel& Screen() const { return screen_; }

  // ---- drawing (pixels of the drawing area, in the text colour) -------------
  void DrawLine(double x1, double y1, double x2, double y2) { screen_.AddLine(x1, y1, x2, y2); }
  void FillBox(double x1, double y1, double x2, double y2) { screen_.AddBox(x1, y1, x2, y2); }
  // Position of the click being handled, in the drawing area.
  double MouseX() const { return mouseX_; }
  double MouseY() const { return mouseY_; }

  // ---- boxes: lines and captions separated by "|"; results count from 1 ------
  virtual int Alert(int icon, std::string_view lines, int defaultButton,
                    std::string_view buttons) = 0;
  // buttons 1: OK and Cancel. Returns 1 for OK, 2 for Cancel.
  virtual int MessageBox(std::string_view prompt, std::string_view title, int buttons) = 0;

  // ---- dialogs (one at a time) ----------------------------------------------
  virtual void CreateDialog(int dialog, std::string_view caption) = 0;
  // switch1 1: normal weight; switch2 1: italic.
  virtual void SetDialogFont(std::string_view face, int points, int switch1, int switch2) = 0;
  virtual double TextWidth(std::string_view text) const = 0;   // in the dialog font
  virtual double TextHeight(std::string_view text) const = 0;  // in the dialog font
  virtual void SetDialogSize(int outerWidth, int outerHeight) = 0;
  virtual void CreateControl(const ControlSpec& control) = 0;
  virtual void SetDefaultButton(int identifier) = 0;
  virtual void SetCancelButton(int identifier) = 0;
  virtual void ShowDialog(int dialog) = 0;
  virtual void SetCheck(int dialog, int identifier, int state) = 0;
  virtual int IsChecked(int dialog, int identifier) const = 0;
  virtual std::string ControlText(int dialog, int identifier) const = 0;
  // Blocks until the dialog reports an event; then EventMessage and EventCommand
  // describe it (a command button k gives 273 and k; Esc and the close box 273 and 2;
  // clicks on other controls 273 and their identifier).
  virtual void WaitDialogEvent() = 0;
  int EventMessage() const { return eventMessage_; }
  int EventCommand() const { return eventCommand_; }
  virtual void CloseDialog(int dialog) = 0;

  // ---- events -------------------------------------------------------------
  // Runs the handlers of pending events and returns. With nothing pending it
  // costs a load and a compare: the implementation raises pollDue_ when the
  // window system should be looked at (Qt: every few milliseconds), or counts
  // calls down to a scripted event.
  void ProcessEvents() {
    if (pollDue_.load(std::memory_order_relaxed) || --pollCountdown_ <= 0) PollEvents();
  }
  // Blocks until one event has been handled.
  virtual void WaitEvent() = 0;

  // ---- files ----------------------------------------------------------------
  FileChannels& Files() { return files_; }
  bool FileExists(std::string_view path) const { return FileChannels::Exists(path); }
  bool OpenFile(int channel, FileMode mode, std::string_view path) {
    return files_.Open(channel, mode, path);
  }
  bool WriteText(int channel, std::string_view text) { return files_.WriteText(channel, text); }
  bool WriteLine(int channel, std::string_view text = {}) {
    return files_.WriteLine(channel, text);
  }
  bool WriteNumber(int channel, double value) { return files_.WriteNumber(channel, value); }
  bool WriteNumberLine(int channel, double value) {
    return files_.WriteNumberLine(channel, value);
  }
  // Channel -1 reads a number typed in the window at the cursor as
  // rt::TypedNumber takes it (digits, a leading minus and decimal points are
  // echoed, Backspace erases, Enter ends once a digit was typed and moves the
  // cursor to the next row), Esc goes to the key handler; events are processed
  // while it waits. No value when the text is not a number or the window
  // closed. Other channels read one value per line.
  std::optional<double> ReadValue(int channel) {
    return channel == -1 ? ReadTypedNumber() : files_.ReadValue(channel);
  }
  bool CloseFile(int channel) { return files_.Close(channel); }
  // Bytes free on the drive of the current folder.
  virtual double DiskFreeSpace() const = 0;
  virtual std::string ProgramFolder() const = 0;

  // ---- time and chance ------------------------------------------------------
  virtual double Timer() const = 0;  // seconds
  // Waits `seconds` without processing events: the pause of a loop that
  // polls worker threads. The scripted runtime advances its clock instead.
  virtual void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  // ISO date with the chosen separator ("2026-12-18"), 24-hour time "14:05:09".
  virtual std::string DateText() const = 0;
  virtual std::string TimeText() const = 0;
  void SetDateSeparator(char separator) { dateSeparator_ = separator; }
  // Uniform in 0..k-1, k >= 1.
  int32_t RandomInt(int32_t k) { return static_cast<int32_t>(random_.Below(static_cast<uint32_t>(k))); }
  void SeedRandom(uint64_t seed) { random_.Seed(seed); }
  rng::RandomSource& Random() { return random_; }

  // ---- notes ------------------------------------------------------------------
  // Something the user should know that needs no answer (a request the run
  // lowered): a line on standard error after the program's name. The console
  // runtime writes it beside its other messages.
  virtual void Tell(std::string_view text);

  // ---- ending -------------------------------------------------------------
  // Flushes and closes every file channel, then ends the program: the Qt
  // implementation ends the process, the scripted one ends the program run
  // that the test started (never the test process).
  [[noreturn]] virtual void EndProgram() = 0;

 protected:
  virtual void PollEvents() = 0;
  virtual std::optional<double> ReadTypedNumber() = 0;

  // For implementations: call the program's handlers.
  void DeliverClose() { if (handlers_.Close) handlers_.Close(); }
  void DeliverKey(int key) { if (handlers_.KeyPress) handlers_.KeyPress(key); }
  void DeliverClick(double x, double y) {
    mouseX_ = x;
    mouseY_ = y;
    if (handlers_.Click) handlers_.Click();
  }
  void DeliverResize() { if (handlers_.Resize) handlers_.Resize(); }

  ScreenModel screen_;
  FileChannels files_;
  rng::RandomSource random_;
  WindowHandlers handlers_;
  std::atomic<bool> pollDue_{false};
  int64_t pollCountdown_ = INT64_MAX;
  double mouseX_ = 0, mouseY_ = 0;
  double textCellWidth_ = 8;  // implementations keep it current with the window font
  int eventMessage_ = 0, eventCommand_ = 0;
  char dateSeparator_ = '-';
};

}  // namespace rt
