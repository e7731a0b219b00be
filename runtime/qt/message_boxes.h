#pragma once
// The boxes of the runtime. Lines and button captions are separated by "|";
// results count from 1. A box is shown without Qt's modality, because a window
// blocked by a modal box never hears its close button; the caller keeps the
// program window's input away meanwhile (ProgramWindow::BlockInput). While the
// box waits, `interrupted` is asked after every event: once it holds, the box
// goes and answers as Esc would.
#include <QString>
#include <functional>
#include <string_view>

class QWidget;

namespace rt::qt {

using Interruption = std::function<bool()>;

// Icons: 1 question, 2 information, 3 warning, 4 critical, others none.
// The default button (1..count) is preselected for Enter; Esc and the box's
// close button choose the last button.
int RunAlert(QWidget* parent, const QString& title, int icon, std::string_view lines,
             int defaultButton, std::string_view buttons, const Interruption& interrupted);

// OK (1) and Cancel (2); Esc gives Cancel. OK is preselected.
int RunOkCancel(QWidget* parent, std::string_view prompt, std::string_view title,
                const Interruption& interrupted);

}  // namespace rt::qt
