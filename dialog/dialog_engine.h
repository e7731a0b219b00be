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

  int32_t DlgEntryCount = 0;
  int32_t DlgButtonCount = 0;

 private:
  rt::Runtime& rt_;
  // The entry table and the rest of the engine state live in the .cpp's
  // implementation; see dialog_engine.cpp.
};

}  // namespace dialog
