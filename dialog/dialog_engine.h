#pragma once
// Builds a modal options dialog from short description strings bound to the
// program's own variables, runs it and writes the values back.
//   DlgBegin("Water Retention Options");
//   DlgOptionGroup("Numbers?|random|distinct|consecutive", numbersChoice);
//   DlgNumberField("Order:", orderEntry);
//   DlgButtons("Ok|Cancel", buttonChoice);
//   DlgShow();   // buttonChoice: 1 Ok, 2 Cancel (also Esc and the close box)
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/runtime.h"

namespace dialog {

class DialogEngine {
 public:
  explicit DialogEngine(rt::Runtime& runtime) : rt_(runtime) {}

  void DlgInit();
  void DlgBegin(std::string_view title);
  void DlgNumberField(std::string_view label, double& variable);
  void DlgCheckGroup(std::string_view description, int32_t& variable);
  void DlgOptionGroup(std::string_view description, int32_t& variable);
  void DlgButtons(std::string_view description, int32_t& variable);
  void DlgShow();

  // Font and button settings a program may change between DlgBegin and DlgShow.
  std::string DlgFontName = "Arial";
  int32_t DlgFontSize = 14;
  int32_t DlgFontSwitch1 = 1;
  int32_t DlgFontSwitch2 = 0;
  int32_t DlgDefaultButton = 1;
  // Tarnquist lets the runtime run its event routine 100 times after the dialog
  // closes instead of processing pending events once.
  int32_t DlgAfterCloseRounds = 1;
  // The second font switch that DlgBegin gives each new dialog. Tarnquist's
  // engine starts its dialogs with 1 (and sets 0 before its options dialog).
  int32_t DlgBeginFontSwitch2 = 0;

  int32_t DlgEntryCount = 0;
  int32_t DlgButtonCount = 0;

  // Number under which the engine's dialog is known to the runtime.
  int32_t DlgId = 9;

 private:
  // An entry's bound variable: a bit set or option number, or a number field's real.
  using BoundVar = std::variant<std::monostate, int32_t*, double*>;

  // Makes room for entry e (and button e) in the tables; the tables grow past
  // their initial 20 rows instead of being written past.
  void EnsureEntry(int e);
  void EnsureButton(int k);
  // Shared parsing of check and option groups; kind is 'C' or 'R'.
  void AddGroup(std::string_view description, int32_t& variable, char kind);
  void MeasureAndCreate();
  void SetInitialStates();
  void RunEventLoop();
  void WriteBack();

  rt::Runtime& rt_;

  std::string DlgTitle = "Dialog";
  int32_t DlgCancelButton = 0;
  int32_t DlgResult = 0;
  int32_t* DlgResultVar = &DlgResult;

  // Entry table, indexed from 1 by entry number (element 0 unused).
  std::vector<std::string> DlgLabel;
  std::vector<char> DlgKind;  // 'N', 'C', 'c', 'R', 'r' or 'B'
  std::vector<std::string> DlgText;
  std::vector<int32_t> DlgTopGap;
  std::vector<int32_t> DlgBottomGap;
  std::vector<int32_t> DlgState;
  std::vector<int32_t> DlgIndex;
  std::vector<BoundVar> DlgVar;
  // Button captions, indexed from 1 by button number.
  std::vector<std::string> DlgButtonText;
};

}  // namespace dialog
