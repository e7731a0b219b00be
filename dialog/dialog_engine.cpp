// The options dialog engine. Entries are collected into a table (one row per
// box, field or button row), then DlgShow measures their texts in the dialog
// font, lays them out in a label column and a value column, runs the dialog
// until a button is pressed and writes the controls' states back into the
// bound variables unless the cancel button (or Esc, or the close box) ended it.
#include "dialog/dialog_engine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace dialog {
namespace {

constexpr int kInitialRows = 20;
// Identifier offsets of the controls of entry j (buttons: of button k).
constexpr int kTextBoxBase = 200;
constexpr int kLabelBase = 400;
constexpr int kCheckBoxBase = 500;
constexpr int kOptionBase = 600;
constexpr int kButtonBase = 100;

// Whole pixels: a measured text extent is taken to the nearest pixel.
int Pixels(double measured) { return static_cast<int>(std::lround(measured)); }

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Bit `bit` of a bit set; bits an int32 cannot hold read as 0.
int32_t BitOf(int32_t value, int bit) {
  if (bit < 0 || bit >= 32) return 0;
  return static_cast<int32_t>((static_cast<uint32_t>(value) >> bit) & 1u);
}

int32_t WithBit(int32_t value, int bit) {
  if (bit < 0 || bit >= 32) return value;
  return static_cast<int32_t>(static_cast<uint32_t>(value) | (1u << bit));
}

// A number field's text as the user typed it: a decimal comma reads as a point,
// blanks anywhere are ignored, and anything that is not a finite number is 0.
double FieldValue(const std::string& typed) {
  const std::string text = rt::ReplaceAll(rt::ReplaceAll(typed, ",", "."), " ", "");
  const std::optional<double> value = rt::TextValue(text);
  if (!value || !std::isfinite(*value)) return 0.0;
  return *value;
}

}  // namespace

void DialogEngine::DlgInit() {
  DlgId = 9;
  DlgLabel.assign(kInitialRows + 1, std::string());
  DlgKind.assign(kInitialRows + 1, ' ');
  DlgText.assign(kInitialRows + 1, std::string());
  DlgTopGap.assign(kInitialRows + 1, 0);
  DlgBottomGap.assign(kInitialRows + 1, 0);
  DlgState.assign(kInitialRows + 1, 0);
  DlgIndex.assign(kInitialRows + 1, 0);
  DlgVar.assign(kInitialRows + 1, BoundVar());
  DlgButtonText.assign(kInitialRows + 1, std::string());
}

void DialogEngine::EnsureEntry(int e) {
  const auto rows = static_cast<std::size_t>(e) + 1;
  if (DlgLabel.size() >= rows) return;
  DlgLabel.resize(rows);
  DlgKind.resize(rows, ' ');
  DlgText.resize(rows);
  DlgTopGap.resize(rows, 0);
  DlgBottomGap.resize(rows, 0);
  DlgState.resize(rows, 0);
  DlgIndex.resize(rows, 0);
  DlgVar.resize(rows);
}

void DialogEngine::EnsureButton(int k) {
  const auto rows = static_cast<std::size_t>(k) + 1;
  if (DlgButtonText.size() < rows) DlgButtonText.resize(rows);
}

void DialogEngine::DlgBegin(std::string_view title) {
  DlgEntryCount = 0;
  DlgButtonCount = 0;
  DlgTitle = std::string(title);
  DlgFontName = "Arial";
  DlgFontSize = 14;
  DlgFontSwitch1 = 1;
  DlgFontSwitch2 = DlgBeginFontSwitch2;
  // No variable of a finished dialog stays bound to the result.
  DlgResultVar = &DlgResult;
}

void DialogEngine::DlgNumberField(std::string_view label, double& variable) {
  const int e = ++DlgEntryCount;
  EnsureEntry(e);
  DlgKind[e] = 'N';
  DlgLabel[e] = std::string(label);
  // RealText reads back to exactly the same value ("15", "12.5").
  DlgText[e] = rt::RealText(variable);
  DlgVar[e] = &variable;
  DlgState[e] = 0;
  DlgIndex[e] = 0;
}

void DialogEngine::DlgCheckGroup(std::string_view description, int32_t& variable) {
  AddGroup(description, variable, 'C');
}

void DialogEngine::DlgOptionGroup(std::string_view description, int32_t& variable) {
  AddGroup(description, variable, 'R');
}

