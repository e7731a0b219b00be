#pragma once
// Shared pieces of the survey tests: a program run against the scripted
// runtime in a temporary folder, options entered through the real dialog,
// a plain reference flood, and file reading.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/squares_file.h"
#include "formats/text_fields.h"
#include "runtime/script/scripted_runtime.h"
#include "survey/tarnquist.h"
#include "tests/support/read_all.h"

namespace survey_test {

// Identifiers of the options dialog's controls, as Tarnquist's options table
// places them.
template <class Member>
constexpr int Control(Member survey::SurveyOptions::*member, int piece = 0) {
  return dialog::ControlId(survey::kOptionsTable, member, piece);
}
using O = survey::SurveyOptions;
constexpr int kNumbersOption = Control(&O::NumbersChoice) - 1;  // + 1 random, 2 distinct, 3 consecutive
constexpr int kMagicRows = Control(&O::MagicChoice, 0), kMagicColumns = Control(&O::MagicChoice, 1),
              kMagicDiagonals = Control(&O::MagicChoice, 2);
constexpr int kLakeBox = Control(&O::LakeChoice);
constexpr int kOrderField = Control(&O::OrderEntry), kLowField = Control(&O::LowEntry),
              kHighField = Control(&O::HighEntry), kCountField = Control(&O::CountEntry);
constexpr int kShowMinima = Control(&O::ShowChoice, 0), kShowMaxima = Control(&O::ShowChoice, 1);
constexpr int kFilesSquares = Control(&O::FilesChoice, 0), kFilesData = Control(&O::FilesChoice, 1);
constexpr int kSaveBox = Control(&O::SaveChoice);

// What a test enters in the options dialog; unset items stay as shown.
struct Entry {
  std::optional<int> numbers;  // 1..3
  std::optional<int> magic;    // bit set
  std::optional<bool> lake;
  std::optional<std::string> order, low, high, count;
  std::optional<int> show;     // bit set
  std::optional<int> files;    // bit set
  bool save = false;
  int button = 1;              // 1 Ok, 2 Cancel
};

inline void SetBox(rt::DialogHandle& d, int id, bool on) {
  if (on) d.Tick(id); else d.Untick(id);
}

inline rt::DialogAnswer Answer(Entry e) {
  return [e](rt::DialogHandle& d) {
    if (e.numbers) d.Tick(kNumbersOption + *e.numbers);
    if (e.magic) {
      SetBox(d, kMagicRows, *e.magic & 1);
      SetBox(d, kMagicColumns, *e.magic & 2);
      SetBox(d, kMagicDiagonals, *e.magic & 4);
    }
    if (e.lake) SetBox(d, kLakeBox, *e.lake);
    if (e.order) d.SetText(kOrderField, *e.order);
    if (e.low) d.SetText(kLowField, *e.low);
    if (e.high) d.SetText(kHighField, *e.high);
    if (e.count) d.SetText(kCountField, *e.count);
    if (e.show) {
      SetBox(d, kShowMinima, *e.show & 1);
      SetBox(d, kShowMaxima, *e.show & 2);
    }
    if (e.files) {
      SetBox(d, kFilesSquares, *e.files & 1);
      SetBox(d, kFilesData, *e.files & 2);
    }
    SetBox(d, kSaveBox, e.save);
    d.PressButton(e.button);
  };
}

// A run of the given kind that shows both extremes and writes both files.
inline Entry Seeded(int numbers, int magic, const char* order, const char* low, const char* high,
                    const char* count) {
  Entry e;
  e.numbers = numbers;
  e.magic = magic;
  e.order = order;
  e.low = low;
  e.high = high;
  e.count = count;
  e.files = 3;
  e.show = 3;
  return e;
}

// One program start in a fresh temporary folder.
class SurveyFlow : public ::testing::Test {
 protected:
  SurveyFlow() { Fresh(); }

