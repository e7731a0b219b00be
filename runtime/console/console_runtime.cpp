#include "runtime/console/console_runtime.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "runtime/system_info.h"

namespace rt {
namespace {

constexpr int kBarWidth = 30;

// "line one|line two" as one sentence: "line one line two".
std::string OneLine(std::string_view lines) {
  // A bar becomes a blank only after text that does not already end in one, so "a||b" gives "a b"
  // and a leading bar gives nothing.
  std::string text;
  for (const char c : lines) {
    if (c != '|') {
      text.push_back(c);
    } else if (!text.empty() && text.back() != ' ') {
      text.push_back(' ');
    }
  }
  return text;
}

// Blanks around the caption are dropped: " Yes | No" gives "Yes". Without a bar, find returns npos
// and substr takes the whole text.
std::string FirstCaption(std::string_view buttons) {
  std::string caption(buttons.substr(0, buttons.find('|')));
  const size_t first = caption.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return caption.substr(first, caption.find_last_not_of(' ') - first + 1);
}

// One more than the number of bars, so "Yes|No" counts 2 and an empty text still counts 1.
int ButtonCount(std::string_view buttons) {
  int count = 1;
  for (const char c : buttons) count += c == '|';
  return count;
}

}  // namespace

ConsoleRuntime::ConsoleRuntime(ConsoleSettings settings)
    : settings_(std::move(settings)), errorIsTerminal_(isatty(STDERR_FILENO) == 1) {
  std::random_device entropy;
  // Each draw gives 32 bits, so two of them fill the 64-bit seed.
  SeedRandom((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
}

ConsoleRuntime::~ConsoleRuntime() { RemoveUnusedFolder(); }

// Runs from the destructor and from EndProgram. Clearing the name makes a later call do nothing,
// and the error_code overloads report failures without throwing.
void ConsoleRuntime::RemoveUnusedFolder() {
  if (madeFolder_.empty()) return;
  std::error_code error;
  if (std::filesystem::is_empty(madeFolder_, error) && !error) {
    // The process stands in the folder it is about to remove, so it steps up to the parent first.
    std::filesystem::current_path(std::filesystem::path(madeFolder_).parent_path(), error);
    std::filesystem::remove(madeFolder_, error);
  }
  madeFolder_.clear();
}

bool ConsoleRuntime::Emit(bool error, std::string_view text) {
  bool& failed = streamFailed_[error ? 1 : 0];
  if (failed) return false;
  FILE* stream = error ? stderr : stdout;
  // Cleared so that an errno left by an earlier call is not told as the reason; if the failed
  // write sets none, EIO stands in.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0)
    return true;
  // A reader that went away (EPIPE) or a full disk: the run goes on without
  // this stream, and says so once on the other one if that still works.
  const int reason = errno != 0 ? errno : EIO;
  // Set before the notice goes out, because Emit calls itself for the other stream. If that one
  // fails too, its own notice comes back here, meets this flag and the recursion ends.
  failed = true;
  std::clearerr(stream);
  const std::string notice = settings_.program + ": " +
                             (error ? "standard error" : "standard output") +
                             " cannot be written (" + std::strerror(reason) +
                             "); the run goes on without it\n";
  Emit(!error, notice);
  return false;
}

void ConsoleRuntime::Say(std::string_view line) {
  if (settings_.json) return;
  std::string text(line);
  text.push_back('\n');
  Emit(false, text);
}

void ConsoleRuntime::SayJson(std::string_view summary) {
  std::string text(summary);
  text.push_back('\n');
  Emit(false, text);
}

void ConsoleRuntime::Complain(std::string_view text) {
  // A bar being drawn is ended first, so the message stands on its own line.
  std::string message = progress_ && errorIsTerminal_ ? "\n" : "";
  message += settings_.program + ": ";
  message += text;
  message.push_back('\n');
  Emit(true, message);
}

std::string ConsoleRuntime::OutputRow(int row) const {
  std::string_view text = screen_.RowText(row);
  const size_t hint = text.find("    -   [Esc] = stop");
  if (hint != std::string_view::npos) text = text.substr(0, hint);
  // A row of nothing but blanks becomes an empty string, which SayScreen skips.
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

void ConsoleRuntime::SayScreen() {
  for (int row = 1; row <= screen_.RowCount(); ++row) {
    const std::string text = OutputRow(row);
    if (!text.empty()) Say(text);
  }
}

bool ConsoleRuntime::EnterFolder(const std::string& folder) {
  std::error_code error;
  // Returns false without an error when the folder was already there, so a folder the user made is
  // never marked for removal.
  const bool made = std::filesystem::create_directories(folder, error);
  if (!error) std::filesystem::current_path(folder, error);
  if (!error) {
    // Taken after the change of folder, which makes it absolute: a relative name would no longer
    // lead to the same place from inside.
    if (made) madeFolder_ = std::filesystem::current_path(error).string();
    return true;
  }
  Complain("cannot write into the folder " + folder + ": " + error.message());
  return false;
}

void ConsoleRuntime::SetProgress(std::function<ProgressCount()> source) {
  progress_ = std::move(source);
  // Both clocks start now, so the first report comes a full period later rather than at the next
  // poll.
  progressStart_ = lastReport_ = Clock::now();
}

void ConsoleRuntime::EndProgress() {
  if (!progress_) return;
  ReportProgress(true);
  progress_ = nullptr;
}

// Needs a source in progress_, since calling an empty std::function throws; both callers test for
// it first.
void ConsoleRuntime::ReportProgress(bool last) {
  const ProgressCount count = progress_();
  const double seconds = std::chrono::duration<double>(Clock::now() - progressStart_).count();
  if (errorIsTerminal_) {
    // The carriage return draws over the previous bar, and the escape sequence at the end erases
    // what a longer one left behind.
    std::string text = "\r";
    text += ProgressBarText(count, seconds, kBarWidth);
    text += "\x1b[K";
    if (last) text += '\n';
    Emit(true, text);
  } else {
    std::string text = ProgressLineText(count, seconds);
    text += '\n';
    Emit(true, text);
  }
  lastReport_ = Clock::now();
}

void ConsoleRuntime::EndIfStopped() {
  if (StopSignal() != 0) EndProgram();
}

void ConsoleRuntime::OpenWindow(std::string_view, std::string_view, int, bool) {
  windowOpen_ = true;
}

void ConsoleRuntime::CloseWindow(int) { windowOpen_ = false; }

int ConsoleRuntime::Alert(int, std::string_view lines, int, std::string_view buttons) {
  if (ButtonCount(buttons) == 1) {
    Complain(OneLine(lines));
    // The maximum keeps the worst outcome: after a refusal (2), a later alert (1) leaves the
    // status at 2.
    exitStatus_ = std::max(exitStatus_, kStatusFileFailure);
    return 1;
  }
  if (settings_.answerYes) return 1;
  Refuse(OneLine(lines) + " (refused: a batch run does not ask; --yes answers \"" +
         FirstCaption(buttons) + "\")");
  // A refusal answers with the last button: "Yes|No|Cancel" returns 3.
  return ButtonCount(buttons);
}

int ConsoleRuntime::MessageBox(std::string_view prompt, std::string_view title, int) {
  if (settings_.answerYes) return 1;
  Refuse(std::string(title) + ": " + OneLine(prompt) +
         " (refused: a batch run does not ask; --yes answers \"OK\")");
  return 2;
}

void ConsoleRuntime::Refuse(std::string_view what) {
  Complain(what);
  exitStatus_ = std::max(exitStatus_, kStatusRefused);
}

void ConsoleRuntime::CreateDialog(int, std::string_view caption) { dialogCaption_ = caption; }

void ConsoleRuntime::ShowDialog(int) {
  Refuse("the dialog \"" + dialogCaption_ + "\" cannot be shown in a batch run");
}

void ConsoleRuntime::WaitDialogEvent() {
  eventMessage_ = kCommandMessage;
  eventCommand_ = kCancelCommand;
}

double ConsoleRuntime::TextWidth(std::string_view text) const {
  // Counts bytes at a fixed 8 units each, so "abc" is 24 wide and a UTF-8 letter of two bytes
  // counts twice.
  return 8.0 * static_cast<double>(text.size());
}

double ConsoleRuntime::TextHeight(std::string_view) const { return 16.0; }

void ConsoleRuntime::WaitEvent() {
  // Nothing but a stop request can ever arrive: an idle program waiting for
  // its window to close ends now.
  PollEvents();
  windowOpen_ = false;
}

double ConsoleRuntime::DiskFreeSpace() const {
  return settings_.freeSpace ? settings_.freeSpace() : FreeBytesOfCurrentFolder();
}

std::string ConsoleRuntime::ProgramFolder() const {
  std::error_code error;
  // The link leads to the running program wherever EnterFolder has moved the current folder, which
  // serves only as the fallback.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path(error).string() : self.parent_path().string();
}

double ConsoleRuntime::Timer() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

std::string ConsoleRuntime::DateText() const { return LocalDateText(dateSeparator_); }
std::string ConsoleRuntime::TimeText() const { return LocalTimeText(); }

void ConsoleRuntime::EndProgram() {
  if (progress_ && errorIsTerminal_) Emit(true, "\n");
  // Dropped once the bar's line is ended, or Complain below would end it a second time.
  progress_ = nullptr;
  const int signal = StopSignal();
  if (signal != 0) {
    files_.DiscardAll();
    if (stopReport_)
      Complain(std::string("stopped by ") + StopSignalName(signal) + ": " + stopReport_());
  } else {
    files_.CloseAll();
  }
  RemoveUnusedFolder();
  std::fflush(nullptr);
  // _Exit skips destructors and exit handlers, which is why the folder and the stream buffers are
  // dealt with just above. SIGTERM, number 15, gives 128 + 15 = 143.
  std::_Exit(signal != 0 ? 128 + signal : exitStatus_);
}

void ConsoleRuntime::PollEvents() {
  // Cleared before the checks, so a request raised while they run stays set for the next poll.
  pollDue_.store(false, std::memory_order_relaxed);
  if (StopSignal() != 0) {
    // A close handler that writes its files may process events meanwhile:
    // it is delivered once and left to finish instead of being ended mid-file.
    if (closing_) {
      // A handler that finishes its work first is ended by a second signal.
      if (deferred_ && signals_.Count() > 1) {
        Complain("a second stop signal: ending at once, without the result files");
        EndProgram();
      }
      return;
    }
    // Set before the handler runs, because the handler may poll again, and never reset, so the
    // close is delivered once.
    closing_ = true;
    // The close button's way: the program's handler ends it (Morvane first
    // closes its square file on whole squares); without one, end here. A
    // handler that returns has left the program to finish what must not be
    // cut (a result set being written, or the blocks of squares a stopped
    // survey keeps: DeferStop), and the program ends itself then.
    if (!handlers_.Close) EndProgram();
    DeliverClose();
    return;
  }
  if (!progress_) return;
  const auto period = errorIsTerminal_ ? settings_.barPeriod : settings_.linePeriod;
  if (Clock::now() - lastReport_ >= period) ReportProgress(false);
}

}  // namespace rt
