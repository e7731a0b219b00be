#pragma once
// The modal boxes of the runtime. Lines and button captions are separated by
// "|"; results count from 1.
#include <QString>
#include <string_view>

class QWidget;

namespace rt::qt {

// Icons: 1 question, 2 information, 3 warning, 4 critical, others none.
// The default button (1..count) is preselected for Enter; Esc and the box's
// close button choose the last button.
int RunAlert(QWidget* parent, const QString& title, int icon, std::string_view lines,
             int defaultButton, std::string_view buttons);

// OK (1) and Cancel (2); Esc gives Cancel. OK is preselected.
int RunOkCancel(QWidget* parent, std::string_view prompt, std::string_view title);

}  // namespace rt::qt