  // A new runtime and program in the same folder (a second start).
  void Fresh() {
    program_.reset();
    rt_ = std::make_unique<rt::ScriptedRuntime>();
    rt_->SeedRandom(20261218);
    program_ = std::make_unique<survey::Tarnquist>(*rt_);
  }

  rt::RunOutcome Start(const Entry& entry) {
    rt_->QueueDialogAnswer(Answer(entry));
    return rt_->RunProgram([this] { program_->Main(); });
  }
  // Start, with `script` called while the options dialog is answered; with
  // RunCall it queues events for the n-th ProcessEvents call of the run loop.
  rt::RunOutcome StartThen(const Entry& entry, std::function<void()> script) {
    rt_->QueueDialogAnswer([answer = Answer(entry), script](rt::DialogHandle& d) {
      answer(d);
      script();
    });
    return rt_->RunProgram([this] { program_->Main(); });
  }

  // From the options dialog's answer: the dialog's closing rounds and the
  // preparation's call come before the run loop's n-th call.
  int64_t RunCall(int64_t n) { return program_->Dlg.DlgAfterCloseRounds + 1 + n; }

  rt::ScriptedRuntime& Rt() { return *rt_; }
  survey::Tarnquist& Program() { return *program_; }
  const rt::ScreenModel& Screen() { return rt_->Screen(); }
  std::string Row(int row) { return std::string(rt_->Screen().RowText(row)); }
  bool ScreenHas(std::string_view text) {
    for (int r = 1; r <= Screen().RowCount(); ++r)
      if (Screen().RowText(r).find(text) != std::string_view::npos) return true;
    return false;
  }

  rt::ScopedTempFolder folder_;
  std::unique_ptr<rt::ScriptedRuntime> rt_;
  std::unique_ptr<survey::Tarnquist> program_;
};

// The lines of a file written with "\r\n" line ends.
inline std::vector<std::string> ReadLines(const std::string& path) {
  const std::string text = test_support::ReadAll(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

using test_support::ReadAll;

// The "min" or "max" block of a squares file's text that starts at line
// `at` (from 0), read by the file's own reader: its cells (1..n*n, as
// written) and the water depth of each. A block that is not whole fails the
// test.
inline std::vector<int32_t> BlockDepths(const std::string& text, size_t at, int n,
                                        std::vector<int32_t>& cells) {
  const std::vector<std::string_view> lines = formats::FileLines(text);
  std::vector<int32_t> levels;
  int64_t retention = -1;
  const std::string_view name = at < lines.size() ? lines[at] : std::string_view();
  const size_t start = at;
  EXPECT_TRUE(formats::ReadSquareBlock(lines, at, name, n, retention, cells, levels))
      << "the block from line " << start + 1 << " is not whole";
  std::vector<int32_t> depths(cells.size(), 0);
  for (size_t p = 1; p < cells.size() && p < levels.size(); ++p) depths[p] = levels[p] - cells[p];
  return depths;
}

inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Files in the current folder whose name ends in `suffix`.
std::vector<std::string> FilesEndingIn(const std::string& suffix);
// Paths of the files in `folder` whose name ends in `suffix`, sorted (none
// when the folder does not exist), and the only one of them ("" unless
// there is exactly one).
std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix);
std::string OnlyFileIn(const std::string& folder, const std::string& suffix);

// The built program, for the tests that start it as a shell would; empty
// when the build has none.
#ifdef TARNQUIST_PATH
inline const std::string kTarnquistProgram = TARNQUIST_PATH;
#else
inline const std::string kTarnquistProgram;
#endif

// Water levels by relaxation: start every interior cell at the highest cell,
// then lower each cell to max(height, lowest neighbour level) until nothing
// changes. cells[1..n*n], row by row.
std::vector<int64_t> ReferenceLevels(const std::vector<int32_t>& cells, int n);
int64_t ReferenceRetention(const std::vector<int32_t>& cells, int n);

}  // namespace survey_test
