// The Qt 6 runtime. Widgets only record what happens (keys, clicks, close,
// dialog commands) in the event queue; the program's handlers run when the
// program itself calls ProcessEvents, WaitEvent, WaitDialogEvent or reads a
// typed number, so program code never runs inside Qt's event dispatch and
// EndProgram can end the process from anywhere.
#include "runtime/qt/qt_runtime.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "runtime/qt/dialog_window.h"
#include "runtime/qt/event_queue.h"
#include "runtime/qt/message_boxes.h"
#include "runtime/qt/poll_ticker.h"
#include "runtime/qt/program_window.h"
#include "runtime/system_info.h"
#include "runtime/typed_number.h"

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;

// How often ProcessEvents looks at the window system, and how often the
// window repaints while the program prints.
constexpr std::chrono::milliseconds kPollPeriod{5};
constexpr std::chrono::milliseconds kRepaintPeriod{25};
// Height of a title bar: SetDialogSize is given the outer size of the dialog.
constexpr int kTitleBarHeight = 25;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool DisplayNamed() {
  return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") ||
         EnvironmentSet("QT_QPA_PLATFORM");
}

[[noreturn]] void ExitWithoutDisplay(WindowlessRun windowless) {
  std::fputs(windowless == WindowlessRun::Batch
                 ? "No display found: start the program from a desktop session (or set DISPLAY), "
                   "or run it without a window with --batch.\n"
                 : "No display found: start the program from a desktop session (or set DISPLAY).\n",
             stderr);
  std::_Exit(1);
}

// Installed only while the QApplication starts: the platform plugin's
// complaints are held back, and a platform that cannot start at all (a
// DISPLAY that names no running server) ends with the one plain sentence
// instead of Qt's fatal message and abort. Qt takes a plain function, so the
// program's kind of windowless run is a template argument.
template <WindowlessRun kWindowless>
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type == QtFatalMsg) ExitWithoutDisplay(kWindowless);
  if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

