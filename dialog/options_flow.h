#pragma once
// The options procedures made from a program's options table: the window's
// load of the settings file, the options dialog and the save, and the batch
// run's checked settings.
#include <cstdio>
#include <string>
#include <vector>

#include "dialog/dialog_engine.h"
#include "dialog/options_table.h"
#include "dialog/settings_file.h"
#include "runtime/console/console_runtime.h"
#include "runtime/runtime.h"

namespace dialog {

// The window's load: the values before the first line that is missing or no
// number replace the defaults; no message.
template <class Options>
void LoadSettings(rt::Runtime& rt, const OptionsTable<Options>& table, Options& options) {
  const std::vector<double> values =
      ReadSettingsValues(rt, table.settingsChannel, table.settingsFile, StoredFields(table).size());
  SetStoredValues(table, values, options);
}

// The window's save: the values as entered; a file that cannot be saved is
// told and left as it was, and the program goes on.
template <class Options>
void SaveSettings(rt::Runtime& rt, const OptionsTable<Options>& table, const Options& options) {
  const std::vector<double> values = StoredValues(table, options);
  if (const auto reason = SaveSettingsValues(rt.Files(), table.settingsChannel, table.settingsFile, values)) {
    rt.Alert(3, "The options could not be saved.|" + std::string(table.settingsFile) + "|" + *reason, 1,
             std::string(table.alertButton));
  }
}

// Shows the options dialog with `options` and, unless it was cancelled,
// leaves the dialog's values in them.
template <class Options>
void AskOptions(DialogEngine& dlg, int windowHeight, const OptionsTable<Options>& table,
                Options& options) {
  dlg.DlgBegin(table.title);
  dlg.DlgFontName = "Arial";
  dlg.DlgFontSize = windowHeight < 700 ? 10 : 12;
  dlg.DlgFontSwitch1 = 1;
  dlg.DlgFontSwitch2 = 0;
  for (const OptionRow<Options>& row : table.rows) {
    switch (row.item) {
      case Item::OptionGroup: dlg.DlgOptionGroup(row.description, options.*row.choice); break;
      case Item::CheckGroup: dlg.DlgCheckGroup(row.description, options.*row.choice); break;
      case Item::NumberField: dlg.DlgNumberField(row.description, options.*row.entry); break;
      case Item::Buttons: dlg.DlgButtons(row.description, options.*row.choice); break;
    }
  }
  dlg.DlgDefaultButton = 1;
  dlg.DlgAfterCloseRounds = table.afterCloseRounds;
  dlg.DlgShow();
}

// The rest of the window's options after the load: the dialog; Cancel (also
// Esc) ends the program with nothing saved, and a ticked "Save options?" saves
// the dialog's values. `options` names ButtonChoice and SaveChoice.
template <class Options>
void AskAndSaveOptions(rt::Runtime& rt, DialogEngine& dlg, const OptionsTable<Options>& table,
                       Options& options) {
  AskOptions(dlg, rt.WindowHeight(), table, options);
  if (options.ButtonChoice == 2) rt.EndProgram();
  if (options.SaveChoice == 1) SaveSettings(rt, table, options);
}

// The batch run's settings: the window's defaults, then the file's lines
// (checked), then the values of the batch options; with --print-settings the
// settings in effect go to standard output. False after a bad file was told.
// `request` names settingsFile, settingsGiven, settings and printSettings.
template <class Request, class Options>
bool LoadBatchSettings(rt::ConsoleRuntime& console, const OptionsTable<Options>& table,
                       const Request& request, Options& options) {
  std::vector<double> values = StoredValues(table, options);
  const bool fileNeeded = request.settingsGiven || request.settings.empty();
  if ((fileNeeded || console.FileExists(request.settingsFile)) &&
      !ReadBatchSettings(console, request.settingsFile, table.settingsChannel, StoredFields(table), values))
    return false;
  for (const auto& [line, value] : request.settings) values[line] = value;
  if (request.printSettings) {
    const std::string text = SettingsText(values);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  SetStoredValues(table, values, options);
  return true;
}

}  // namespace dialog
