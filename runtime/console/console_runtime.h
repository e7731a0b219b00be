#pragma once
// The console runtime: the programs' runtime without a window or display, for
// batch runs from a shell, a script or a cluster job. The screen model still
// takes everything the program prints, unseen; the batch flow chooses what
// goes to standard output. Progress goes to standard error, files work as in
// the other runtimes, and SIGINT/SIGTERM/SIGHUP close the program as its
// window's close button would, leaving no half-written file behind (exit
// 130/143/129) and saying on standard error what was kept. A closed standard
// output or error (a pipe whose reader ended) never ends the run: the first
// failed write is told on the other stream, and the stream is left alone after.
// Nothing is ever asked: an alert is told on standard error; a question is
// answered with its first button when the run was started with "yes", and
// refused otherwise; a dialog cannot be shown and reports Cancel.
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/console/progress_report.h"
#include "runtime/console/stop_signals.h"
#include "runtime/runtime.h"

namespace rt {

struct ConsoleSettings {
  std::string program;      // begins every message on standard error
  bool answerYes = false;   // questions are answered with their first button
  // --json: standard output carries only the run's JSON summary (SayJson);
  // the header and result lines are left out.
  bool json = false;
  // Redraws of the bar on a terminal, and plain lines elsewhere.
  std::chrono::milliseconds barPeriod{200};
  std::chrono::milliseconds linePeriod{5000};
  // The height WindowHeight reports: what a program that draws (for a
  // picture painted from the screen model) lays its drawing out for.
  int windowHeight = 0;
  // The bytes DiskFreeSpace reports; unset: those of the current folder's
  // drive. Lets a test run on a small disk without one.
  std::function<double()> freeSpace{};
};

// Exit statuses of a batch run.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusFileFailure = 1;  // an alert was told (a file could not be written)
inline constexpr int kStatusRefused = 2;      // a question or dialog was refused

class ConsoleRuntime final : public Runtime {
 public:
  // Must be created before the process starts any other thread (see StopSignals).
  explicit ConsoleRuntime(ConsoleSettings settings);
  ~ConsoleRuntime() override;

  // ---- for the batch flows --------------------------------------------------
  void Say(std::string_view line);       // one line to standard output (none with json)
  bool Json() const { return settings_.json; }
  void SayJson(std::string_view summary);  // the JSON summary and a line end, to standard output
  void Complain(std::string_view text);  // "program: text" to standard error
  // A row of the unseen screen as a line of output: trailing blanks dropped,
  // and the window's key hint ("[Esc] = stop"), which a console has no use for.
  std::string OutputRow(int row) const;
  // Every row of the screen that holds text, one line each.
  void SayScreen();
  // The count that ProcessEvents reports as progress from now on.
  void SetProgress(std::function<ProgressCount()> source);
  // Makes `folder` the current one, where the files go, creating it when it
  // is missing; false after telling why it cannot be. A folder made here that
  // is still empty when the program ends (a refused run) is removed again.
  bool EnterFolder(const std::string& folder);
  // The last report: the full bar and a line end on a terminal, a last line elsewhere.
  void EndProgress();
  int StopSignal() const { return signals_.Received(); }
  // kStatusDone, or the worst of what alerts, questions and dialogs gave.
  int ExitStatus() const { return exitStatus_; }
  // Ends the program as a stop request does, when one came (130/143/129).
  void EndIfStopped();
  // For a close handler run by a stop signal that leaves the program to
  // finish work it keeps (more than a result set being written): a second
  // signal then ends the program at once, without files.
  void DeferStop() { deferred_ = true; }
  // What a stop keeps, told after "stopped by SIGTERM: " when a stop request
  // ends the program (nothing is told while none is set).
  void SetStopReport(std::function<std::string()> report) { stopReport_ = std::move(report); }

  // ---- the runtime ------------------------------------------------------------
  void OpenWindow(std::string_view caption, std::string_view fontFace, int points,
                  bool bold) override;
  void CloseWindow(int window) override;
  bool WindowIsOpen() const override { return windowOpen_; }
  int WindowHeight() const override { return settings_.windowHeight; }
  void SetFontSize(int) override {}
  void SetFontBold(bool) override {}
  int Alert(int icon, std::string_view lines, int defaultButton,
            std::string_view buttons) override;
  int MessageBox(std::string_view prompt, std::string_view title, int buttons) override;
  void CreateDialog(int dialog, std::string_view caption) override;
  void SetDialogFont(std::string_view, int, int, int) override {}
  double TextWidth(std::string_view text) const override;
  double TextHeight(std::string_view text) const override;
  void SetDialogSize(int, int) override {}
  void CreateControl(const ControlSpec&) override {}
  void SetDefaultButton(int) override {}
  void SetCancelButton(int) override {}
  void ShowDialog(int dialog) override;
  void SetCheck(int, int, int) override {}
  int IsChecked(int, int) const override { return 0; }
  std::string ControlText(int, int) const override { return {}; }
  void WaitDialogEvent() override;
  void CloseDialog(int) override {}
  void WaitEvent() override;
  double DiskFreeSpace() const override;
  std::string ProgramFolder() const override;
  double Timer() const override;
  std::string DateText() const override;
  std::string TimeText() const override;
  void Tell(std::string_view text) override { Complain(text); }
  [[noreturn]] void EndProgram() override;

 protected:
  void PollEvents() override;
  std::optional<double> ReadTypedNumber() override { return std::nullopt; }

 private:
  using Clock = std::chrono::steady_clock;
  void Refuse(std::string_view what);
  void RemoveUnusedFolder();
  void ReportProgress(bool last);
  // Writes text to standard output (error false) or standard error; false
  // when the stream failed, now or before.
  bool Emit(bool error, std::string_view text);

  ConsoleSettings settings_;
  bool windowOpen_ = false;
  bool closing_ = false;  // the close handler of a stop signal is running
  bool deferred_ = false;  // ... and asked to finish before the program ends
  bool errorIsTerminal_ = false;
  int exitStatus_ = kStatusDone;
  std::string dialogCaption_;
  std::string madeFolder_;  // absolute; empty: none made
  std::function<ProgressCount()> progress_;
  std::function<std::string()> stopReport_;
  bool streamFailed_[2] = {false, false};  // standard output, standard error
  Clock::time_point start_ = Clock::now();
  Clock::time_point progressStart_ = Clock::now();
  Clock::time_point lastReport_ = Clock::now();
  StopSignals signals_{pollDue_, std::chrono::milliseconds(5)};  // last in, first out
};

}  // namespace rt