class QtRuntime final : public Runtime {
 public:
  QtRuntime(int& argc, char** argv, WindowlessRun windowless) {
    if (QApplication::instance() == nullptr) {
      qInstallMessageHandler(windowless == WindowlessRun::Batch
                                 ? StartupMessageHandler<WindowlessRun::Batch>
                                 : StartupMessageHandler<WindowlessRun::None>);
      app_ = std::make_unique<QApplication>(argc, argv);
      qInstallMessageHandler(nullptr);
    }
    // The program decides when it ends; hiding window 1 must not quit anything.
    QApplication::setQuitOnLastWindowClosed(false);
    dialogFont_ = QApplication::font();
    std::random_device entropy;
    SeedRandom((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
  }

  ~QtRuntime() override {
    dialog_.reset();  // children of the window: go first
    closedDialog_.reset();
    window_.reset();
  }

  // ---- window ---------------------------------------------------------------
  void OpenWindow(std::string_view caption, std::string_view fontFace, int points,
                  bool bold) override {
    if (!window_) window_ = std::make_unique<qt::ProgramWindow>(screen_, events_);
    window_->setWindowTitle(FromUtf8(caption));
    QFont font(FromUtf8(fontFace));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(points > 0 ? points : 10);
    font.setBold(bold);
    SetWindowFont(font);
    window_->show();
    window_->Canvas().setFocus();
    windowOpen_ = true;
    SyncScreen();
    QApplication::processEvents();
  }

  void CloseWindow(int /*window*/) override {
    if (window_) window_->hide();
    windowOpen_ = false;
  }

  bool WindowIsOpen() const override { return windowOpen_; }

  int WindowHeight() const override { return window_ ? window_->DrawingAreaHeight() : 0; }

  void SetFontSize(int points) override {
    if (!window_ || points <= 0) return;
    QFont font = window_->Canvas().TextFont();
    font.setPointSize(points);
    SetWindowFont(font);
  }

  void SetFontBold(bool on) override {
    if (!window_) return;
    QFont font = window_->Canvas().TextFont();
    font.setBold(on);
    SetWindowFont(font);
  }

  // ---- boxes ----------------------------------------------------------------
  // A close request while a box is open answers it as Esc; the request stays
  // queued for the close handler (see WindowHandlers).
  int Alert(int icon, std::string_view lines, int defaultButton,
            std::string_view buttons) override {
    SyncScreen();
    const QString title = window_ ? window_->windowTitle() : QApplication::applicationName();
    const InputBlock block(window_.get());
    return qt::RunAlert(window_.get(), title, icon, lines, defaultButton, buttons,
                        [this] { return CloseRequested(); });
  }

  int MessageBox(std::string_view prompt, std::string_view title, int /*buttons*/) override {
    SyncScreen();
    const InputBlock block(window_.get());
    return qt::RunOkCancel(window_.get(), prompt, title, [this] { return CloseRequested(); });
  }

  // ---- dialogs --------------------------------------------------------------
  void CreateDialog(int dialog, std::string_view caption) override {
    UnblockForDialog();
    closedDialog_.reset();
    dialog_ = std::make_unique<qt::DialogWindow>(window_.get(), events_);
    dialog_->setWindowTitle(FromUtf8(caption));
    dialog_->setFont(dialogFont_);
    dialogNumber_ = dialog;
    events_.dialog.clear();
  }

  void SetDialogFont(std::string_view face, int points, int switch1, int switch2) override {
    QFont font(FromUtf8(face));
    font.setPointSize(points > 0 ? points : 10);
    font.setWeight(switch1 == 1 ? QFont::Normal : QFont::Bold);
    font.setItalic(switch2 == 1);
    dialogFont_ = font;
    if (dialog_) dialog_->setFont(dialogFont_);
  }

  double TextWidth(std::string_view text) const override {
    return QFontMetricsF(dialogFont_).horizontalAdvance(FromUtf8(text));
  }

  double TextHeight(std::string_view /*text*/) const override {
    return QFontMetricsF(dialogFont_).height();
  }

  void SetDialogSize(int outerWidth, int outerHeight) override {
    if (dialog_) dialog_->setFixedSize(std::max(1, outerWidth),
                                       std::max(1, outerHeight - kTitleBarHeight));
  }

  void CreateControl(const ControlSpec& control) override {
    if (dialog_) dialog_->AddControl(control);
  }

  void SetDefaultButton(int identifier) override {
    if (dialog_) dialog_->SetDefaultButton(identifier);
  }

  // Esc and the close box send the cancel command, which the caller maps to
  // its cancel button; the button itself needs nothing more.
  void SetCancelButton(int /*identifier*/) override {}

  void ShowDialog(int dialog) override {
    if (!dialog_ || dialog != dialogNumber_) return;
    SyncScreen();
    // Not modal for Qt: the program window must still hear its close button.
    if (window_ && !dialogBlocksWindow_) {
      window_->BlockInput(true);
      dialogBlocksWindow_ = true;
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    QApplication::processEvents();
  }

  void SetCheck(int dialog, int identifier, int state) override {
    if (dialog_ && dialog == dialogNumber_) dialog_->SetCheck(identifier, state != 0);
  }

  int IsChecked(int dialog, int identifier) const override {
    return dialog_ && dialog == dialogNumber_ && dialog_->IsChecked(identifier) ? 1 : 0;
  }

  std::string ControlText(int dialog, int identifier) const override {
    if (!dialog_ || dialog != dialogNumber_) return {};
    return dialog_->Text(identifier).toStdString();
  }

  void WaitDialogEvent() override {
    SyncScreen();
    // A dialog that is not on the screen can never answer, and a close request
    // for the program window answers it: both give the cancel command rather
    // than a wait for ever. The close request stays queued for the handler.
    while (events_.dialog.empty()) {
      if (!dialog_ || !dialog_->isVisible() || CloseRequested()) {
        events_.dialog.push_back({kCommandMessage, kCancelCommand});
        break;
      }
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const qt::DialogEvent event = events_.dialog.front();
    events_.dialog.pop_front();
    eventMessage_ = event.message;
    eventCommand_ = event.command;
  }

  void CloseDialog(int dialog) override {
    if (!dialog_ || dialog != dialogNumber_) return;
    // The closed dialog is hidden and kept until the next one is created:
    // input still on its way to its native window (the release of the key
    // that closed it, which a test tool may send to that very window) then
    // finds a window instead of a stale one.
    dialog_->hide();
    dialog_->setObjectName(QStringLiteral("closed dialog"));
    closedDialog_ = std::move(dialog_);
    events_.dialog.clear();
    UnblockForDialog();
    if (window_ && windowOpen_) window_->activateWindow();
  }

  // ---- events ---------------------------------------------------------------
  void WaitEvent() override {
    qt::WindowEvent event;
    if (NextWindowEvent(event)) Deliver(event);
  }

  // ---- system ---------------------------------------------------------------
  double DiskFreeSpace() const override { return FreeBytesOfCurrentFolder(); }

  std::string ProgramFolder() const override {
    return QCoreApplication::applicationDirPath().toStdString();
  }

  double Timer() const override {
    return std::chrono::duration<double>(Clock::now() - start_).count();
  }

  std::string DateText() const override { return LocalDateText(dateSeparator_); }
  std::string TimeText() const override { return LocalTimeText(); }

  [[noreturn]] void EndProgram() override {
    files_.CloseAll();
    std::fflush(nullptr);
    std::_Exit(0);
  }

 protected:
  void PollEvents() override {
    pollDue_.store(false, std::memory_order_relaxed);
    // At most one repaint per period; a change made meanwhile is taken over
    // by the first poll after the period (the ticker makes one due every few
    // milliseconds) and painted before the poll returns.
    const bool refresh = Clock::now() - lastRefresh_ >= kRepaintPeriod;
    if (refresh) SyncScreen();
    QApplication::processEvents();
    if (refresh && window_) window_->Canvas().PaintTakenOver();
    // A handler may itself process events (and so take events from the
    // queue): take one event at a time.
    while (!events_.window.empty()) {
      const qt::WindowEvent event = events_.window.front();
      events_.window.pop_front();
      Deliver(event);
    }
  }

  // The entry takes the keys (rt::TypedNumber); Esc still reaches the key
  // handler, as clicks and close reach theirs.
  std::optional<double> ReadTypedNumber() override {
    if (!window_ || !windowOpen_) return std::nullopt;
    TypedNumber entry(screen_);
    window_->Canvas().ShowCaret(true);
    while (true) {
      qt::WindowEvent event;
      if (!NextWindowEvent(event)) break;  // the window was closed
      if (event.kind != qt::WindowEvent::Kind::Key || event.key == kEscKey) {
        Deliver(event);
        continue;
      }
      if (entry.Key(event.key)) break;
    }
    if (window_) window_->Canvas().ShowCaret(false);
    return entry.Finish();
  }

 private:
  // Keeps the program window's keys and clicks away while a box is open.
  class InputBlock {
   public:
    explicit InputBlock(qt::ProgramWindow* window) : window_(window) {
      if (window_) window_->BlockInput(true);
    }
    ~InputBlock() {
      if (window_) window_->BlockInput(false);
    }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

   private:
    qt::ProgramWindow* window_;
  };

  bool CloseRequested() const {
    for (const qt::WindowEvent& event : events_.window) {
      if (event.kind == qt::WindowEvent::Kind::Close) return true;
    }
    return false;
  }

  void UnblockForDialog() {
    if (window_ && dialogBlocksWindow_) window_->BlockInput(false);
    dialogBlocksWindow_ = false;
  }

  void SetWindowFont(const QFont& font) {
    window_->Canvas().SetTextFont(font);
    textCellWidth_ = window_->Canvas().CellWidth();
  }

  void SyncScreen() {
    if (window_) window_->Canvas().Refresh();
    lastRefresh_ = Clock::now();
  }

  // Waits for the next event of window 1 and takes it from the queue. Returns
  // false at once when the window is closed and nothing is queued.
  bool NextWindowEvent(qt::WindowEvent& event) {
    while (events_.window.empty()) {
      if (!windowOpen_) {
        QApplication::processEvents();
        if (events_.window.empty()) return false;
        break;
      }
      SyncScreen();
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    event = events_.window.front();
    events_.window.pop_front();
    return true;
  }

  void Deliver(const qt::WindowEvent& event) {
    switch (event.kind) {
      case qt::WindowEvent::Kind::Key: DeliverKey(event.key); break;
      case qt::WindowEvent::Kind::Click: DeliverClick(event.x, event.y); break;
      case qt::WindowEvent::Kind::Close: DeliverClose(); break;
      case qt::WindowEvent::Kind::Resize: DeliverResize(); break;
    }
  }

  std::unique_ptr<QApplication> app_;  // first in, last out
  qt::EventQueue events_;
  std::unique_ptr<qt::ProgramWindow> window_;
  std::unique_ptr<qt::DialogWindow> dialog_;
  std::unique_ptr<qt::DialogWindow> closedDialog_;
  int dialogNumber_ = 0;
  bool dialogBlocksWindow_ = false;  // the shown dialog holds a BlockInput
  bool windowOpen_ = false;
  QFont dialogFont_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastRefresh_ = Clock::now();
  qt::PollTicker ticker_{pollDue_, kPollPeriod};  // last in, first out
};

}  // namespace

std::unique_ptr<Runtime> CreateQtRuntime(int& argc, char** argv, WindowlessRun windowless) {
  if (QCoreApplication::instance() == nullptr && !DisplayNamed()) ExitWithoutDisplay(windowless);
  return std::make_unique<QtRuntime>(argc, argv, windowless);
}

}  // namespace rt