// "Label|first|second" gives the entries (Label, first) and ("", second); a
// description without "|" gives one box with an empty text under that label.
void DialogEngine::AddGroup(std::string_view description, int32_t& variable, char kind) {
  const bool check = kind == 'C';
  const int first = DlgEntryCount + 1;
  EnsureEntry(first);
  std::string rest = std::string(description) + "|";

  std::size_t bar = rest.find('|');
  DlgLabel[first] = rest.substr(0, bar);
  rest.erase(0, bar + 1);
  if (rest.empty()) rest.push_back('|');

  for (;;) {
    const int e = ++DlgEntryCount;
    EnsureEntry(e);
    bar = rest.find('|');
    DlgText[e] = rest.substr(0, bar);
    DlgVar[e] = &variable;
    if (check) {
      DlgState[e] = BitOf(variable, e - first);
      DlgIndex[e] = e - first;
    } else {
      DlgState[e] = 0;
      DlgIndex[e] = e - first + 1;
    }
    if (bar + 1 == rest.size()) break;
    EnsureEntry(e + 1);
    DlgKind[e + 1] = check ? 'c' : 'r';
    DlgLabel[e + 1].clear();
    rest.erase(0, bar + 1);
  }

  const int size = DlgEntryCount - first + 1;
  DlgKind[first] = kind;
  DlgIndex[first] = size;
  if (!check) DlgState[first] = std::clamp(variable, 1, size);
}

void DialogEngine::DlgButtons(std::string_view description, int32_t& variable) {
  const int e = ++DlgEntryCount;
  EnsureEntry(e);
  DlgKind[e] = 'B';
  DlgLabel[e].clear();
  DlgText[e].clear();
  DlgState[e] = 0;
  DlgIndex[e] = 0;
  DlgVar[e] = BoundVar();

  std::string rest = std::string(description) + "|";
  DlgButtonCount = 0;
  for (;;) {
    const std::size_t bar = rest.find('|');
    ++DlgButtonCount;
    EnsureButton(DlgButtonCount);
    DlgButtonText[DlgButtonCount] = rest.substr(0, bar);
    if (bar + 1 == rest.size()) break;
    rest.erase(0, bar + 1);
  }
  DlgDefaultButton = 1;
  DlgCancelButton = DlgButtonCount;
  DlgResultVar = &variable;
}

void DialogEngine::DlgShow() {
  // Every dialog has buttons: without a DlgButtons call, "OK" and "Abbruch".
  if (DlgButtonCount == 0) DlgButtons("OK|Abbruch", DlgResult);

  rt_.CreateDialog(DlgId, Trimmed(DlgTitle) + "   ");
  rt_.SetDialogFont(Trimmed(DlgFontName), DlgFontSize, DlgFontSwitch1, DlgFontSwitch2);
  MeasureAndCreate();
  rt_.ShowDialog(DlgId);
  SetInitialStates();
  RunEventLoop();
  if (DlgResult != DlgCancelButton) WriteBack();

  rt_.CloseDialog(DlgId);
  *DlgResultVar = DlgResult;
  for (int round = 0; round < std::max(1, DlgAfterCloseRounds); ++round) rt_.ProcessEvents();
  DlgBegin("Dialog");
}

// Two columns: labels at x = 10 in width L, boxes and fields at X2 = L + 20 in
// width V (fields T). Every entry takes one row of lh + 10 pixels, its gaps of
// 5 above and below included; the button row is the last entry's row.
void DialogEngine::MeasureAndCreate() {
  const int lh = Pixels(rt_.TextHeight("\xC3\x84g|"));  // "Äg|": accent and descender
  const int tenW = Pixels(rt_.TextWidth("WWWWWWWWWW"));
  int L = 0, V = 0, T = 0, Bw = 0;
  for (int j = 1; j <= DlgEntryCount; ++j) {
    DlgTopGap[j] = 5;
    DlgBottomGap[j] = 5;
    switch (DlgKind[j]) {
      case 'N':
        L = std::max(L, Pixels(rt_.TextWidth(DlgLabel[j])));
        T = std::max(T, tenW);
        V = std::max(V, T);
        break;
      case 'C':
      case 'c':
      case 'R':
      case 'r':
        L = std::max(L, Pixels(rt_.TextWidth(DlgLabel[j] + ".")));
        V = std::max(V, Pixels(rt_.TextWidth(DlgText[j] + ".")) + 20);
        break;
      default:
        break;
    }
  }
  for (int k = 1; k <= DlgButtonCount; ++k)
    Bw = std::max(Bw, Pixels(rt_.TextWidth(DlgButtonText[k] + "X")));

  const int outerWidth = std::max(DlgButtonCount * (Bw + 10), L + V + 10) + 20;
  const int outerHeight = 10 + DlgEntryCount * (lh + 10) + 40;
  rt_.SetDialogSize(outerWidth, outerHeight);

  using rt::ControlKind;
  using rt::ControlStyle;
  const int X2 = L + 20;
  auto create = [this](ControlKind kind, const char* array, int index, const std::string& caption,
                       int identifier, int x, int y, int width, int height, ControlStyle style) {
    rt_.CreateControl(
        rt::ControlSpec{kind, array, index, caption, identifier, x, y, width, height, style});
  };

  for (int j = 1; j <= DlgEntryCount; ++j) {
    const int y = 15 + (j - 1) * (lh + 10);
    const char kind = DlgKind[j];
    const int groupSize = DlgIndex[j];
    if (kind == 'N' || kind == 'C' || kind == 'R')
      create(ControlKind::Label, "D_L", j, DlgLabel[j], j + kLabelBase, 10, y, L, lh + 2,
             ControlStyle::Static);
    if ((kind == 'C' && groupSize > 1) || kind == 'R')
      create(ControlKind::Frame, "D_G", j, std::string(), 0, X2 - 3, y - lh / 2 - 3, V + 6,
             (lh + 10) * groupSize + lh / 2 + 2, ControlStyle::Static);
    switch (kind) {
      case 'N':
        create(ControlKind::TextBox, "D_TB", j, DlgText[j], j + kTextBoxBase, X2, y, T, lh + 6,
               ControlStyle::SingleLineScroll);
        break;
      case 'C':
      case 'c':
        create(ControlKind::CheckBox, "D_B", j, DlgText[j], j + kCheckBoxBase, X2, y, V, lh,
               ControlStyle::AutoCheckTabStop);
        break;
      case 'R':
      case 'r':
        create(ControlKind::OptionButton, "D_B", j, DlgText[j], j + kOptionBase, X2, y, V, lh,
               ControlStyle::AutoOptionNoTab);
        break;
      case 'B':
        for (int k = 1; k <= DlgButtonCount; ++k)
          create(ControlKind::CommandButton, "D_Cmd", k, DlgButtonText[k], k + kButtonBase,
                 10 + (Bw + 5) * (k - 1), y, Bw, lh + 10, ControlStyle::TabStop);
        break;
      default:
        break;
    }
  }

  if (DlgDefaultButton >= 1 && DlgDefaultButton <= DlgButtonCount)
    rt_.SetDefaultButton(DlgDefaultButton + kButtonBase);
  if (DlgCancelButton >= 1 && DlgCancelButton <= DlgButtonCount)
    rt_.SetCancelButton(DlgCancelButton + kButtonBase);
}

void DialogEngine::SetInitialStates() {
  for (int j = 1; j <= DlgEntryCount; ++j) {
    if (DlgKind[j] == 'C' || DlgKind[j] == 'c')
      rt_.SetCheck(DlgId, j + kCheckBoxBase, DlgState[j]);
    else if (DlgKind[j] == 'R')
      rt_.SetCheck(DlgId, j + kOptionBase + DlgState[j] - 1, 1);
  }
}

// Buttons report their number; Esc and the close box send the cancel command
// (identifier 2, result -98), which counts as the cancel button. Clicks on
// boxes and fields (identifiers 200 and more) and identifier 1 (-99) go on.
void DialogEngine::RunEventLoop() {
  DlgResult = 100;
  do {
    rt_.WaitDialogEvent();
    if (rt_.EventMessage() == rt::kCommandMessage) {
      DlgResult = rt_.EventCommand() - kButtonBase;
      if (DlgResult == rt::kCancelCommand - kButtonBase) DlgResult = DlgCancelButton;
    }
  } while (DlgResult < 0 || DlgResult > 49);
}

// "C" comes before its "c" entries, so a check group's variable ends as exactly
// the bits of its ticked boxes.
void DialogEngine::WriteBack() {
  for (int j = 1; j <= DlgEntryCount; ++j) {
    const BoundVar& bound = DlgVar[j];
    switch (DlgKind[j]) {
      case 'C':
        *std::get<int32_t*>(bound) = rt_.IsChecked(DlgId, j + kCheckBoxBase) ? 1 : 0;
        break;
      case 'c':
        if (rt_.IsChecked(DlgId, j + kCheckBoxBase)) {
          int32_t& bits = *std::get<int32_t*>(bound);
          bits = WithBit(bits, DlgIndex[j]);
        }
        break;
      case 'R':
        if (rt_.IsChecked(DlgId, j + kOptionBase)) *std::get<int32_t*>(bound) = 1;
        break;
      case 'r':
        if (rt_.IsChecked(DlgId, j + kOptionBase)) *std::get<int32_t*>(bound) = DlgIndex[j];
        break;
      case 'N':
        *std::get<double*>(bound) = FieldValue(rt_.ControlText(DlgId, j + kTextBoxBase));
        break;
      default:
        break;
    }
  }
}

}  // namespace dialog
